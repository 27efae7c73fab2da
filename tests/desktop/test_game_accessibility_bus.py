"""A broken accessibility bus never keeps the game from coming up: the introductory boxes, the
game window and a bank's box all come up painted with the bus's address pointing at a socket
that accepts and never answers (a hung bus) or at one that is gone, named by the variable
AT_SPI_BUS_ADDRESS or by the X root window's AT_SPI_BUS property, as a desktop's bus launcher
leaves it. The game then runs without the bridge to screen readers."""

import os
import socket
import tempfile
import threading
import unittest
from unittest import mock

from game_support import GameTestCase, start_game
from harness import wait_until


class SilentBus:
    """A socket that takes every connection and never says a word."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(path)
        self.listener.listen(16)
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.held.append(self.listener.accept()[0])
            except OSError:
                return

    def close(self):
        self.listener.close()
        for connection in self.held:
            connection.close()


class BrokenAccessibilityBus(GameTestCase):
    def test_the_game_comes_up_and_plays(self):
        directory = tempfile.TemporaryDirectory(prefix="kribbelnest-bus-")
        self.addCleanup(directory.cleanup)
        silent = os.path.join(directory.name, "silent")
        bus = SilentBus(silent)
        self.addCleanup(bus.close)
        gone = os.path.join(directory.name, "gone")
        cases = [("a bus that never answers", "unix:path=" + silent, False),
                 ("a bus whose socket is gone", "unix:path=" + gone, False),
                 ("the root window naming a bus that never answers", "unix:path=" + silent, True)]
        for what, address, on_root in cases:
            with self.subTest(what):
                if on_root:
                    self.x.tool("xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address)
                    self.addCleanup(self.x.tool, "xprop", "-root", "-remove", "AT_SPI_BUS")
                    variables = {"AT_SPI_BUS_ADDRESS": ""}
                else:
                    variables = {"AT_SPI_BUS_ADDRESS": address}
                with mock.patch.dict(os.environ, variables):
                    run, window = start_game(self.x, files=self.ENDLESS)
                self.x.key("s")
                box = self.x.wait_message_box()
                # The box's text, icon and button: many colours, where an unpainted box has one or two.
                def colours():
                    data = self.x.screenshot(box).data
                    return len({data[i:i + 3] for i in range(0, len(data), 3 * 7)})
                wait_until(lambda: colours() > 20, 5, what="the bank's box to paint itself (%s)" % what)
                self.x.close_message_box(box)
                self.assertTrue(run.running(), what)
                run.stop()


if __name__ == "__main__":
    unittest.main()
