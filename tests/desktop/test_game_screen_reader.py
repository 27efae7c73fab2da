"""The game as a blind player hears it with the screen reader Debian ships (Orca, speaking through
speech-dispatcher), played by keyboard alone under a window manager: the boxes are read, the board
is read in full when it comes up and again on Orca's where-am-I, but in one short line (whose turn
and the score) when it gets the focus back from a box; without being asked the player hears each
of their dice with the turn sum, a rolled 1 with the sum it cost, each die of the computer before
its result box, the computer's dice again in one line once the box has closed (with the player's 1
when the box came too soon for it), and full screen on and off."""

import unittest

from game_support import Dice, start_second_where
from harness import GAME_SIZE, HarnessError, SessionBus, XServer, game_path, window_manager_wanted
from screen_reader import ScreenReader, missing_tools, other_screen_reader

INTRODUCTION = "Bei diesem Spiel handelt es sich um das berühmtberüchtigte Würfelspiel Knobelwatz!"
KEYS = "Tasten: W oder Leertaste würfelt, S sichert, Escape beendet das Spiel."


def computer_dice(dice):
    """The dice the computer shows in its turn (computer mode 0), drawn from the game's dice."""
    shown = []
    while True:
        die, limit = dice.draw(6), dice.draw(20)
        if len(shown) + 1 >= limit or die == 1:
            return shown
        dice.show("C", die)
        shown.append(die)


def turn_plan(dice):
    """The turns of one or two rounds: the player's dice up to their first 1 and the computer's
    dice after it, so that the player hears at least one die before a 1 and the computer shows
    two to five dice in one turn and at least one in the last; None when the dice do not suit."""
    turns = []
    for _ in range(2):
        human = [dice.human_roll()[0]]
        while human[-1] != 1:
            human.append(dice.human_roll()[0])
            if len(human) > 6:
                return None
        computer = computer_dice(dice)
        if len(computer) > 5:
            return None
        turns.append((human, computer))
        if any(len(h) >= 2 for h, _ in turns) and any(len(c) >= 2 for _, c in turns) and computer:
            return turns
    return None


class ScreenReaderHears(unittest.TestCase):
    def setUp(self):
        missing = missing_tools()
        if missing:
            self.skipTest("missing: %s" % ", ".join(missing))
        if other_screen_reader():
            self.skipTest("an Orca of this user runs already, and Orca runs once per user")
        if window_manager_wanted() != "openbox":
            self.skipTest("a player with a screen reader has a window manager: the test runs under openbox")

    def test_a_turn_with_a_one_and_the_computers_turn_by_keyboard(self):
        plan = {}

        def suits(dice):
            plan["turn"] = turn_plan(dice)
            return plan["turn"] is not None

        with XServer() as x, SessionBus() as bus, ScreenReader(x, bus) as reader:
            if start_second_where(suits, most=120) is None:
                self.skipTest("no second with suitable dice came up")
            run = x.start([game_path()], files={"Kribbelnest.ini": b"0,1000,1000"}, env=bus.env())
            self.addCleanup(run.stop)
            # Each box is read with its text, and closed by Return.
            box = x.wait_message_box(timeout=15)
            reader.wait_heard(INTRODUCTION)
            x.close_message_box(box)
            for _ in range(2):
                x.close_message_box()
            window = x.wait_window(title="Kribbelnest", size=GAME_SIZE)
            x.focus(window)
            # The board coming up is read in full, with the banks left and the keys.
            start = reader.wait_heard("Sie sind am Zug. Ihr Würfel: noch keiner.")
            reader.wait_heard("Noch 1000 von 1000 Sicherungen. " + KEYS, after=start)

            computer_total = 0
            for human, computer in plan["turn"]:
                # Each die of the player, heard before the next press.
                total = 0
                for die in human[:-1]:
                    mark = reader.mark()
                    x.key("space")
                    total += die
                    reader.wait_heard("%d, Runde %d." % (die, total), after=mark)
                mark = reader.mark()
                x.key("space")

                # The 1 and its cost, then each die of the computer alone, in order; the result
                # box is read. A box that comes at once (the computer stops before its first die)
                # may take the reader away before the 1 is spoken: it is told after the box.
                one = "1, %d weg." % total if total else "1."
                heard = reader.wait_heard(one, after=mark) if computer else mark
                turn_total = 2 * sum(computer)  # the computer's shown die counts twice
                computer_total += turn_total
                for number, die in enumerate(computer):
                    heard = reader.wait_heard("%d." % die, after=heard)
                result = "Computer hat in dieser Runde %d Punkte erspielt!" % turn_total
                box = x.wait_message_box(timeout=10)
                read = reader.wait_heard(result, after=heard)

                # Back on the board: the short line, the computer's dice in one line first (with
                # the 1 before them when the box came within two dice of it), and not the board
                # in full.
                x.close_message_box(box)
                again = ("Computer: %s." % ", ".join(map(str, computer))) if computer else ""
                if len(computer) <= 2:
                    again = (one + " " + again).strip()
                reader.wait_heard("%s 0 zu %d." % (again, computer_total) if again else
                                  "Ihr Zug, 0 zu %d." % computer_total, after=read)
                self.assertNotIn(KEYS, reader.heard()[read:])
            # The keys were told when the board came up, not with each change nor after a box.
            self.assertEqual(reader.heard().count(KEYS), 1, reader.heard())

            # Where am I (keypad Enter): the whole state, the keys with it. Just after a box the
            # board's name is still its short line for a moment: asked again, it is the whole.
            last_computer_die = plan["turn"][-1][1][-1]
            whole = "Sie sind am Zug. Ihr Würfel: 1. Würfel des Computers: %d." % last_computer_die
            for attempt in range(5):
                mark = reader.mark()
                x.key("KP_Enter")
                try:
                    state = reader.wait_heard(whole, after=mark, timeout=5)
                    break
                except HarnessError:
                    if attempt == 4:
                        raise
            reader.wait_heard("Gesamtpunkte Mensch: 0, Computer: %d. Ziel: 1000 Punkte. "
                              "Noch 1000 von 1000 Sicherungen. %s" % (computer_total, KEYS), after=state)

            # Full screen on and off.
            for key, words in (("F11", "Vollbild ein."), ("F11", "Vollbild aus.")):
                mark = reader.mark()
                x.key(key)
                reader.wait_heard(words, after=mark)
            x.key("Escape")
            self.assertEqual(run.wait_exit(timeout=10), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
