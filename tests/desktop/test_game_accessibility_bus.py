"""A broken accessibility bus never keeps the game from coming up, however the bus is found: the
introductory boxes, the game window and a bank's box all come up painted with the bus's address
pointing at a socket that accepts and never answers (a hung bus) or at one that is gone, named by
the variable AT_SPI_BUS_ADDRESS or by the X root window's AT_SPI_BUS property, as a desktop's bus
launcher leaves it; and with neither, when the session bus's org.a11y.Bus names a bus that does
not answer: Debian's own launcher whose bus has been stopped (SIGSTOP), or a stand-in naming a
silent socket; or when the session bus itself does not answer. The game then runs without the
bridge to screen readers. (Natively on Wayland: test_game_accessibility_bus_on_wayland.py.)"""

import json
import os
import shutil
import signal
import socket
import tempfile
import threading
import unittest
from unittest import mock

from game_support import GameTestCase, start_game
from harness import SYSTEM_PYTHON, HarnessError, SessionBus, end_process, process_descendants, wait_until

SERVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_bus_service.py")
# Long enough for any machine, and far from the time a hung bus would keep the game (for ever).
FIRST_BOX = 30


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


def stop_accessibility_bus(test, bus):
    """Stops (SIGSTOP) the accessibility bus that the launcher on the session bus started: the
    launcher is the owner of org.a11y.Bus on that bus, its bus the launcher's child. Found by what
    this test started, never by a name. Woken and ended at the end."""
    launcher = bus.owner("org.a11y.Bus")
    daemons = [pid for pid, parent in process_descendants(launcher) if parent == launcher]
    if len(daemons) != 1:
        raise HarnessError("expected one bus started by the launcher (%d), found %r" % (launcher, daemons))
    os.kill(daemons[0], signal.SIGSTOP)
    test.addCleanup(end_process, daemons[0])


def stand_in(test, x, bus, address):
    """Starts the stand-in launcher on the session bus, naming the address."""
    run = x.start([SYSTEM_PYTHON, SERVICE, address], env=bus.env())
    test.addCleanup(run.stop)
    line = run.wait_line(r"^\{", timeout=30).string
    if not json.loads(line).get("ready"):
        raise HarnessError("the stand-in launcher did not get the name org.a11y.Bus")


class BrokenAccessibilityBus(GameTestCase):
    def setUp(self):
        for tool in ("dbus-daemon", SYSTEM_PYTHON):
            if not shutil.which(tool):
                self.skipTest("%s is missing" % tool)
        directory = tempfile.TemporaryDirectory(prefix="kribbelnest-bus-")
        self.addCleanup(directory.cleanup)
        self.silent = os.path.join(directory.name, "silent")
        bus = SilentBus(self.silent)
        self.addCleanup(bus.close)
        self.gone = os.path.join(directory.name, "gone")

    def session_bus(self, accessibility=True):
        bus = SessionBus(accessibility=accessibility).__enter__()
        self.addCleanup(bus.__exit__, None, None, None)
        return bus

    def play(self, what, variables):
        """Starts the game with the variables, plays it to a bank's box and checks that the box
        paints itself."""
        with mock.patch.dict(os.environ, {"AT_SPI_BUS_ADDRESS": ""}):
            # The three introductory boxes and the window, each in the harness's time.
            run, window = start_game(self.x, files=self.ENDLESS, env=variables)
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

    def test_the_game_comes_up_and_plays(self):
        for what, address, on_root in [("a bus that never answers", "unix:path=" + self.silent, False),
                                       ("a bus whose socket is gone", "unix:path=" + self.gone, False),
                                       ("the root window naming a bus that never answers",
                                        "unix:path=" + self.silent, True)]:
            with self.subTest(what):
                if on_root:
                    self.x.tool("xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address)
                try:
                    self.play(what, {} if on_root else {"AT_SPI_BUS_ADDRESS": address})
                finally:
                    if on_root:
                        self.x.tool("xprop", "-root", "-remove", "AT_SPI_BUS")

    def test_the_session_bus_naming_a_bus_that_never_answers(self):
        """Neither the variable nor the root window names a bus: the session bus is asked."""
        def stopped_launcher_bus():
            bus = self.session_bus()
            stop_accessibility_bus(self, bus)
            return bus

        def stand_in_naming(address):
            bus = self.session_bus(accessibility=False)
            stand_in(self, self.x, bus, address)
            return bus

        def silent_session_bus():
            return {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.silent}

        cases = [("Debian's launcher with its bus stopped", lambda: stopped_launcher_bus().env()),
                 ("a stand-in launcher naming a silent socket",
                  lambda: stand_in_naming("unix:path=" + self.silent).env()),
                 ("a stand-in launcher naming a socket that is gone",
                  lambda: stand_in_naming("unix:path=" + self.gone).env()),
                 ("a session bus that never answers", silent_session_bus)]
        for what, variables in cases:
            with self.subTest(what):
                self.assertNotIn("=", self.x.tool("xprop", "-root", "AT_SPI_BUS", check=False).decode(),
                                 "the root window names an accessibility bus")
                self.play(what, variables())


if __name__ == "__main__":
    unittest.main(verbosity=2)
