"""The message box on the real backend: caption, lines, the OK button, the game thread blocked
while it is open and the game window kept painted meanwhile."""

import time
import unittest

from harness import GAME_SIZE, ProbeTestCase

ONE_LINE = "Willkommen bei Kribbelnest"
THREE_LINES = "Erste Zeile\\nZweite Zeile: m\xf6glich\\nDritte Zeile: W\xfcrfeln"


def probe_argument(text):
    # The probe takes the Windows-1252 bytes of its text as they are.
    return text.encode("cp1252")


class MessageBox(ProbeTestCase):
    def test_box_before_the_window_blocks_until_ok(self):
        run = self.start_probe("--message", probe_argument(ONE_LINE))
        box = self.x.wait_message_box()
        self.assertEqual(box.title, "Kribbelnest")
        time.sleep(0.3)
        # The game thread waits in the box: no window yet.
        self.assertIsNone(self.x.find_window(size=GAME_SIZE))
        self.assertEqual(run.drain(), [])
        self.x.close_message_box(box)
        run.wait_line(r"^message closed$")
        run.wait_line(r"^window open \d+$")
        self.x.wait_window(title="Kribbelnest", size=GAME_SIZE)

    def test_three_lines_make_a_taller_box(self):
        heights = []
        for text in (ONE_LINE, THREE_LINES):
            run = self.start_probe("--message", probe_argument(text))
            box = self.x.wait_message_box()
            heights.append(box.height)
            self.x.close_message_box(box)
            run.wait_line(r"^window open")
            run.stop()
        self.assertGreater(heights[1], heights[0])

    def test_ok_button_click_and_close_request_end_the_box(self):
        run = self.start_probe("--message", probe_argument(ONE_LINE))
        box = self.x.wait_message_box()
        # The OK button sits in the bottom right corner of the box.
        self.x.click_box_button(box, box.width - 40, box.height - 20)
        run.wait_line(r"^message closed$")
        run.stop()
        # The window manager's close request ends a box as well (and proves that the
        # harness's close request arrives).
        run = self.start_probe("--message", probe_argument(ONE_LINE))
        box = self.x.wait_message_box()
        self.x.send_close_request(box)
        self.x.wait_gone(box)
        run.wait_line(r"^message closed$")

    def test_window_stays_painted_and_records_input_while_a_box_is_open(self):
        run = self.start_probe("--message-after", probe_argument(THREE_LINES))
        run.wait_line(r"^window open")
        window = self.x.wait_window(size=GAME_SIZE)
        box = self.x.wait_message_box()
        # Unmapped and mapped again, the window must be painted anew by the window thread
        # while the game thread waits in the box.
        self.x.tool("xdotool", "windowunmap", "--sync", str(window.id))
        self.x.tool("xdotool", "windowmap", "--sync", str(window.id))
        self.x.tool("xdotool", "windowraise", str(box.id))
        self.x.wait_pixel(window, 120, 30, (0, 255, 0))
        self.x.wait_pixel(window, 220, 30, (0, 0, 255))
        self.x.wait_pixel(window, 529, 449, (255, 255, 255))
        # The box is modal: wheel turns and clicks over the game window while it is open are
        # not the game's, and the box stays.
        self.x.move(window, 400, 60)
        self.x.wheel(4, 4, 4)
        self.x.click(window, 400, 60)
        time.sleep(0.1)
        self.assertTrue(self.x.message_boxes())
        self.assertNotIn("message closed", run.drain())
        # Closed by the close request, which leaves the focus with the game window.
        self.x.send_close_request(box)
        run.wait_line(r"^message closed$")
        self.x.focus(window)
        self.x.move(window, 401, 61)
        run.wait_line(r"^mouse 401 61 0 0 0$", timeout=5)
        # And the game goes on reading its input normally.
        self.x.wheel(4, 4, 4)
        run.wait_line(r"^mouse 401 61 3 0 0$", timeout=5)
        self.x.button_down(3)
        run.wait_line(r"^mouse 401 61 3 2 0$", timeout=5)
        self.x.button_up(3)
        run.wait_line(r"^mouse 401 61 3 0 0$", timeout=5)


if __name__ == "__main__":
    unittest.main(verbosity=2)
