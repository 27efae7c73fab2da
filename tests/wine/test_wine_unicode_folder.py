"""kribbelnest.exe under Wine from a folder whose name holds umlauts, Chinese and a blank: the
pictures beside the program are found (the board is drawn from them, pixel for pixel), and the
settings file of that folder is read when the game is started there (a target of 7 makes the
third box narrower than the 100 of a game started elsewhere)."""

import os
import shutil
import subprocess
import tempfile

from game_support import game_copy_without
from harness import GAME_SIZE, HarnessError, run_script
from test_game_board import check_board

import wine

FOLDER = "Spiele W\u00fcrfel \u9ab0\u5b50"


def third_box_width(x, process):
    """Closes the three introductory boxes, checks the board and ends the game; returns the
    third box's width."""
    widths = []
    for _ in range(3):
        box = x.wait_message_box(timeout=30)
        widths.append(box.width)
        x.close_message_box(box)
    window = x.wait_window(title="Kribbelnest", size=GAME_SIZE)
    x.move_screen(0, 0)
    x.wait_screen(window, check_board, timeout=30)
    process.kill()
    process.wait(timeout=10)
    x.wait_gone(window)
    return widths[2]


def main():
    base = tempfile.mkdtemp(prefix="kribbelnest-unicode-")
    try:
        folder = os.path.join(base, FOLDER)
        os.mkdir(folder)
        game = game_copy_without(folder)
        with open(os.path.join(folder, "Kribbelnest.ini"), "wb") as f:
            f.write(b"0,7,10\r\n")
        with wine.wine_server() as x:
            widths = []
            for cwd in (folder, base):
                process = subprocess.Popen([wine.loader(), game], cwd=cwd, env=x.env(), stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    widths.append(third_box_width(x, process))
                finally:
                    if process.poll() is None:
                        process.kill()
            if not widths[0] < widths[1]:
                raise HarnessError("the third box is %d wide with a target of 7 and %d with 100: the folder's "
                                   "settings file was not read" % tuple(widths))
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    run_script(main)
