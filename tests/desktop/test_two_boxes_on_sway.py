"""Two boxes in a row on sway, natively and through XWayland: the games of test_two_boxes.py
(a target of 1 point, the winner's result box followed at once by the end box), each box read
from sway's own layout: it must come up with the keyboard and close on Return. Sway is nested on
the bare private X server."""

import os
import tempfile

from game_support import game_copy_without
from harness import GAME_SIZE, Sway, XServer, run_script
from test_two_boxes import Desktop, play_many

# Games each way: natively and through XWayland.
GAMES = 10


class SwayDesktop(Desktop):
    def __init__(self, x, sway, env, strategies=Desktop.strategies):
        self.strategies = strategies

        self.x, self.sway, self.env = x, sway, env
        # The game is copied where sway's user may run it.
        self.directory = tempfile.TemporaryDirectory(prefix="kribbelnest-sway-game-")
        os.chmod(self.directory.name, 0o755)
        self.command = game_copy_without(self.directory.name)

    def start(self, files):
        return self.x.start([self.command], files=files, env=self.env, user=self.sway.user)

    def focused(self, boxes):
        """The view with the keyboard when it is a box (boxes) or the game window (not boxes)."""
        view = next((v for v in self.sway.views() if v["focused"]), None)
        if view is None or (view["rect"]["height"] < GAME_SIZE[1]) != boxes:
            return None
        return view

    def open_box(self):
        return self.focused(True)

    def box_gone(self, box):
        return box["id"] not in [v["id"] for v in self.sway.views()]

    def game_ready(self):
        views = self.sway.views()
        if any(v["rect"]["height"] < GAME_SIZE[1] for v in views):
            return None
        return self.focused(False)

    def key(self, name):
        self.x.key(name)

    def report(self):
        views = ["%s %dx%d%s" % (v.get("name"), v["rect"]["width"], v["rect"]["height"],
                                 " focused" if v["focused"] else "") for v in self.sway.views()]
        return "sway's views: %s; sway's log ends %r" % (views or "none", self.sway.log_tail(1500))

    def close(self):
        self.directory.cleanup()


def main():
    # The compositor is nested on the bare server; a window manager around it adds nothing.
    with XServer(window_manager="") as x, Sway(x) as sway:
        for what, env in (("sway, natively", sway.env(GDK_BACKEND="wayland")),
                          ("sway, through XWayland", sway.xwayland_env())):
            desktop = SwayDesktop(x, sway, env)
            try:
                play_many(desktop, GAMES, what)
            finally:
                desktop.close()


if __name__ == "__main__":
    run_script(main)
