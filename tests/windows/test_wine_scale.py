"""kribbelnest.exe under Wine at 200 % (192 dots per inch): the window's client area is the
board at twice its size, every board pixel a sharp 2 x 2 square, and a click lands on the
board pixel under the pointer."""

import subprocess

from game_support import HUMAN_DIE, picture
from harness import HarnessError, run_script, wait_until

import wine

SCREEN = (1280, 1024)
SCALE = 2
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"


def set_dpi(dpi):
    wine.end_session()
    subprocess.run([wine.loader(), "reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                    str(dpi), "/f"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60, check=True)
    wine.end_session()


def main():
    set_dpi(96 * SCALE)
    try:
        with wine.wine_server(width=SCREEN[0], height=SCREEN[1]) as x:
            run = wine.start(x)
            for _ in range(3):
                x.close_message_box(x.wait_message_box(timeout=30))
            size = (530 * SCALE, 450 * SCALE)
            window = wait_until(lambda: x.find_window(title="Kribbelnest", size=size), 10,
                                what="the game window at %d x %d" % size)
            x.focus(window)
            x.move_screen(0, 0)
            logo = picture("Logo3")

            def sharp(shot):
                for bx, by in ((20, 20), (60, 60), (150, 30), (10, 440), (300, 150), (529, 449)):
                    for dx in range(SCALE):
                        for dy in range(SCALE):
                            seen = shot.pixel(bx * SCALE + dx, by * SCALE + dy)
                            if seen != logo.pixel(bx, by):
                                raise HarnessError("board pixel (%d, %d) shows %r, not %r"
                                                   % (bx, by, seen, logo.pixel(bx, by)))

            x.wait_screen(window, sharp, timeout=5)
            # The roll area (x 13 to 100, y 4 to 72) lies at twice those places.
            x.click(window, 60 * SCALE, 40 * SCALE)
            wait_until(lambda: x.message_boxes() or
                       x.screenshot(window).pixel(HUMAN_DIE[0] * SCALE + 34, HUMAN_DIE[1] * SCALE + 34)
                       != logo.pixel(HUMAN_DIE[0] + 17, HUMAN_DIE[1] + 17), 10, what="a roll at scale 2")
            run.stop()
    finally:
        set_dpi(96)
    print("ok")


if __name__ == "__main__":
    run_script(main)
