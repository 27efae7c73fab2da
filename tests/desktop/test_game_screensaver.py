"""The screen saver rests while the game window is open: a stand-in for the desktop's screen
saver on the test's own session bus sees one inhibition from the game once its window is open,
and its release when the game ends; when the game is killed the inhibition ends with the
game's connection to the bus, as the desktop's service ends it."""

import json
import os
import shutil
import unittest

from game_support import start_game
from harness import SYSTEM_PYTHON, SessionBus, XServerTestCase

SERVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screensaver_service.py")


class ScreenSaver(XServerTestCase):
    def setUp(self):
        if not shutil.which("dbus-daemon"):
            self.skipTest("dbus-daemon is missing")
        self.bus = SessionBus().__enter__()
        self.addCleanup(self.bus.__exit__, None, None, None)

    def service(self, *args):
        run = self.x.start([SYSTEM_PYTHON, SERVICE, *args], env=self.bus.env())
        self.addCleanup(run.stop)
        run.wait_line(r'"call": "ready"', timeout=20)
        return run

    def wait_call(self, service, name, timeout=10):
        return json.loads(service.wait_line(r'^\{"call": "%s"' % name, timeout=timeout).string)

    def test_one_inhibition_while_the_window_is_open_released_at_the_end(self):
        for gnome in (False, True):
            with self.subTest("GNOME's session manager" if gnome else "org.freedesktop.ScreenSaver"):
                service = self.service(*(["--gnome"] if gnome else []))
                run, window = start_game(self.x, env=self.bus.env())
                self.addCleanup(run.stop)
                inhibit = self.wait_call(service, "Inhibit")
                if gnome:
                    app, xid, _, flags = inhibit["args"]
                    self.assertEqual(app, "org.kribbelnest.Kribbelnest")
                    self.assertEqual(flags & 8, 8, "GNOME's inhibition of idleness")
                    self.assertNotEqual(xid, 0, "the game window's X id")
                else:
                    self.assertEqual(inhibit["args"][0], "Kribbelnest")
                self.x.end_with_escape(run, window)
                release = self.wait_call(service, "UnInhibit")
                self.assertEqual(release["cookie"], inhibit["cookie"])
                self.assertTrue(release["known"], "released by the caller that asked")
                inhibitions = [line for line in service.drain() if '"call": "Inhibit"' in line]
                self.assertEqual(len(inhibitions), 1, "one inhibition")
                service.stop()

    def test_the_inhibition_ends_with_a_killed_game(self):
        service = self.service()
        run, window = start_game(self.x, env=self.bus.env())
        inhibit = self.wait_call(service, "Inhibit")
        run.process.kill()
        run.wait_exit()
        gone = self.wait_call(service, "vanished")
        self.assertEqual(gone["sender"], inhibit["sender"])
        self.assertEqual(gone["cookies"], [inhibit["cookie"]], "the inhibition ends with the game")
        self.assertFalse([line for line in service.lines if '"call": "UnInhibit"' in line])


if __name__ == "__main__":
    unittest.main()
