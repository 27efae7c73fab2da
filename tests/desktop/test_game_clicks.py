"""Every click counted, every box in front: the real game played with the mouse as a player
would, on the bare server and under a window manager. The first click after each bank rolls,
quick clicks (press and release at once) each roll once, a short tap of Escape ends the game,
and the bank's result box is a dialog of the game window, centred on it, away from the pointer,
and in front of it also in full screen."""

import re
import time
import unittest

from game_support import (BANK_POINT, HUMAN_DIE, ROLL_POINT, GameTestCase, close_boxes, die_face,
                          rolls_differ)
from harness import wait_until

# The OK button of a box: 90 x 25 pixels, 10 pixels from its right and bottom edges.
OK_BUTTON = (90, 25, 10)


class GameClicks(GameTestCase):
    def pointer(self):
        out = self.x.tool("xdotool", "getmouselocation", "--shell").decode()
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def focused(self):
        return int(self.x.tool("xdotool", "getwindowfocus").decode().strip())

    def test_ten_quick_clicks_give_ten_rolls(self):
        # A game whose first ten rolls bring no 1, so that the human keeps the die, and each
        # shows another picture than the one before.
        run, window, dice = self.start(lambda d, shown, _: rolls_differ(d, 10, shown))
        self.x.move_screen(0, 0)
        self.x.move(window, *ROLL_POINT)
        for _ in range(10):
            # Press and release at once, as a touchpad tap or a remote session sends them.
            self.roll_and_check(window, dice, lambda: self.x.tool("xdotool", "click", "1"), "a quick click")
            time.sleep(0.15)  # the pause after each die
        self.assertTrue(run.running())

    def test_ten_clicks_80_ms_apart_give_ten_rolls(self):
        # Faster than the dice land (each pauses 100 ms): the clicks wait their turn, and each
        # rolls once. The dice bring no 1 in ten rolls, and the tenth picture is shown by no other
        # of the first eleven, so that any other count of rolls shows another picture.
        def suits(d, shown, _):
            rolls = [d.human_roll() for _ in range(11)]
            tenth = rolls[9][1]
            return all(die != 1 for die, _ in rolls[:10]) and \
                [picture for _, picture in rolls].count(tenth) == 1 and shown != tenth

        run, window, dice = self.start(suits)
        self.x.move_screen(0, 0)
        self.x.move(window, *ROLL_POINT)
        pictures = [dice.human_roll()[1] for _ in range(11)]
        self.x.tool("xdotool", "click", "--repeat", "10", "--delay", "80", "1")

        def tenth_die(shot):
            self.assertEqual(die_face(shot, HUMAN_DIE), pictures[9], "the die after ten clicks")

        self.x.wait_screen(window, tenth_die, timeout=5)
        time.sleep(0.5)
        shown = die_face(self.x.screenshot(window), HUMAN_DIE)
        self.assertNotEqual(shown, pictures[10], "an eleventh roll that no click asked for")
        self.assertEqual(shown, pictures[9], "the die half a second after the tenth roll")
        self.assertTrue(run.running())

    def test_a_double_click_rolls_twice(self):
        # The second click of a double click comes while the game sleeps in the first die's
        # pause; it rolls once that pause is over.
        run, window, dice = self.start(lambda d, shown, _: rolls_differ(d, 2, shown))
        self.x.move_screen(0, 0)
        self.x.move(window, *ROLL_POINT)
        dice.human_roll()
        second = dice.human_roll()[1]
        self.x.tool("xdotool", "click", "--repeat", "2", "--delay", "40", "1")

        def rolled_twice(shot):
            self.assertEqual(die_face(shot, HUMAN_DIE), second, "the die after a double click")

        self.x.wait_screen(window, rolled_twice, timeout=3)
        time.sleep(0.4)
        self.assertEqual(die_face(self.x.screenshot(window), HUMAN_DIE), second, "a third roll")
        self.assertTrue(run.running())

    def test_the_click_that_focuses_the_game_rolls(self):
        if not self.x.window_manager:
            self.skipTest("without a window manager a click gives no focus")
        run, window, dice = self.start(lambda d, shown, _: rolls_differ(d, 1, shown))
        # The pointer passes over the board, as a hand on the mouse does after a computer's turn.
        self.x.move(window, 300, 300)
        time.sleep(0.3)
        # Another program has the focus; the player clicks Wuerfeln on the game.
        other = self.x.start(["xmessage", "-geometry", "+0+0", "ein anderes Programm"])
        self.addCleanup(other.stop)
        note = wait_until(lambda: self.x.find_window(title="xmessage"), 10, what="the other program")
        self.x.focus(note)
        wait_until(lambda: self.focused() != window.id, 5, what="the focus on the other program")
        self.roll_and_check(window, dice, lambda: self.x.click(window, *ROLL_POINT), "the click that focuses the game")

    def test_first_click_after_each_bank_rolls_and_the_box_is_a_dialog(self):
        def quick_turns(d, last, turn_sum):
            # Five rounds of a roll (not a 1, and another picture than the round before), a bank
            # and a computer's turn of few dice, and a last roll; then the turn panel shows the
            # round's first roll, which is not the sum banked the round before.
            shown = 0
            banked = None
            for bank in range(6):
                die, picture = d.human_roll()
                if die == 1 or die == banked or picture == last:
                    return False
                last = picture
                banked = turn_sum + die
                turn_sum = 0
                if bank < 5:
                    shown += d.computer_turn()
            return shown <= 15

        run, window, dice = self.start(quick_turns)
        for bank in range(5):
            self.roll_and_check(window, dice, lambda: self.x.click(window, *ROLL_POINT),
                                "the first click after %d banks" % bank)
            # A player's click: the button is still down when the result box comes up.
            self.x.click(window, *BANK_POINT, hold=0.15)
            box = self.x.wait_message_box()
            if bank == 0:
                self.check_box_is_a_dialog(window, box)
            self.x.close_message_box(box)
            shown = dice.computer_turn()
            box = self.x.wait_message_box(timeout=5 + 1.5 * shown)
            self.x.close_message_box(box, then_focus=None if self.x.window_manager else window)
            wait_until(lambda: not self.x.message_boxes(), 5, what="the boxes to close")
        self.roll_and_check(window, dice, lambda: self.x.click(window, *ROLL_POINT), "the first click after 5 banks")

    def check_box_is_a_dialog(self, window, box):
        hint = self.x.tool("xprop", "-id", str(box.id), "WM_TRANSIENT_FOR").decode()
        match = re.search(r"window id # (0x[0-9a-f]+)", hint)
        self.assertIsNotNone(match, hint)
        self.assertEqual(int(match.group(1), 16), window.id)
        xclass = self.x.tool("xprop", "-id", str(box.id), "WM_CLASS").decode()
        self.assertIn('"org.kribbelnest.Kribbelnest"', xclass)
        state = self.x.tool("xprop", "-id", str(box.id), "_NET_WM_STATE").decode()
        self.assertIn("_NET_WM_STATE_MODAL", state)
        kind = self.x.tool("xprop", "-id", str(box.id), "_NET_WM_WINDOW_TYPE").decode()
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", kind)
        icon = self.x.tool("xprop", "-id", str(box.id), "-notype", "_NET_WM_ICON").decode()
        self.assertIn("Icon (32 x 32)", icon)
        # Centred on the game window, with its OK button away from the pointer.
        centre = (window.x + window.width / 2, window.y + window.height / 2)
        box_centre = (box.x + box.width / 2, box.y + box.height / 2)
        self.assertLessEqual(abs(box_centre[0] - centre[0]), 20, (box, window))
        self.assertLessEqual(abs(box_centre[1] - centre[1]), 20, (box, window))
        width, height, margin = OK_BUTTON
        left, top = box.x + box.width - margin - width, box.y + box.height - margin - height
        px, py = self.pointer()
        self.assertFalse(left <= px < left + width and top <= py < top + height,
                         "the pointer (%d, %d) is over the OK button of %r" % (px, py, box))
        if self.x.window_manager:
            # The box has the focus, and a click on the blocked game window leaves it so.
            wait_until(lambda: self.focused() == box.id, 3, what="the box to take the focus")
            self.x.click(window, 300, 300)
            time.sleep(0.3)
            self.assertTrue(self.x.viewable(box.id))
            self.assertEqual(self.focused(), box.id)

    def test_a_short_escape_tap_ends_the_game(self):
        run, window, _ = self.start()
        self.x.tool("xdotool", "key", "--delay", "0", "Escape")
        self.assertEqual(run.wait_exit(timeout=5), 0)

    def test_a_box_stays_in_front_of_the_game_in_full_screen(self):
        if not self.x.window_manager:
            self.skipTest("full screen is the window manager's work")
        run, window, _ = self.start()
        self.x.key("alt+Return")
        wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in self.x.tool(
            "xprop", "-id", str(window.id), "_NET_WM_STATE").decode(), 5, what="full screen")
        time.sleep(0.3)
        # The board lies in the middle of the full-screen window.
        screen = self.x.geometry(window.id)
        left, top = (screen.width - 530) // 2, (screen.height - 450) // 2
        self.x.click(window, left + BANK_POINT[0], top + BANK_POINT[1])
        box = self.x.wait_message_box()
        time.sleep(0.3)
        # What the screen shows where the box lies is the box itself.
        screen = self.x.screenshot(self.x.root())
        own = self.x.screenshot(box)
        for dx, dy in ((5, 5), (box.width // 2, box.height // 2), (box.width - 5, box.height - 5)):
            self.assertEqual(screen.pixel(box.x + dx, box.y + dy), own.pixel(dx, dy), (dx, dy))
        self.x.close_message_box(box)
        close_boxes(self.x, run, window, settle=3)
        self.assertTrue(run.running())


if __name__ == "__main__":
    unittest.main(verbosity=2)
