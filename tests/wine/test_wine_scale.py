"""kribbelnest.exe under Wine at several dots per inch: the board at the monitor's scale rounded
to a whole number as long as the whole window fits the screen, every board pixel a sharp
square, and a click that lands on the board pixel under the pointer."""

import subprocess

from game_support import HUMAN_DIE, picture
from harness import HarnessError, run_script, wait_until

import wine

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"

# Dots per inch, the screen, the scale the board gets there.
CASES = [
    (192, (1280, 1024), 2),  # 200 %
    (144, (1280, 1024), 2),  # 150 % rounds up to 2
    (120, (1280, 1024), 1),  # 125 % rounds down to 1
    (192, (1024, 768), 1),   # 200 % on a short screen: 2x would be cut off
]


def set_dpi(dpi):
    wine.end_session()
    subprocess.run([wine.loader(), "reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                    str(dpi), "/f"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60, check=True)
    wine.end_session()


def check_case(dpi, screen, scale, click):
    set_dpi(dpi)
    with wine.wine_server(width=screen[0], height=screen[1]) as x:
        run = wine.start(x)
        for _ in range(3):
            x.close_message_box(x.wait_message_box(timeout=30))
        size = (530 * scale, 450 * scale)
        window = wait_until(lambda: x.find_window(title="Kribbelnest", size=size), 10,
                            what="the game window at %d x %d at %d dots per inch" % (size + (dpi,)))
        # The whole client area lies on the screen.
        if window.x < 0 or window.y < 0 or window.x + size[0] > screen[0] or window.y + size[1] > screen[1]:
            raise HarnessError("the window %r at %d dots per inch leaves the %d x %d screen"
                               % ((window,) + (dpi,) + screen))
        x.focus(window)
        x.move_screen(0, 0)
        logo = picture("Logo3")

        def sharp(shot):
            for bx, by in ((20, 20), (60, 60), (150, 30), (10, 440), (300, 150), (529, 449)):
                for dx in range(scale):
                    for dy in range(scale):
                        seen = shot.pixel(bx * scale + dx, by * scale + dy)
                        if seen != logo.pixel(bx, by):
                            raise HarnessError("board pixel (%d, %d) shows %r, not %r at %d dots per inch"
                                               % (bx, by, seen, logo.pixel(bx, by), dpi))

        x.wait_screen(window, sharp, timeout=30)
        if click:
            # The roll area (x 13 to 100, y 4 to 72) lies at the scaled places.
            x.click(window, 60 * scale, 40 * scale)
            wait_until(lambda: x.message_boxes() or
                       x.screenshot(window).pixel(HUMAN_DIE[0] * scale + 17 * scale,
                                                  HUMAN_DIE[1] * scale + 17 * scale)
                       != logo.pixel(HUMAN_DIE[0] + 17, HUMAN_DIE[1] + 17), 10,
                       what="a roll at scale %d" % scale)
        run.stop()


def main():
    try:
        for number, (dpi, screen, scale) in enumerate(CASES):
            check_case(dpi, screen, scale, click=number == 0)
    finally:
        set_dpi(96)
    print("ok")


if __name__ == "__main__":
    run_script(main)
