"""kribbelnest.exe under Wine: a bank's result box is owned by the game window (transient for
it, so it stays above the board) and centred on it, also after the window has been moved; the
board takes no click while the box is open, and the window is painted anew when it comes back
while the game waits in the box."""

import time

from game_support import BANK_POINT, HUMAN_DIE, click, die_face, picture
from harness import HarnessError, run_script, wait_until

import wine


def centre(window):
    return (window.x + window.width // 2, window.y + window.height // 2)


def check_box(x, window):
    box = x.wait_message_box(timeout=30)
    if wine.transient_for(x, box.id) is None:
        raise HarnessError("the box %r is not owned by a window" % box)
    game = x.geometry(window.id)
    (bx, by), (gx, gy) = centre(box), centre(game)
    # The owner's frame (under openbox) moves the middle by half its title bar at most.
    if abs(bx - gx) > 2 or abs(by - gy) > 16:
        raise HarnessError("the box %r is not centred on the game window %r" % (box, game))
    return box


def repaint_while_boxed(x, window, box):
    logo = picture("Logo3")
    x.tool("xdotool", "windowunmap", "--sync", str(window.id))
    x.tool("xdotool", "windowmap", "--sync", str(window.id))
    x.tool("xdotool", "windowraise", str(box.id))

    def painted(shot):
        for bx, by in ((20, 20), (60, 60), (150, 30), (10, 440), (520, 300)):
            if shot.pixel(bx, by) != logo.pixel(bx, by):
                raise HarnessError("pixel (%d, %d) is %r after the window came back" % (bx, by, shot.pixel(bx, by)))

    x.wait_screen(x.geometry(window.id), painted, timeout=5)
    if not x.message_boxes():
        raise HarnessError("the box went with the window")


def main():
    with wine.wine_server() as x:
        run, window, _ = wine.start_game(x)
        x.move_screen(0, 0)
        for place in ((0, 0), (400, 250)):
            x.tool("xdotool", "windowmove", "--sync", str(window.id), str(place[0]), str(place[1]))
            time.sleep(0.5)
            window = x.geometry(window.id)
            x.focus(window)
            click(x, window, BANK_POINT)
            box = check_box(x, window)
            # Hidden and shown again while the game waits in the box, the window is painted anew
            # by the window thread.
            if place == (400, 250):
                repaint_while_boxed(x, window, box)
            # A click on the board while the human's box is open does not roll.
            before = die_face(x.screenshot(window), HUMAN_DIE)
            x.click(window, 50, 30)
            time.sleep(0.5)
            if x.message_boxes() and die_face(x.screenshot(window), HUMAN_DIE) != before:
                raise HarnessError("a click rolled while the box was open")
            # The human's box, then the computer's turn and its box.
            x.close_message_box(box)
            computer_box = x.wait_message_box(timeout=60)
            x.close_message_box(computer_box)
            wait_until(lambda: not x.message_boxes(), 30, what="the boxes to close")
        run.stop()
    print("ok")


if __name__ == "__main__":
    run_script(main)
