"""The real game on an X11 desktop at scale 2 (GDK_SCALE=2), on the bare server and under a
window manager: the window is twice the board's size and shows the board scaled 2x by nearest
neighbour, pixel for pixel; a click on the scaled "Wuerfeln" rolls; the boxes' text is scaled too."""

import unittest

from game_support import HUMAN_DIE, ROLL_POINT, Scaled, die_face, opening_roll, start_game, start_second_where
from harness import XServer, game_path
from test_game_board import check_board

ENDLESS = {"Kribbelnest.ini": b"0,1000,1000"}


class DesktopScale(unittest.TestCase):
    def first_box_height(self, x, env):
        run = x.start([game_path()], env=env)
        try:
            return x.wait_message_box().height
        finally:
            run.stop()

    def test_board_boxes_and_clicks_at_scale_2(self):
        with XServer(width=1600, height=1200) as x:
            plain = self.first_box_height(x, {})
            doubled = self.first_box_height(x, {"GDK_SCALE": "2"})
            self.assertGreaterEqual(doubled, 1.8 * plain, "the box's text is not scaled")

            dice = start_second_where(lambda d: True)
            run, window = start_game(x, files=ENDLESS, env={"GDK_SCALE": "2"}, scale=2)
            self.addCleanup(run.stop)
            self.assertEqual(window.size, (1060, 900))
            # Every board pixel is a 2 x 2 block, and the blocks are the board as drawn.
            x.wait_screen(window, lambda shot: check_board(Scaled(shot, 2)))
            # A click on the scaled roll area rolls the die the game's dice give.
            opening_roll(x, run, window, dice, point=(ROLL_POINT[0] * 2, ROLL_POINT[1] * 2), scale=2)
            shot = Scaled(x.screenshot(window), 2)
            self.assertIsNotNone(die_face(shot, HUMAN_DIE))
            x.key("Escape")
            self.assertEqual(run.wait_exit(timeout=5), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
