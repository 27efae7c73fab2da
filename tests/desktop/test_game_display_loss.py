"""The X server going away under the running game, with the board waiting for a click and with a
message box open: the game ends once, with one line on the error stream and exit status 1,
never by a signal, whichever of its two display connections notices first."""

import time
import unittest

from game_support import BANK_POINT, start_game
from harness import XServer


class DisplayLoss(unittest.TestCase):
    def lose_display(self, open_box):
        with XServer() as x:
            run, window = start_game(x, files={"Kribbelnest.ini": b"0,1000,1000"})
            if open_box:
                x.click(window, *BANK_POINT)
                x.wait_message_box()
            else:
                time.sleep(0.2)
            x.kill_server()
            status = run.wait_exit(timeout=10)
            run.stop()
            self.assertEqual(status, 1, "stderr: %r" % run.stderr)
            lines = run.stderr.splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("display", lines[0])

    def test_board_waiting(self):
        for _ in range(3):
            self.lose_display(open_box=False)

    def test_box_open(self):
        for _ in range(3):
            self.lose_display(open_box=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
