"""kribbelnest.exe under Wine: F11 and Alt+Enter switch to full screen, where the board stands
in the middle of the screen at the largest whole-number scale (2 on a 1280 x 1024 screen)
with black around it, and back to the window of 530 x 450."""

from game_support import BLACK, picture
from harness import GAME_SIZE, HarnessError, run_script, wait_until

import wine

SCREEN = (1280, 1024)


def check_full_screen(x, window):
    full = wait_until(lambda: x.find_window(title="Kribbelnest", size=SCREEN), 10, what="the full screen")
    logo = picture("Logo3")
    scale = min(SCREEN[0] // GAME_SIZE[0], SCREEN[1] // GAME_SIZE[1])
    left = (SCREEN[0] - GAME_SIZE[0] * scale) // 2
    top = (SCREEN[1] - GAME_SIZE[1] * scale) // 2

    def board_shown(shot):
        for bx, by in ((20, 20), (60, 60), (150, 30), (10, 440), (520, 300)):
            for dx in range(scale):
                for dy in range(scale):
                    seen = shot.pixel(left + bx * scale + dx, top + by * scale + dy)
                    if seen != logo.pixel(bx, by):
                        raise HarnessError("board pixel (%d, %d) shows %r at scale %d, not %r"
                                           % (bx, by, seen, scale, logo.pixel(bx, by)))
        for px, py in ((left - 1, SCREEN[1] // 2), (5, 5), (SCREEN[0] - 1, SCREEN[1] - 1)):
            if shot.pixel(px, py) != BLACK:
                raise HarnessError("pixel (%d, %d) beside the board is %r" % (px, py, shot.pixel(px, py)))

    x.wait_screen(full, board_shown, timeout=30)
    return full


def main():
    with wine.wine_server(width=SCREEN[0], height=SCREEN[1]) as x:
        run, window, _ = wine.start_game(x)
        x.move_screen(0, 0)
        for keys in ("F11", "alt+Return"):
            x.focus(window)
            x.key(keys)
            full = check_full_screen(x, window)
            x.focus(full)
            x.key(keys)
            window = wait_until(lambda: x.find_window(title="Kribbelnest", size=GAME_SIZE), 10,
                                what="the window back from full screen")
            if not run.running():
                raise HarnessError("the game ended on %s" % keys)
        run.stop()
    print("ok")


if __name__ == "__main__":
    run_script(main)
