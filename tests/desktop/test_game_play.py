"""The real game under Xvfb: a whole game played to its end by clicking and closing the
message boxes, with a settings file "0,5,3" (target 5, three banks) in the working directory."""

import time

from game_support import BANK_POINT, ROLL_POINT, click, close_boxes, start_game
from harness import HarnessError, XServer, run_script


def main():
    with XServer() as x:
        run, window = start_game(x, files={"Kribbelnest.ini": b"0,5,3"})
        boxes = 0
        clicks = 0
        deadline = time.monotonic() + 50
        # Each turn: one roll, then a bank. The fourth bank loses at the latest, unless
        # a side reaches 5 points before; every result comes in a box that is closed.
        while run.running():
            if time.monotonic() > deadline:
                raise HarnessError("the game did not end (%d clicks, %d boxes)" % (clicks, boxes))
            boxes += close_boxes(x, run, window, settle=0.2)
            if not run.running():
                break
            click(x, window, ROLL_POINT if clicks % 2 == 0 else BANK_POINT)
            clicks += 1
            time.sleep(0.25)
        status = run.wait_exit(timeout=5)
        if status != 0:
            raise HarnessError("the game ended with status %r" % status)
        # At least one bank's result and the final message.
        if boxes < 2:
            raise HarnessError("only %d message boxes were shown" % boxes)
        print("ok: %d clicks, %d boxes" % (clicks, boxes))


if __name__ == "__main__":
    run_script(main)
