"""A box stays in front of the game on sway, natively and through XWayland: a click on the game
window while a bank's box is open gives the game window the keyboard for a moment (sway
raises a floating window that it focuses), and the box comes back on top of it with the
keyboard; Return then reaches the box and closes it. Sway (nested on the bare private X server)
floats both windows: the stacking order and the keyboard are read from sway itself."""

import os
import tempfile
import time

from game_support import game_copy_without
from harness import GAME_SIZE, HarnessError, Sway, XServer, run_script, wait_until

ENDLESS = {"Kribbelnest.ini": b"0,1000,1000"}


def box_stays_in_front(x, sway, how, env):
    def failure(what):
        return HarnessError("%s: %s; game %s, stderr %r; sway's log ends %r"
                            % (how, what, "running" if run.running() else "ended with %r" % run.process.poll(),
                               run.stderr[-1000:], sway.log_tail(1500)))

    def focused(exclude=None):
        return lambda v: v["focused"] and v["id"] != exclude

    def ids():
        return [v["id"] for v in sway.views()]

    # The game is copied where sway's user may run it.
    directory = tempfile.TemporaryDirectory(prefix="kribbelnest-sway-game-")
    os.chmod(directory.name, 0o755)
    command = game_copy_without(directory.name)
    run = x.start([command], files=ENDLESS, env=env, user=sway.user)
    try:
        for number in range(3):
            box = sway.wait_view(focused(), what="introductory box %d with the keyboard" % (number + 1))
            x.key("Return")
            wait_until(lambda: box["id"] not in ids(), 5, what="introductory box %d to close" % (number + 1))
        game = sway.wait_view(lambda v: v["focused"] and v["rect"]["width"] >= GAME_SIZE[0],
                              what="the game window with the keyboard")
        x.key("s")
        box = sway.wait_view(focused(game["id"]), what="the bank's box with the keyboard")

        # A click on the game window beside the box (the box stands over the middle of the game).
        events = sway.window_events(game["id"])
        area = game["rect"]
        point = (area["x"] + 20, area["y"] + area["height"] - 20)
        x.move_screen(point[0] - 5, point[1] - 5)
        time.sleep(0.2)
        x.move_screen(*point)
        time.sleep(0.2)
        x.button_down()
        x.button_up()
        wait_until(lambda: ("focus", game["id"]) in events, 5, what="the click to give the game window the keyboard")

        def box_in_front():
            views = sway.views()
            order = [v["id"] for v in views]
            front = next((v for v in views if v["focused"]), None)
            if front is None or front["id"] == game["id"] or game["id"] not in order:
                return None
            return front if order.index(front["id"]) > order.index(game["id"]) else None
        box = wait_until(box_in_front, 5, what="the box back in front of the game with the keyboard")
        x.key("Return")
        wait_until(lambda: box["id"] not in ids(), 5, what="Return to close the box")
        if not run.running():
            raise failure("the game ended")
        print("ok: %s, the box back in front after a click on the game window, closed by Return" % how)
    except HarnessError as error:
        if how in str(error):
            raise
        raise failure(str(error))
    finally:
        run.stop()
        directory.cleanup()


def main():
    # The compositor is nested on the bare server; a window manager around it adds nothing.
    with XServer(window_manager="") as x, Sway(x) as sway:
        box_stays_in_front(x, sway, "natively", sway.env(GDK_BACKEND="wayland"))
        box_stays_in_front(x, sway, "through XWayland", sway.xwayland_env())


if __name__ == "__main__":
    run_script(main)
