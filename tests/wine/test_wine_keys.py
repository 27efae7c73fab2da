"""kribbelnest.exe under Wine: W and Space roll, S banks, once per press; the close request
(the close button) and Alt+F4 leave the game running."""

import time

from game_support import HUMAN_DIE, die_face
from harness import GAME_SIZE, HarnessError, run_script, wait_until

import wine


def main():
    with wine.wine_server() as x:
        run, window, _ = wine.start_game(x)
        x.move_screen(0, 0)

        for key in ("w", "space"):
            shot = x.screenshot(window)
            before = die_face(shot, HUMAN_DIE)
            x.focus(window)
            x.key(key)

            def rolled():
                return x.message_boxes() or die_face(x.screenshot(window), HUMAN_DIE) != before

            # Two rolls in a row may show the same picture: the turn panel changes then.
            wait_until(lambda: rolled() or x.screenshot(window).data != shot.data, 10,
                       what="a roll after the key %s" % key)
            wine.settle_roll(x, run, window)

        # S banks: the human's result box comes.
        x.focus(window)
        x.key("s")
        box = x.wait_message_box(timeout=30)
        if "Kribbelnest" != box.title:
            raise HarnessError("the bank's box is %r" % box)
        # The human's result, then the computer's turn, which ends with its box.
        x.close_message_box(box)
        x.close_message_box(x.wait_message_box(timeout=60))
        wait_until(lambda: not x.message_boxes(), 30, what="the boxes to close")
        if not run.running():
            raise HarnessError("the game ended after one bank")

        # Neither the close request nor Alt+F4 ends the game.
        x.send_close_request(window)
        x.focus(window)
        x.key("alt+F4")
        time.sleep(1.5)
        if not run.running() or x.find_window(title="Kribbelnest", size=GAME_SIZE) is None:
            raise HarnessError("the close request or Alt+F4 closed the game")
        if x.message_boxes():
            raise HarnessError("the close request brought up a box")

        x.end_with_escape(run, window)
    print("ok")


if __name__ == "__main__":
    run_script(main)
