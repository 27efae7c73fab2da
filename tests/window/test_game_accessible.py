"""What a screen reader sees of the real game, through AT-SPI on the test's own session bus: each
box is a dialog whose text and OK button are exposed (the button can be activated), the game
window is a frame named "Kribbelnest" holding the board, whose name says what the board shows and
changes after a roll to name the new die."""

import json
import os
import select
import shutil
import subprocess
import time
import unittest

from game_support import HUMAN_DIE, die_face, start_second_where
from harness import GAME_SIZE, HarnessError, XServer, game_path, wait_until

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_reader.py")
# pyatspi is Debian's: the reader runs under the system's python3.
SYSTEM_PYTHON = "/usr/bin/python3"
INTRODUCTION = "Bei diesem Spiel handelt es sich um das berühmtberüchtigte Würfelspiel Knobelwatz!"


class SessionBus:
    """A private D-Bus session bus; the accessibility bus starts on it when first asked for."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                                        pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 10)
        if not ready:
            raise HarnessError("dbus-daemon did not start")
        self.address = os.read(read_end, 4096).decode().strip()
        os.close(read_end)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)
        # The accessibility bus launcher leaves with its session bus.
        return False


def tree_texts(node):
    yield node["role"], node["name"]
    for child in node["children"]:
        yield from tree_texts(child)


class Accessible(unittest.TestCase):
    def setUp(self):
        for tool in ("dbus-daemon", SYSTEM_PYTHON):
            if not shutil.which(tool):
                self.skipTest("%s is missing" % tool)

    def read(self, x, bus, *args, timeout=20):
        env = x.env(DBUS_SESSION_BUS_ADDRESS=bus.address, NO_AT_BRIDGE="1")
        result = subprocess.run([SYSTEM_PYTHON, READER, *args], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=timeout)
        if result.returncode != 0:
            raise HarnessError("the reader failed: %s" % result.stderr.decode(errors="replace")[-2000:])
        return json.loads(result.stdout.decode().splitlines()[-1])

    def windows(self, x, bus):
        return self.read(x, bus, "tree")["windows"]

    def board_name(self, x, bus):
        for window in self.windows(x, bus):
            if window["role"] == "frame" and window["name"] == "Kribbelnest":
                for role, name in tree_texts(window):
                    if role == "canvas":
                        return name
        return None

    def test_boxes_frame_and_board_as_a_screen_reader_sees_them(self):
        with XServer() as x, SessionBus() as bus:
            dice = start_second_where(lambda d: d.human_roll()[0] != 1)
            run = x.start([game_path()], files={"Kribbelnest.ini": b"0,1000,1000"},
                          env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
            self.addCleanup(run.stop)
            # The first box: a dialog with its text and an OK button that the reader activates.
            box = x.wait_message_box()

            def dialog():
                for window in self.windows(x, bus):
                    texts = list(tree_texts(window))
                    if window["role"] == "dialog" and ("label", INTRODUCTION) in texts:
                        return texts
                return None

            texts = wait_until(dialog, 15, interval=0.3, what="the box as a dialog")
            self.assertIn(("push button", "OK"), texts)
            self.assertEqual(self.read(x, bus, "press-ok"), {"pressed": True})
            x.wait_gone(box)
            for _ in range(2):
                x.close_message_box()
            window = x.wait_window(title="Kribbelnest", size=GAME_SIZE)
            x.focus(window)

            name = wait_until(lambda: self.board_name(x, bus), 10, interval=0.3, what="the board in a frame")
            self.assertTrue(name.startswith("Sie sind am Zug. Ihr Würfel: noch keiner."), name)
            self.assertIn("Gesamtpunkte Mensch: 0, Computer: 0.", name)
            self.assertIn("Leertaste", name)

            # A roll by Space is announced as a change of the board's name that names the die.
            die, picture = dice.human_roll()
            env = x.env(DBUS_SESSION_BUS_ADDRESS=bus.address, NO_AT_BRIDGE="1")
            watcher = subprocess.Popen([SYSTEM_PYTHON, READER, "watch", "4"], env=env, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            self.assertEqual(json.loads(watcher.stdout.readline()), {"ready": True})
            x.key("space")
            x.wait_screen(window, lambda shot: self.assertEqual(die_face(shot, HUMAN_DIE), picture))
            out, err = watcher.communicate(timeout=20)
            names = json.loads(out.decode().splitlines()[-1])["names"]
            self.assertTrue(any("Ihr Würfel: %d." % die in n for n in names), (names, err[-500:]))
            self.assertIn("Ihr Würfel: %d." % die, self.board_name(x, bus))
            x.key("Escape")
            self.assertEqual(run.wait_exit(timeout=5), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
