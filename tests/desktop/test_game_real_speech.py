"""The game as a blind player hears it with real speech: Orca speaking through speech-dispatcher's
espeak-ng voice, played in real time into a private PulseAudio null sink, so that speech takes as
long as a listener hears it, queues, and is cut off when Orca cancels. Played by keyboard under
openbox with seeded dice: a turn of the player that ends in a 1 followed by a long turn of the
computer, a bank followed by a computer turn of several dice, and the end of the game. From
speech-dispatcher's log of each message begun, ended or cancelled, and from the board's own
changes on the screen, it checks that every die of both players is heard to its end (in its own
news or in a summary once the board has the focus back), that every piece of news starts within
3 s of what it tells, and that nothing read when the board gets the focus back after a box lasts
more than about 4 s.

Set KRIBBELNEST_KEEP_SPEECH to a directory to keep the logs of a run (speech-dispatcher's,
Orca's debug file)."""

import ctypes
import ctypes.util
import re
import threading
import time
import unittest

from game_support import (COMPUTER_DIE, DIE_SIZE, HUMAN_DIE, TURN_PANEL, WHITE, Dice, _font as game_font,
                          picture, start_second_where)
from harness import GAME_SIZE, HarnessError, SessionBus, XServer, game_path, wait_until, window_manager_wanted
from screen_reader import Message, RealSpeech, SpeechLog, other_screen_reader

# News starts at most this long after the change it tells (the die on the board, or the board
# having the focus back for a summary); what is read when the board gets the focus back lasts
# at most this long, and a little longer for each die it tells (a summary with the score).
NEWS_WITHIN = 3.0
READ_AT_MOST = 4.5
READ_PER_DIE = 0.6
# A listener's pause: the player acts once nothing has been said for this long, or once speech
# has gone on for this long (what the board says after a box: the window, the board, a summary).
LISTENER_PAUSE = 1.0
PATIENCE = 12

# Words of the message boxes, and Orca's word for them (also in "Kribbelnest frame 1 unfocused
# dialog."), which are not news of the board.
BOX_WORDS = ("erspielt", "gewonnen", "knobelwatz", "erreicht hat", "addiert", "dialog")
# Numbers after these words are the score, the totals or the target, not dice.
NOT_DICE_AFTER = ("Stand", "Gesamtpunkte", "Ziel")


# ---- the plan: seeded dice that give the turns the test plays ----

def computer_dice(dice):
    """The dice the computer shows in its turn (computer mode 0) as (value, picture)."""
    shown = []
    while True:
        die, limit = dice.draw(6), dice.draw(20)
        if len(shown) + 1 >= limit or die == 1:
            return shown
        shown.append((die, dice.show("C", die)))


def human_turn(dice, kind, rolls):
    """The player's dice for one turn as (value, picture): up to the first 1 ("one", at most
    rolls dice) or rolls dice without a 1 and then the bank ("bank"); None when the dice do not
    give that turn."""
    shown = []
    while len(shown) < rolls:
        die, face = dice.human_roll()
        shown.append((die, face))
        if die == 1:
            return shown if kind == "one" else None
    return shown if kind == "bank" else None


def copy(dice):
    other = Dice(0)
    other.state = dice.state
    return other


def plan_game(dice):
    """Three turns of each side: a turn of the player that ends in a 1 followed by the computer
    showing at least four dice, and a bank after one or two dice followed by the computer
    showing at least three, in either order; then one die of the player (a 1, or banked) and a
    computer turn of at least three dice after a 1, four after a bank (its news has some time
    before the result box), which wins the game with the target set to its total.
    Returns (turns, target): each turn (kind, human dice, computer dice); None when the dice do
    not suit."""
    first_choices = [("one", 4), ("bank", 1), ("bank", 2)]
    for first in first_choices:
        for second in first_choices:
            if first[0] == second[0]:
                continue
            trial = copy(dice)
            turns = []
            for kind, rolls in (first, second):
                human = human_turn(trial, kind, rolls)
                if human is None:
                    break
                computer = computer_dice(trial)
                if len(computer) < (4 if kind == "one" else 3):
                    break
                turns.append((kind, human, computer))
            if len(turns) < 2:
                continue
            last = [trial.human_roll()]
            computer = computer_dice(trial)
            # Orca speaks first what the game cannot shorten: the key's name and the 1 (about
            # 1.4 s), or after a bank the window's and the board's roles as its box closes (about
            # 1.8 s). Each die of the computer gains 0.35 s on that, and its last die's news
            # begins before the result box only in a turn of three dice after a 1, four after a
            # bank.
            if len(computer) < (3 if last[0][0] == 1 else 4):
                continue
            turns.append(("one" if last[0][0] == 1 else "bank", last, computer))
            human_total = sum(sum(d for d, _ in h) for k, h, _ in turns if k == "bank")
            target = sum(2 * d for _, _, c in turns for d, _ in c)
            if human_total < target:
                return turns, target
    return None


# ---- the board's changes, as the player's screen shows them ----

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class BoardWatch:
    """Watches the turn panel and both dice of the game window through libX11 (a few small
    reads every 20 ms) and keeps each change with its time: (time, the turn panel's words, the
    player's die, the computer's die), the dice as picture names ("M4", "C6-1") or None."""

    REGIONS = [(TURN_PANEL[0], TURN_PANEL[1], TURN_PANEL[2] - TURN_PANEL[0] + 1, TURN_PANEL[3] - TURN_PANEL[1] + 1),
               (HUMAN_DIE[0], HUMAN_DIE[1], DIE_SIZE, DIE_SIZE), (COMPUTER_DIE[0], COMPUTER_DIE[1], DIE_SIZE, DIE_SIZE)]

    def __init__(self, display, window):
        self.display_name, self.window = display, window
        self.changes = []
        self._stop = threading.Event()
        self._thread = None
        self.error = None
        self._pictures = {}
        for side in "MC":
            for value in ("1", "2", "2-1", "3", "3-1", "4", "5", "6", "6-1"):
                bmp = picture(side + value)
                pixels = [bmp.pixel(x, y) for y in range(DIE_SIZE) for x in range(DIE_SIZE)]
                self._pictures[side + value] = tuple(bytes(p[plane] for p in pixels) for plane in range(3))
        font = game_font()
        self._glyphs = {tuple(bool(font[ord(ch)][y] >> x & 1) for y in range(8) for x in range(8)): ch
                        for ch in " 0123456789MP"}

    def __enter__(self):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        # A window that goes away (the game ends) is an error to pass over, not to exit on.
        self._handler = _ERROR_HANDLER(lambda display, event: 0)
        x11.XSetErrorHandler(self._handler)
        self._x11 = x11
        self._display = x11.XOpenDisplay(self.display_name.encode())
        if not self._display:
            raise HarnessError("cannot open %s" % self.display_name)
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()
        return self

    def _grab(self, region):
        left, top, width, height = region
        image = self._x11.XGetImage(self._display, self.window.id, left, top, width, height, 0xFFFFFFFF, 2)
        if not image:
            return None
        try:
            image = image.contents
            if image.bits_per_pixel != 32:
                raise HarnessError("the screen has %d bits per pixel" % image.bits_per_pixel)
            data = ctypes.string_at(image.data, image.bytes_per_line * height)
            if image.bytes_per_line != width * 4:
                data = b"".join(data[y * image.bytes_per_line:y * image.bytes_per_line + width * 4]
                                for y in range(height))
            # Each pixel is blue, green, red and a spare byte: kept as the red, green and blue
            # planes, sliced without a loop in Python so that the watch keeps up on a busy machine.
            return data[2::4], data[1::4], data[0::4]
        finally:
            self._x11.XDestroyImage(ctypes.pointer(image))

    def _panel(self, pixels):
        """What the turn panel says: whose turn ("M" for Mensch, "P" for PC) and the turn sum, read
        from the game's font in white at the panel's text cells (row 2: the label from column 35,
        the sum in three columns from 60 or 56); None where a cell is not one of these."""
        width = self.REGIONS[0][2]

        def cell(column):
            left, top = (column - 1) * 8 - self.REGIONS[0][0], 8 - self.REGIONS[0][1]
            at = [(top + y) * width + left + x for y in range(8) for x in range(8)]
            ink = tuple(all(plane[i] == level for plane, level in zip(pixels, WHITE)) for i in at)
            return self._glyphs.get(ink)

        label = cell(35)
        digits = [cell(column) for column in range(60 if label == "M" else 56, 63 if label == "M" else 59)]
        if label not in ("M", "P") or None in digits or not "".join(digits).strip().isdigit():
            return None
        return label, int("".join(digits))

    def _face(self, pixels, side):
        for name, known in self._pictures.items():
            if name[0] == side and pixels == known:
                return name
        return None

    def _watch(self):
        # A box over the board hides a die that has been shown: what is seen then is passed
        # over, and the board as it comes back from under the box is no change.
        last = None
        shown = [False, False]
        try:
            while not self._stop.is_set():
                grabs = [self._grab(region) for region in self.REGIONS]
                now = time.time()
                if None not in grabs:
                    faces = (self._face(grabs[1], "M"), self._face(grabs[2], "C"))
                    if all(face is not None or not before for face, before in zip(faces, shown)):
                        state = (grabs[0],) + faces
                        if last is not None and state != last:
                            self.changes.append((now, self._panel(grabs[0])) + faces)
                        last = state
                        shown = [before or face is not None for face, before in zip(faces, shown)]
                self._stop.wait(0.02)
        except Exception as error:  # reported by the test
            self.error = error

    def __exit__(self, *exc):
        self._stop.set()
        if self._thread:
            self._thread.join(timeout=10)
        if self._display:
            self._x11.XCloseDisplay(self._display)
        return False

    def place(self, dice):
        """Sets when the board showed each die (in the order played): when the turn panel first
        showed its side and the turn sum after it (the game tells its news at that moment, a tenth
        of a second after placing the die), the die's picture on the board."""
        changes = list(self.changes)

        def shown_with_the_next(change, die):
            # The player's 1 hands the turn over, and the computer's first die follows a tenth of
            # a second later: a watch slowed by a busy machine may see both in one change.
            panel = change[1]
            return die.side == "Sie" and die.value == 1 and change[2] == die.face and panel and panel[0] == "P"

        i = 0
        for die in dice:
            while i < len(changes) and changes[i][1] != die.panel and not shown_with_the_next(changes[i], die):
                i += 1
            if i == len(changes):
                raise HarnessError("the turn panel never showed %s after %r; the board changed: %s"
                                   % (die.panel, die, changes))
            face = changes[i][2 if die.side == "Sie" else 3]
            if face != die.face:
                raise HarnessError("the board showed %s for %r, not %s" % (face, die, die.face))
            die.shown = changes[i][0]
            if changes[i][1] == die.panel:
                i += 1


# ---- what was heard ----

class Die:
    """One die on the board: its side ("Sie" or "Computer"), value, picture, its turn's dice and
    its place among them, when the board showed it, and when the board next got the focus back
    after a box (when a summary may tell it), or None."""

    def __init__(self, side, value, face, turn, place):
        self.side, self.value, self.face, self.turn, self.place = side, value, face, turn, place
        self.shown = None
        self.back = None

    @classmethod
    def turn(cls, side, shown):
        """The dice of one side's turn from (value, picture) pairs."""
        dice = []
        for place, (value, face) in enumerate(shown):
            dice.append(cls(side, value, face, dice, place))
        return dice

    @property
    def panel(self):
        """What the turn panel shows after the die: whose turn ("M", "P") and the turn sum (the
        computer's dice count twice; the player's 1 hands the turn over with nothing)."""
        if self.side == "Sie":
            if self.value == 1:
                return "P", 0
            return "M", sum(d.value for d in self.turn[:self.place + 1])
        return "P", sum(2 * d.value for d in self.turn[:self.place + 1])

    def __repr__(self):
        return "%s %d (die %d of %s)" % (self.side, self.value, self.place + 1, [d.value for d in self.turn])


def dice_told(text):
    """The dice a message tells, as runs: numbers that follow one another with only commas,
    blanks or "und" between them and are dice (1 to 6), before any score, total or target. "4,
    Runde 12." tells [[4]], "Eine 1: 12 weg. Computer: 4, 5, 2." tells [[1], [4, 5, 2]]."""
    for word in NOT_DICE_AFTER:
        at = text.find(word)
        if at >= 0:
            text = text[:at]
    runs, run = [], []
    for match in re.finditer(r"\d+|[^\d]+", text):
        part = match.group(0)
        if part.isdigit() and 1 <= int(part) <= 6:
            run.append(int(part))
            continue
        if part.isdigit() or not re.fullmatch(r"[\s,]*(und)?[\s,]*", part):
            if run:
                runs.append(run)
            run = []
    if run:
        runs.append(run)
    return runs


def told_values(text):
    return [value for run in dice_told(text) for value in run]


def first_die(text):
    """The die a message tells first, or None."""
    runs = dice_told(text)
    return runs[0][0] if runs else None


def is_box_speech(text):
    return any(word in text.lower() for word in BOX_WORDS)


def covers(runs, die):
    """Whether a run of dice told, as a run of the die's turn (the latest such run), includes the
    die."""
    values = [d.value for d in die.turn]
    for told in runs:
        for start in range(len(values) - len(told), -1, -1):
            if values[start:start + len(told)] == told:
                if start <= die.place < start + len(told):
                    return True
                break
    return False


def timeline(start, messages, notes):
    """The run in order, in seconds from the start: the test's own notes and each message with
    when it was queued, began, ended or was cancelled."""
    rows = [(at, "%7.2f  %s" % (at - start, note)) for at, note in notes]

    def at(value):
        return "%7.2f" % (value - start) if value is not None else "      -"

    for m in messages:
        rows.append((m.queued, "%7.2f  speech: queued %s begun %s ended %s cancelled %s  %r"
                     % (m.queued - start, at(m.queued), at(m.begun), at(m.ended), at(m.cancelled), m.text[:160])))
    return "\n".join(row for _, row in sorted(rows, key=lambda r: r[0]))


def describe(m, start):
    """A message as the fault reports quote it: its words and when it was queued, began, ended or
    was cancelled, in seconds from the start."""
    def at(value):
        return "%.2f" % (value - start) if value is not None else "-"

    return "%r (queued %s, begun %s, ended %s, cancelled %s)" % (
        m.text[:100], at(m.queued), at(m.begun), at(m.ended), at(m.cancelled))


def check_reads(returns, messages, start):
    """What is read from the board's focus after each box (returns: when the board got the focus
    back, the board's accessible name then and when the player acted or the next box came):
    the messages that hold the name, and those that tell no die. A read that also tells dice (a
    summary with the score) may take READ_PER_DIE longer for each. Returns the faults (reads
    that lasted longer) and the messages that were reads."""
    faults, reads = [], set()
    for back, name, until in returns:
        for m in messages:
            if m.begun is None or not back <= m.begun <= until or is_box_speech(m.text):
                continue
            if not (name and name[:40] in m.text) and dice_told(m.text):
                continue  # news
            reads.add(id(m))
            lasted = (m.stop if m.stop is not None else until) - m.begun
            if lasted > READ_AT_MOST + READ_PER_DIE * sum(len(run) for run in dice_told(m.text)):
                faults.append("after the box closed at %.2f the board's focus was read for %.1f s: %s"
                              % (back - start, lasted, describe(m, start)))
    return faults, reads


def check_heard(dice, messages, backs, reads, start):
    """What the player missed: each die not heard to its end in time (in its own news, which
    comes after the die and begins within NEWS_WITHIN of it with the die, or in a summary, within
    NEWS_WITHIN of the board having the focus back, also as part of what is read then), and each
    message of news (not a read of the board) that began later than that. The dice of the last
    turn, which the result box and the end of the game may cut off with nothing after them, are
    heard when their own news began in time, or in the name of that result box, heard to its
    end."""
    faults = []
    told = [m for m in messages if m.begun is not None and not is_box_speech(m.text) and dice_told(m.text)]
    own = set()
    for die in dice:
        heard = None
        for m in told:
            if (m.ended is not None or die.back is None) and id(m) not in own and id(m) not in reads and \
                    first_die(m.text) == die.value and die.shown - 0.3 <= m.queued and \
                    m.begun <= die.shown + NEWS_WITHIN:
                own.add(id(m))
                heard = m
                break
        if heard is None and die.back is not None:
            heard = next((m for m in told if m.ended is not None and die.back <= m.begun <= die.back + NEWS_WITHIN
                          and covers(dice_told(m.text), die)), None)
        if heard is None and die.back is None:
            # Nothing follows the turn that ends the game: its result box names what it cut off.
            heard = next((m for m in messages if m.ended is not None and m.begun is not None and is_box_speech(m.text)
                          and die.shown <= m.begun <= die.shown + 2 * NEWS_WITHIN + len(die.turn)
                          and covers(dice_told(m.text.split("dialog")[0]), die)), None)
        if heard is None:
            said = [m for m in messages if die.shown - 0.3 <= m.queued <= die.shown + 10
                    and die.value in told_values(m.text) and not is_box_speech(m.text)]
            faults.append("%r, shown at %.2f, was not heard to its end in time; said of it: %s"
                          % (die, die.shown - start, "; ".join(describe(m, start) for m in said[:3]) or "nothing"))
    for m in told:
        in_time = id(m) in reads or any(
            die.value in told_values(m.text) and die.shown - 0.3 <= m.queued and m.begun <= die.shown + NEWS_WITHIN
            for die in dice
        ) or any(back <= m.begun <= back + NEWS_WITHIN for back in backs)
        if not in_time:
            faults.append("news began more than %.0f s after what it tells: %s" % (NEWS_WITHIN, describe(m, start)))
    return faults


class RealSpeechHears(unittest.TestCase):
    def setUp(self):
        if window_manager_wanted() != "openbox":
            self.skipTest("a player with a screen reader has a window manager: the test runs under openbox")
        if other_screen_reader():
            self.skipTest("an Orca of this user runs already, and Orca runs once per user")

    def test_every_die_is_heard_in_time_and_no_box_costs_a_long_read(self):
        self.notes = []
        with XServer() as x, SessionBus() as bus, RealSpeech(x, bus) as speech:
            self.x, self.bus, self.speech = x, bus, speech
            self.start = time.time()
            try:
                self.play()
            finally:
                print(timeline(self.start, speech.messages(), self.notes))

    def note(self, what, at=None):
        self.notes.append((time.time() if at is None else at, what))

    def act(self, key, what):
        """Presses the key once nothing has been said for a listener's pause (or speech has gone
        on past the player's patience); returns when."""
        self.speech.wait_quiet(LISTENER_PAUSE, timeout=PATIENCE)
        at = time.time()
        self.x.key(key)
        self.note("press %s: %s" % (key, what), at)
        return at

    def close_box(self, words):
        """Waits for the box, lets its words be read to their end (or for 12 s), closes it with
        Return; returns when it had gone."""
        box = self.x.wait_message_box(timeout=30)
        self.note("box up: %s" % words)
        try:
            wait_until(lambda: any(m.ended and words in m.text for m in self.speech.messages()), 12, interval=0.1)
        except HarnessError:
            self.note("the box's words were not heard to their end within 12 s")
        self.x.close_message_box(box)
        at = time.time()
        self.note("box closed: %s" % words, at)
        return at

    def board_name(self):
        """The board's accessible name as the screen reader sees it now."""
        def find(node):
            if node["role"] == "canvas":
                return node["name"]
            for child in node["children"]:
                found = find(child)
                if found is not None:
                    return found
            return None

        try:
            windows = self.bus.windows(self.x.env())
        except HarnessError as error:
            # Then what is read is told by its words alone (those that tell no die).
            self.note("the board's name could not be read: %s" % str(error)[:200])
            return None
        for window in windows:
            name = find(window)
            if name:
                return name
        return None

    def play(self):
        x, speech = self.x, self.speech
        plan = {}

        def suits(dice):
            plan["game"] = plan_game(dice)
            return plan["game"] is not None

        if start_second_where(suits, most=120) is None:
            self.skipTest("no second with suitable dice came up")
        turns, target = plan["game"]
        run = x.start([game_path()], files={"Kribbelnest.ini": b"0,%d,1000" % target}, env=self.bus.env())
        self.addCleanup(run.stop)
        self.note("game started, target %d, turns %s" % (
            target, [(k, [d for d, _ in h], [d for d, _ in c]) for k, h, c in turns]))
        # The introduction: the player knows it and closes each box at once.
        for _ in range(3):
            x.close_message_box(x.wait_message_box(timeout=20))
        window = x.wait_window(title="Kribbelnest", size=GAME_SIZE)
        x.focus(window)
        self.note("board focused")

        dice = []
        backs = []  # when the board got the focus back after a box
        names = []  # (when it got the focus back, the board's accessible name then)
        with BoardWatch(x.display, window) as watch:
            for number, (kind, human, computer) in enumerate(turns):
                human, computer = Die.turn("Sie", human), Die.turn("Computer", computer)
                dice += human + computer
                for die in human:
                    self.act("space", "roll (the game's dice give %d)" % die.value)
                if kind == "bank":
                    self.act("s", "bank")
                    backs.append(self.close_box("Sie haben in dieser Runde"))
                    names.append((backs[-1], self.board_name()))
                    for die in human:
                        die.back = backs[-1]
                back = self.close_box("Computer hat in dieser Runde")
                if number == len(turns) - 1:
                    self.close_box("Computer hat leider gewonnen")
                    self.assertEqual(run.wait_exit(timeout=15), 0)
                    break
                backs.append(back)
                names.append((back, self.board_name()))
                # A summary after the box may tell the computer's dice, and the player's 1.
                for die in computer + (human if kind == "one" else []):
                    die.back = back
            # The end's box has been heard.
            speech.wait_quiet(LISTENER_PAUSE, timeout=PATIENCE)
            if watch.error:
                raise watch.error
            watch.place(dice)

        messages = speech.messages()
        for die in dice:
            self.note("board shows %s: %r" % (die.face, die), die.shown)
        # What is read after a box lasts until the player acts again, or the next box comes.
        acts = [at for at, what in self.notes if what.startswith(("press", "box up"))]
        returns = [(back, name, min([at for at in acts if at > back] + [time.time()])) for back, name in names]
        faults, read = check_reads(returns, messages, self.start)
        faults += check_heard(dice, messages, backs, read, self.start)
        if not any(m.ended is not None and "leider gewonnen" in m.text for m in messages):
            faults.append("the end of the game (the computer's win) was not heard to its end")
        if faults:
            self.fail("what the player missed (times in seconds from the start, as in the timeline):\n"
                      + "\n".join(faults))


class WhatCountsAsHeard(unittest.TestCase):
    """How the test reads speech-dispatcher's log and judges what was heard, on made-up runs."""

    LOG = """[Sun Dec 13 15:50:08 2026 : 376587] speechd:     Queueing message |<speak><mark name="0:4"/>Sie: \
<mark name="5:7"/>4. <mark name="8:13"/>Runde <mark name="14:16"/>4.</speak>| with priority 2
[Sun Dec 13 15:50:08 2026 : 376728] speechd:     16:REPLY:|225-7
225 OK MESSAGE QUEUED
|
[Sun Dec 13 15:50:08 2026 : 80436] speechd:     Queueing message |<speak>Computer: 3. Runde 6.</speak>| with priority 2
[Sun Dec 13 15:50:08 2026 : 80500] speechd:     16:REPLY:|225-8
225 OK MESSAGE QUEUED
|
[Sun Dec 13 15:50:09 2026 : 5] speechd:     INDEX MARK: __spd_begin
[Sun Dec 13 15:50:09 2026 : 12] speechd:     16:REPLY:|701-7
701-4
701 BEGIN
|
[Sun Dec 13 15:50:11 2026 : 500000] speechd:     16:REPLY:|702-7
702-4
702 END
|
[Sun Dec 13 15:50:11 2026 : 600000] speechd:     16:DATA:|CANCEL self
| (13)
[Sun Dec 13 15:50:11 2026 : 600100] speechd:    Cancel received from fd 16.
[Sun Dec 13 15:50:11 2026 : 600200] speechd:     16:REPLY:|703-8
703-4
703 CANCELED
|
"""

    def test_the_log_gives_each_message_with_when_it_was_queued_begun_ended_or_cancelled(self):
        import tempfile
        with tempfile.NamedTemporaryFile("wb", suffix=".log") as f:
            log = SpeechLog(f.name)
            data = self.LOG.encode()
            # The log is read while it grows, a line cut anywhere.
            cut = data.index(b"REPLY:|701") + 5
            f.write(data[:cut])
            f.flush()
            log.read()
            f.write(data[cut:])
            f.flush()
            first, second = log.read()
        base = time.mktime(time.strptime("Dec 13 15:50:08 2026", "%b %d %H:%M:%S %Y"))
        self.assertEqual((first.number, first.text), (7, "Sie: 4. Runde 4."))
        self.assertAlmostEqual(first.queued - base, 0.376587, places=5)
        self.assertAlmostEqual(first.begun - base, 1.000012, places=5)
        self.assertAlmostEqual(first.ended - base, 3.5, places=5)
        self.assertIsNone(first.cancelled)
        self.assertEqual((second.number, second.text), (8, "Computer: 3. Runde 6."))
        self.assertAlmostEqual(second.queued - base, 0.080436, places=5)
        self.assertIsNone(second.begun)
        self.assertAlmostEqual(second.cancelled - base, 3.6002, places=5)
        self.assertEqual(len(log.cancels), 1)

    def test_the_dice_a_message_tells(self):
        for text, told in [("Sie: 4. Runde 12.", [[4]]), ("6. Runde 18.", [[6]]), ("4, Runde 12.", [[4]]),
                           ("Eine 1: 8 Punkte verloren.", [[1]]), ("Computer: 4, 5, 2, 3.", [[4, 5, 2, 3]]),
                           ("Eine 1: 12 weg. Computer: 4, 5, 2.", [[1], [4, 5, 2]]),
                           ("Computer: 4, 5 und 2. Stand 20 zu 26.", [[4, 5, 2]]),
                           ("Sie sind dran. Stand: Sie 4, Computer 6.", []),
                           ("Ihr Würfel: noch keiner. Gesamtpunkte Mensch: 3, Computer: 5.", []),
                           ("Computer hat in dieser Runde 6 Punkte erspielt!", [[6]]), ("space", [])]:
            self.assertEqual(dice_told(text), told, text)
        for text, box in [("Kribbelnest dialog Computer hat in dieser Runde 6 Punkte erspielt!", True),
                          ("Kribbelnest frame 1 unfocused dialog.", True), ("Computer: 4, 5, 2.", False)]:
            self.assertEqual(is_box_speech(text), box, text)

    def message(self, text, queued, begun=None, ended=None, cancelled=None):
        m = Message(len(text), text, queued)
        m.begun, m.ended, m.cancelled = begun, ended, cancelled
        return m

    @staticmethod
    def turn_dice():
        """The player's 4 and 1, the computer's 3, 5 and 3; the board has the focus back at 20 s."""
        human = Die.turn("Sie", [(4, "M4"), (1, "M1")])
        computer = Die.turn("Computer", [(3, "C3"), (5, "C5"), (3, "C3-1")])
        for at, die in zip((10, 14, 14.2, 15.3, 16.4), human + computer):
            die.shown = at
        for die in human[1:] + computer:
            die.back = 20
        return human + computer

    def test_a_die_is_heard_to_its_end_in_its_own_news_in_time_or_in_a_summary(self):
        dice = self.turn_dice()
        cases = [
            # Every die in its own news, in time.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, 15.5),
              ("Computer: 3.", 14.3, 15.5, 16.2), ("5.", 15.4, 16.2, 16.7), ("3.", 16.5, 16.7, 17.1)], []),
            # The computer's later dice cut off by its box, told again after it.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, 15.5),
              ("Computer: 3.", 14.3, 15.5, 16.2), ("5.", 15.4, 16.2, None, 16.5), ("3.", 16.5, None, None, 16.5),
              ("Computer: 3, 5, 3.", 20.2, 20.5, 22)], []),
            # The 1 cut off by the box of a short turn, told again with the computer's dice.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, None, 14.6),
              ("Computer: 3.", 14.3, 14.6, None, 15.1), ("Eine 1: 4 weg. Computer: 3, 5, 3.", 20.2, 20.5, 23)], []),
            # At the end of the game: the news of the last dice began in time, and the box cut them.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, 15.5),
              ("Computer: 3.", 14.3, 15.5, 16.2), ("5.", 15.4, 16.2, None, 16.5), ("3.", 16.5, 16.7, None, 17)], []),
            # At the end of the game: the last die's news cut before it began, the result box's
            # name telling the turn's dice, heard to its end.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, 15.5),
              ("3.", 14.3, 15.5, 16.2), ("5.", 15.4, 16.2, 16.9), ("3.", 16.5, None, None, 17.4),
              ("Computer: 3, 5, 3. dialog Computer hat in dieser Runde 22 Punkte erspielt!", 17.4, 17.5, 22)], []),
            # A summary of the last two dice only leaves the first one unheard.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, 15.5),
              ("Computer: 5, 3.", 20.2, 20.5, 22)], ["Computer 3 (die 1"]),
            # Heard, but late: the 1 three and a half seconds after it came.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 17.7, 19),
              ("Computer: 3, 5, 3.", 20.2, 20.5, 22)], ["Sie 1 (die 2", "news began more than"]),
            # A summary that is cut off does not count, nor one that comes late.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, 15.5),
              ("Computer: 3, 5, 3.", 20.2, 20.5, None, 21), ("Computer: 3, 5, 3.", 21, 23.5, 25)],
             ["Computer 3 (die 1", "Computer 5 (die 2", "Computer 3 (die 3", "news began more than"]),
            # The first 3's late news is not the second 3's, which came after it was queued.
            ([("Sie: 4. Runde 4.", 10.2, 10.3, 12), ("Eine 1: 4 Punkte verloren.", 14.1, 14.2, 15.5),
              ("Computer: 3.", 14.3, 17.5, 18), ("5.", 15.4, 18, 18.6), ("3.", 16.5, 18.6, 19)],
             ["Computer 3 (die 1", "news began more than"]),
        ]
        for number, (said, expected) in enumerate(cases):
            # The fourth and fifth cases are the end of the game: no summary can follow.
            for die in dice[1:]:
                die.back = None if number in (3, 4) else 20
            messages = [self.message(*m) for m in said]
            faults = check_heard(dice, messages, [20], set(), 0)
            self.assertEqual(len(faults), len(expected), "\n".join(faults))
            for fault, start in zip(faults, expected):
                self.assertTrue(fault.startswith(start), fault)

    def test_a_read_after_a_box_lasts_at_most_about_four_seconds(self):
        name = "Sie sind am Zug. Ihr Würfel: 1. Würfel des Computers: 5. Punkte in dieser Runde: 0."
        messages = [self.message("Kribbelnest frame.", 20.1, 20.2, 21.8),
                    self.message(name, 20.2, 21.8, None, 29.8), self.message("Computer: 3, 5, 3.", 20.3, 29.8, 31)]
        faults, reads = check_reads([(20, name, 30)], messages, 0)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("read for 8.0 s", faults[0])
        self.assertEqual(reads, {id(messages[0]), id(messages[1])})
        messages[1] = self.message("Sie sind dran. Stand 20 zu 26.", 20.2, 21.8, 24.3)
        faults, _ = check_reads([(20, messages[1].text, 30)], messages, 0)
        self.assertEqual(faults, [])
        # A summary with the score may take a little longer for each die it tells.
        for lasted, faulty in ((6.2, False), (7.0, True)):
            summary = self.message("Computer: 3, 5, 3. Sie sind dran. Stand 20 zu 26.", 20.2, 21.8, 21.8 + lasted)
            faults, reads = check_reads([(20, summary.text, 30)], [summary], 0)
            self.assertEqual(bool(faults), faulty, faults)
            self.assertEqual(check_heard(self.turn_dice(), [summary], [20], reads, 0)[2:], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
