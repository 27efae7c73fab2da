"""Full screen on a 1280 x 1024 screen under a window manager: Alt+Enter shows the board at twice
its size (every pixel a sharp 2 x 2 block) centred on black, a click on the scaled roll area
rolls, a click on the black border does nothing, and Alt+Enter again puts the window back where
it was, at its own size."""

import time
import unittest

from game_support import BLACK, HUMAN_DIE, ROLL_POINT, opening_roll, start_game, start_second_where
from harness import GAME_SIZE, XServer, wait_until

SCREEN = (1280, 1024)
SCALE = 2
OFFSET = ((SCREEN[0] - GAME_SIZE[0] * SCALE) // 2, (SCREEN[1] - GAME_SIZE[1] * SCALE) // 2)  # (110, 62)


class FullScreen(unittest.TestCase):
    def test_scaled_board_clicks_and_the_way_back(self):
        with XServer(*SCREEN) as x:
            if not x.window_manager:
                self.skipTest("full screen is the window manager's work")
            # After an opening roll in the window, a roll that is not a 1 (which would start the
            # computer's turn and its box) and shows another picture.
            def suits(dice):
                opening = dice.human_roll()
                if opening[0] == 1:
                    dice.computer_turn()
                die, picture = dice.human_roll()
                return die != 1 and picture != opening[1]

            dice = start_second_where(suits)
            if dice is None:
                self.skipTest("no second with suitable dice came up")
            run, window = start_game(x, files={"Kribbelnest.ini": b"0,1000,1000"})
            self.addCleanup(run.stop)
            opening_roll(x, run, window, dice)
            placed = x.geometry(window.id)
            board = x.screenshot(window)

            x.key("alt+Return")
            wait_until(lambda: x.geometry(window.id).size == SCREEN, 5, what="full screen")

            def scaled(shot):
                for py in range(0, GAME_SIZE[1], 7):
                    for px in range(0, GAME_SIZE[0], 7):
                        for dx, dy in ((0, 0), (1, 1)):
                            at = (OFFSET[0] + SCALE * px + dx, OFFSET[1] + SCALE * py + dy)
                            self.assertEqual(shot.pixel(*at), board.pixel(px, py), "board pixel %r at %r" % ((px, py), at))
                for corner in ((0, 0), (OFFSET[0] - 1, 500), (SCREEN[0] - 1, SCREEN[1] - 1), (600, OFFSET[1] - 1)):
                    self.assertEqual(shot.pixel(*corner), BLACK, "border pixel %r" % (corner,))

            full = x.geometry(window.id)
            x.wait_screen(full, scaled)

            def die_place(shot):
                return [shot.pixel(OFFSET[0] + SCALE * (HUMAN_DIE[0] + dx), OFFSET[1] + SCALE * (HUMAN_DIE[1] + dy))
                        for dy in range(0, 34, 3) for dx in range(0, 34, 3)]

            # The black border is outside the board: a click there does nothing.
            before = die_place(x.screenshot(full))
            x.move(full, 40, 40)
            x.click(full, 41, 40)
            time.sleep(0.5)
            self.assertEqual(die_place(x.screenshot(full)), before)
            # The roll area at twice its size rolls the die.
            x.click(full, OFFSET[0] + SCALE * ROLL_POINT[0], OFFSET[1] + SCALE * ROLL_POINT[1])

            def rolled(shot):
                self.assertTrue(die_place(shot) != before, "the die did not change")

            x.wait_screen(full, rolled, timeout=3)
            time.sleep(0.3)

            x.key("alt+Return")
            wait_until(lambda: x.geometry(window.id).size == GAME_SIZE, 5, what="the window")
            # The window manager may place the frame a moment later: the game puts it back.
            try:
                wait_until(lambda: (x.geometry(window.id).x, x.geometry(window.id).y) == (placed.x, placed.y), 3,
                           what="the window at its place")
            except AssertionError:
                pass
            back = x.geometry(window.id)
            self.assertEqual((back.x, back.y), (placed.x, placed.y))


if __name__ == "__main__":
    unittest.main(verbosity=2)
