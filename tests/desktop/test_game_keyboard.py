"""The real game played by keyboard alone, on the bare server and under a window manager: Space
and W each roll once, a held W rolls once however long it is held, S banks, and neither the
Space that closes a result box nor its repeats reach the board."""

import time
import unittest

from game_support import HUMAN_DIE, GameTestCase, die_face, turn_panel
from harness import wait_until


class KeyboardPlay(GameTestCase):
    def close_box_with(self, box, key, hold=0.0):
        """Presses the key in the box (held for hold seconds) and waits until the box is gone."""
        self.x.focus(box)
        if hold:
            self.x.key_down(key)
            time.sleep(hold)
            self.x.key_up(key)
        else:
            self.x.key(key)
        self.x.wait_gone(box, 5)

    def unchanged(self, window, picture, panel, what, seconds=0.6):
        time.sleep(seconds)
        shot = self.x.screenshot(window)
        self.assertEqual(die_face(shot, HUMAN_DIE), picture, what)
        self.assertEqual(turn_panel(shot), panel, what)

    def test_a_whole_turn_by_keyboard(self):
        def suits(d, shown, _):
            # Three rolls without a 1, each another picture; a computer's turn of few dice after
            # the bank; then a roll without a 1 that shows another picture again.
            last = shown
            for _ in range(3):
                die, picture = d.human_roll()
                if die == 1 or picture == last:
                    return False
                last = picture
            if d.computer_turn() > 4:
                return False
            die, picture = d.human_roll()
            return die != 1 and picture != last

        run, window, dice = self.start(suits)
        # The pointer rests outside the window: only keys play.
        self.x.move_screen(0, 0)
        self.roll_and_check(window, dice, lambda: self.x.key("space"), "Space")
        # Held past the keyboard's repeat delay: one roll.
        self.roll_and_check(window, dice, lambda: self.x.key_down("w"), "a held W")
        shot = self.x.screenshot(window)
        held_picture, held_panel = die_face(shot, HUMAN_DIE), turn_panel(shot)
        time.sleep(1.2)
        self.x.key_up("w")
        self.unchanged(window, held_picture, held_panel, "after a held W")
        third = self.roll_and_check(window, dice, lambda: self.x.key("w"), "W")
        self.assertNotEqual(third, 1)
        shot = self.x.screenshot(window)
        picture, panel = die_face(shot, HUMAN_DIE), turn_panel(shot)

        # S banks: the result box comes up and takes the keyboard.
        self.x.key("s")
        box = self.x.wait_message_box()
        # Closed by a Space held as long as a player might: neither its press, its repeats nor
        # its release rolls.
        self.close_box_with(box, "space", hold=0.8)
        shown = dice.computer_turn()
        box = self.x.wait_message_box(timeout=5 + 1.5 * shown)
        self.close_box_with(box, "space")
        wait_until(lambda: not self.x.message_boxes(), 5, what="the boxes to close")
        if not self.x.window_manager:
            self.x.focus(window)
        self.assertEqual(die_face(self.x.screenshot(window), HUMAN_DIE), picture, "the die after the boxes")
        time.sleep(0.6)
        self.assertEqual(die_face(self.x.screenshot(window), HUMAN_DIE), picture, "a roll by the Space of a box")
        # The first key after the boxes rolls.
        self.roll_and_check(window, dice, lambda: self.x.key("w"), "the first W after a bank")
        self.assertTrue(run.running())
        self.x.key("Escape")
        self.assertEqual(run.wait_exit(timeout=5), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
