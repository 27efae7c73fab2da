"""The real game under Xvfb, copied without its picture "M4.wurfl": a roll of 4 shows the
magenta 34 x 34 mask square at the human's die place and the game goes on."""

import tempfile
import time

from game_support import (HUMAN_DIE, MAGENTA, ROLL_POINT, click, close_boxes, die_face, game_copy_without,
                          start_game, start_second_where)
from harness import HarnessError, XServer, run_script


def brings_a_4_soon(dice, most=6):
    """Whether one of the first few clicks on the roll area brings a 4 (after a 1 the computer
    plays its turn in between)."""
    for _ in range(most):
        die, _ = dice.human_roll()
        if die == 4:
            return True
        if die == 1:
            dice.computer_turn()
    return False


def main():
    with XServer() as x, tempfile.TemporaryDirectory(prefix="kribbelnest-copy-") as directory:
        copy = game_copy_without(directory, "M4")
        # A target no one reaches. The game starts at a moment that brings a 4 within a few rolls;
        # should start-up be slower than that, the test rolls on until a 4 comes.
        start_second_where(brings_a_4_soon)
        run, window = start_game(x, files={"Kribbelnest.ini": b"0,100000,1000"}, command=copy)
        faces = []
        deadline = time.monotonic() + 90
        while "mask" not in faces:
            if time.monotonic() > deadline:
                raise HarnessError("no 4 was rolled; faces seen: %r" % faces)
            click(x, window, ROLL_POINT, hold=0.05)
            time.sleep(0.15)
            shot = x.screenshot(window)
            face = die_face(shot, HUMAN_DIE)
            while face is None and x.message_boxes():
                # The computer's result box lies over the die place: closed, the die shows.
                close_boxes(x, run, window, settle=0.1)
                shot = x.screenshot(window)
                face = die_face(shot, HUMAN_DIE)
            if face is None:
                raise HarnessError("the die place shows neither a picture nor the mask square")
            faces.append(face)
            # After a 1 the computer plays; its results come in boxes.
            close_boxes(x, run, window, settle=0.1 if face != "M1" else 1.5)
        # The mask square is exactly 34 x 34: the pixels around it are the background's.
        x0, y0 = HUMAN_DIE
        around = [shot.pixel(x0 - 1, y0), shot.pixel(x0 + 34, y0), shot.pixel(x0, y0 - 1), shot.pixel(x0, y0 + 34)]
        if MAGENTA in around:
            raise HarnessError("the mask square is larger than the die")
        # The game goes on: the next rolls show pictures again, and Escape ends it.
        click(x, window, ROLL_POINT, hold=0.05)
        if not run.running():
            raise HarnessError("the game ended after the missing picture")
        # That roll may have been a 1: then the computer plays for up to about 20 s and ends
        # with a message box, which holds the game thread. Escape is seen only between boxes,
        # so hold it in short tries and close whatever box comes up in between.
        status = None
        deadline = time.monotonic() + 40
        while status is None:
            if time.monotonic() > deadline:
                raise HarnessError("the game did not end on Escape")
            close_boxes(x, run, window, settle=0.3)
            x.focus(window)
            x.key_down("Escape")
            try:
                status = run.wait_exit(timeout=1.5)
            except HarnessError:
                pass
            finally:
                x.key_up("Escape")
        if status != 0:
            raise HarnessError("the game ended with status %r" % status)
        print("ok: faces %r" % faces)


if __name__ == "__main__":
    run_script(main)
