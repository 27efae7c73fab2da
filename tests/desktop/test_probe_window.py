"""The game window on the real backend, through the probe program: size, caption, pixels,
mouse and keys, the ignored close request and the end through Escape."""

import signal
import time
import unittest

from harness import GAME_SIZE, ProbeTestCase, XServer, probe_path

DARK_BLUE = (0x20, 0x40, 0x80)
WHITE = (255, 255, 255)
CYAN = (0, 255, 255)


class ProbeWindow(ProbeTestCase):
    def open_probe(self, *args):
        run = self.start_probe(*args)
        run.wait_line(r"^window open \d+$")
        window = self.x.wait_window(size=GAME_SIZE)
        self.x.focus(window)
        return run, window

    def mouse(self, run, pattern):
        return run.wait_line(r"^mouse " + pattern + "$", timeout=5)

    def test_client_area_caption_and_pattern(self):
        run, window = self.open_probe()
        self.assertEqual(window.size, (530, 450))
        self.assertEqual(window.title, "Kribbelnest")
        # Roughly centred on the 1024 x 768 screen.
        self.assertLessEqual(abs(window.x - (1024 - 530) // 2), 20)
        self.assertLessEqual(abs(window.y - (768 - 450) // 2), 40)
        expected = {
            (5, 5): DARK_BLUE, (300, 300): DARK_BLUE,
            (10, 10): (255, 0, 0), (59, 59): (255, 0, 0),  # drawn with a top byte 0xAB
            (120, 30): (0, 255, 0), (220, 30): (0, 0, 255),
            (0, 0): WHITE, (529, 0): WHITE, (529, 449): WHITE,
            (0, 449): (255, 255, 0), (300, 449): (255, 255, 0),
        }

        def pattern_shown(shot):
            for (px, py), rgb in expected.items():
                self.assertEqual(shot.pixel(px, py), rgb, "pixel (%d, %d)" % (px, py))

        self.x.wait_screen(window, pattern_shown)
        # Not resizable: the smallest and the largest size are the client size.
        hints = self.x.tool("xprop", "-id", str(window.id), "WM_NORMAL_HINTS").decode()
        self.assertIn("minimum size: 530 by 450", hints)
        self.assertIn("maximum size: 530 by 450", hints)

    def test_small_icon(self):
        run, window = self.open_probe()
        # The probe's icon: green 0xFF00C000 with a white diagonal.
        out = self.x.tool("xprop", "-id", str(window.id), "-notype", "-f", "_NET_WM_ICON", "32c",
                          "_NET_WM_ICON").decode()
        values = [int(v) for v in out.split("=", 1)[1].split(",")]
        self.assertEqual(values[:2], [32, 32])
        pixels = values[2:2 + 32 * 32]
        self.assertEqual(pixels[0], 0xFFFFFFFF)
        self.assertEqual(pixels[1], 0xFF00C000)
        self.assertEqual(pixels[33], 0xFFFFFFFF)

    def test_caption_is_the_executable_name_until_a_title_is_set(self):
        run, window = self.open_probe("--keep-caption")
        self.assertEqual(window.title, "window_probe")

    def test_left_press_is_seen_and_its_drawing_reaches_the_window(self):
        run, window = self.open_probe()
        self.x.move(window, 300, 200)
        self.mouse(run, "300 200 0 0 0")
        self.x.button_down(1)
        self.mouse(run, "300 200 0 1 0")
        # The probe draws a cyan square at the press; the window thread shows it.
        self.x.wait_pixel(window, 300, 200, CYAN)
        self.x.wait_pixel(window, 291, 191, CYAN)
        self.assertEqual(self.x.pixel(window, 289, 189), DARK_BLUE)
        self.x.button_up(1)
        self.mouse(run, "300 200 0 0 0")

    def test_buttons_and_wheel(self):
        run, window = self.open_probe()
        self.x.move(window, 50, 30)
        self.mouse(run, "50 30 0 0 0")
        for button, mask in ((1, 1), (3, 2), (2, 4), (8, 8), (9, 16)):
            self.x.button_down(button)
            self.mouse(run, "50 30 0 %d 0" % mask)
            self.x.button_up(button)
            self.mouse(run, "50 30 0 0 0")
        self.x.button_down(1)
        self.x.button_down(3)
        self.mouse(run, "50 30 0 3 0")
        self.x.button_up(1)
        self.x.button_up(3)
        self.mouse(run, "50 30 0 0 0")
        # Three forward turns and one backward turn: the count is 2.
        self.x.wheel(4, 4, 4, 5)
        self.mouse(run, "50 30 2 0 0")

    def test_pointer_outside_and_release_outside(self):
        run, window = self.open_probe()
        self.x.move(window, 100, 100)
        self.mouse(run, "100 100 0 0 0")
        # Over the screen beside the window: nothing.
        self.x.move_screen(window.x - 30, window.y + 100)
        self.mouse(run, "-1 -1 -1 -1 -1")
        # Pressed inside, dragged out and released there, back in: released.
        self.x.move(window, 100, 100)
        self.mouse(run, "100 100 0 0 0")
        self.x.button_down(1)
        self.mouse(run, "100 100 0 1 0")
        self.x.move_screen(window.x + window.width + 40, window.y + 100)
        self.mouse(run, "-1 -1 -1 -1 -1")
        self.x.button_up(1)
        time.sleep(0.1)
        self.x.move(window, 120, 110)
        self.mouse(run, "120 110 0 0 0")

    def test_focus_loss_hides_the_mouse_and_keys(self):
        run, window = self.open_probe()
        self.x.move(window, 60, 70)
        self.mouse(run, "60 70 0 0 0")
        self.x.take_focus_away(window)
        self.mouse(run, "-1 -1 -1 -1 -1")
        self.x.key("Escape")
        time.sleep(0.2)
        self.assertTrue(run.running(), "Escape without the focus ended the program")
        self.x.focus(window)
        # The pointer moves over the window again, as a player's hand does.
        self.x.move(window, 61, 71)
        self.mouse(run, "61 71 0 0 0")

    def test_a_button_held_across_a_focus_change_reads_released(self):
        if self.x.window_manager:
            # There the focus is taken away by minimising the window, and openbox, restoring it
            # while the button is down, sometimes takes the focus and the pointer back.
            self.skipTest("the focus moves by minimising under a window manager")
        run, window = self.open_probe()
        self.x.move(window, 60, 70)
        self.x.button_down(1)
        try:
            self.mouse(run, "60 70 0 1 0")
            self.x.take_focus_away(window)
            self.mouse(run, "-1 -1 -1 -1 -1")
            self.x.focus(window)
            self.x.move(window, 60, 70)
            self.mouse(run, "60 70 0 0 0")
        finally:
            self.x.button_up(1)
        # The release changes nothing, and the next press is one.
        self.x.button_down(1)
        try:
            self.mouse(run, "60 70 0 1 0")
        finally:
            self.x.button_up(1)
        self.mouse(run, "60 70 0 0 0")

    def test_keys_and_their_twins(self):
        run, window = self.open_probe()
        for key, code in (("Control_R", 29), ("Control_L", 29), ("KP_Enter", 28), ("Return", 28),
                          ("Alt_L", 56), ("Up", 72), ("KP_Up", 72), ("a", 30), ("space", 57)):
            self.x.key_down(key)
            run.wait_line(r"^key %d down$" % code, timeout=5)
            self.x.key_up(key)
            run.wait_line(r"^key %d up$" % code, timeout=5)

    def test_close_request_and_alt_f4_leave_the_window(self):
        run, window = self.open_probe()
        self.x.send_close_request(window)
        self.x.key("alt+F4")
        time.sleep(0.5)
        self.assertTrue(run.running())
        self.assertIsNotNone(self.x.find_window(title="Kribbelnest", size=GAME_SIZE))
        self.x.wait_pixel(window, 120, 30, (0, 255, 0))
        # The program still takes its input.
        self.x.move(window, 77, 88)
        self.mouse(run, "77 88 0 0 0")

    def test_alt_enter_keeps_the_surface(self):
        run, window = self.open_probe()
        # Without a window manager there is no full-screen presentation: the framed window
        # stays; with one, the second Alt+Enter brings it back. Either way nothing is lost.
        for _ in range(2):
            self.x.key("alt+Return")
            time.sleep(0.3)
        window = self.x.wait_window(size=GAME_SIZE)
        self.x.wait_pixel(window, 20, 20, (255, 0, 0))
        self.x.move(window, 40, 50)
        self.mouse(run, "40 50 0 0 0")

    def test_ctrl_c_in_the_terminal_still_ends_the_program(self):
        run, window = self.open_probe()
        run.process.send_signal(signal.SIGINT)
        self.assertEqual(run.wait_exit(timeout=10), -signal.SIGINT)

    def test_holding_escape_ends_with_status_0(self):
        run, window = self.open_probe()
        self.x.key_down("Escape")
        try:
            run.wait_line(r"^end$", timeout=5)
            self.assertEqual(run.wait_exit(timeout=10), 0)
        finally:
            self.x.key_up("Escape")
        self.x.wait_gone(window)
        self.assertEqual(run.stderr, "")


class SmallScreen(unittest.TestCase):
    def test_window_on_a_screen_smaller_than_itself_starts_at_the_top_left(self):
        with XServer(400, 300) as x:
            run = x.start([probe_path()])
            self.addCleanup(run.stop)
            run.wait_line(r"^window open \d+$")
            window = x.wait_window(size=GAME_SIZE)
            # Under a window manager the frame may claim the corner: the window is never above
            # or left of the screen, and without one it is exactly at (0, 0).
            self.assertGreaterEqual(window.x, 0)
            self.assertGreaterEqual(window.y, 0)
            if not x.window_manager:
                self.assertEqual((window.x, window.y), (0, 0))


if __name__ == "__main__":
    unittest.main(verbosity=2)
