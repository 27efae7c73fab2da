"""What a screen reader sees of the real game, through AT-SPI on the test's own session bus: each
box is a dialog whose text and OK button are exposed (the button can be activated), the game
window is a frame named "Kribbelnest" (nameless after a box of the game, until the player goes
to another window) holding the board, whose name says what the board shows and changes after a
roll to name the new die; while a box has the focus, the name is the board's short
line, which a reader reads when the board gets the focus back."""

import json
import re
import shutil
import subprocess
import unittest

from game_support import HUMAN_DIE, die_face, start_second_where
from harness import (GAME_SIZE, READER, SYSTEM_PYTHON, SessionBus, XServer, game_path, tree_texts,
                     wait_until)

INTRODUCTION = "Bei diesem Spiel handelt es sich um das berühmtberüchtigte Würfelspiel Knobelwatz!"

class Accessible(unittest.TestCase):
    def setUp(self):
        for tool in ("dbus-daemon", SYSTEM_PYTHON):
            if not shutil.which(tool):
                self.skipTest("%s is missing" % tool)

    def read(self, x, bus, *args):
        return bus.read(x.env(), *args)

    def windows(self, x, bus):
        return bus.windows(x.env())

    def board_name(self, x, bus, frame_name="Kribbelnest"):
        """The board's name in the game's frame (whose name is empty once a box has taken the
        focus from it and given it back, until the player goes to another window)."""
        for window in self.windows(x, bus):
            if window["role"] == "frame" and window["name"] == frame_name:
                for role, name in tree_texts(window):
                    if role == "canvas":
                        return name
        return None

    def test_boxes_frame_and_board_as_a_screen_reader_sees_them(self):
        with XServer() as x, SessionBus() as bus:
            dice = start_second_where(lambda d: True)
            run = x.start([game_path()], files={"Kribbelnest.ini": b"0,1000,1000"},
                          env=bus.env())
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
            env = x.env(**bus.env(NO_AT_BRIDGE="1"))
            watcher = subprocess.Popen([SYSTEM_PYTHON, READER, "watch", "4"], env=env, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            self.assertEqual(json.loads(watcher.stdout.readline()), {"ready": True})
            x.key("space")
            if die != 1:
                x.wait_screen(window, lambda shot: self.assertEqual(die_face(shot, HUMAN_DIE), picture))
            out, err = watcher.communicate(timeout=20)
            names = json.loads(out.decode().splitlines()[-1])["names"]
            self.assertTrue(any("Ihr Würfel: %d." % die in n for n in names), (names, err[-500:]))
            if die == 1:
                # The computer's turn and its result box, which lies over the die: meanwhile the
                # board's name is the short line read when the board is back, the computer's dice
                # (the box may have cut them) and the score.
                box = x.wait_message_box(timeout=5 + 1.5 * dice.computer_turn())
                short_line = re.compile(r"(.*Computer: [0-9, ]+\. |Ihr Zug, )\d+ zu \d+\.")
                wait_until(lambda: short_line.fullmatch(self.board_name(x, bus, "") or ""), 10, interval=0.3,
                           what="the short line while the box is up")
                x.close_message_box(box)
                x.focus(window)
            # The frame is nameless while the game's own box has left it (a shorter window read
            # on the way back), and named again once the focus has been elsewhere.
            wait_until(lambda: any("Ihr Würfel: %d." % die in (self.board_name(x, bus, frame) or "")
                                   for frame in ("", "Kribbelnest")), 10,
                       interval=0.3, what="the whole state as the board's name")
            x.key("Escape")
            self.assertEqual(run.wait_exit(timeout=5), 0)
            # The reader's looks at closed boxes brought no critical message of GLib or ATK.
            self.assertEqual(run.criticals(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
