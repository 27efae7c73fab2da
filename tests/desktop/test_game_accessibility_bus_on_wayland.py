"""Natively on a nested weston, where there is no root window to name the accessibility bus, the
game asks the session bus; with the bus that Debian's launcher started there stopped (SIGSTOP),
the first box still comes up and the game plays on without the bridge to screen readers."""
import shutil
import unittest

from harness import SYSTEM_PYTHON, HarnessError, SessionBus, Weston, XServer, game_path, wait_until
from test_game_accessibility_bus import FIRST_BOX, stop_accessibility_bus

class OnWeston(unittest.TestCase):
    """Natively on Wayland the root window is never asked: the session bus is."""

    def setUp(self):
        for tool in ("dbus-daemon", "weston", SYSTEM_PYTHON):
            if not shutil.which(tool):
                self.skipTest("%s is missing" % tool)

    def test_the_first_box_comes_with_the_launchers_bus_stopped(self):
        with XServer() as x, Weston(x) as weston, SessionBus() as bus:
            out = weston.output
            x.move(out, out.width // 2, 5)
            before = x.screenshot(out).data
            stop_accessibility_bus(self, bus)
            env = weston.env(GDK_BACKEND="wayland", AT_SPI_BUS_ADDRESS="", **bus.env())
            env["XDG_RUNTIME_DIR"] = weston.runtime_dir
            run = x.start([game_path()], files={"Kribbelnest.ini": b"0,1000,1000"}, env=env)
            self.addCleanup(run.stop)

            # The box: a window of many colours (its text, icon and button) where weston's empty
            # desktop was.
            def box_shown():
                data = x.screenshot(out).data
                changed = {data[i:i + 3] for i in range(0, len(data), 3 * 5) if data[i:i + 3] != before[i:i + 3]}
                return len(changed) > 20

            try:
                wait_until(box_shown, FIRST_BOX, interval=0.2, what="the first box in weston's output")
            except HarnessError as error:
                raise HarnessError("%s; game %s, stderr %r; weston's log ends %r"
                                   % (error, "running" if run.running() else "ended with %r" % run.process.poll(),
                                      run.stderr[-1000:], weston.log_tail(1500)))
            self.assertTrue(run.running())


if __name__ == "__main__":
    unittest.main(verbosity=2)
