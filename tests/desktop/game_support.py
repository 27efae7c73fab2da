"""Helpers for the window tests of the real game: starting it past the three introductory
boxes, the picture files beside it, and what the board's parts look like on the screen.
"""

import functools
import math
import os
import re
import shutil
import struct
import time

from harness import GAME_SIZE, HarnessError, XServerTestCase, game_path, hold_next_game_until, wait_until

WHITE = (255, 255, 255)
GREY = (85, 85, 85)
BLACK = (0, 0, 0)
MAGENTA = (255, 0, 255)
BANDS = [(255, 255, 255)] * 2 + [(85, 255, 255)] * 3 + [(0, 170, 170)] * 3

ROLL_POINT = (50, 30)      # inside the roll area x 13-100, y 4-72
BANK_POINT = (180, 25)     # inside the bank area x 126-231, y 6-47
HUMAN_DIE = (423, 196)
COMPUTER_DIE = (423, 240)
DIE_SIZE = 34
TURN_PANEL = (266, 2, 525, 21)
SCORE_PANEL = (322, 395, 525, 429)

DIE_PICTURES = ["M1", "M2", "M2-1", "M3", "M3-1", "M4", "M5", "M6", "M6-1",
                "C1", "C2", "C2-1", "C3", "C3-1", "C4", "C5", "C6", "C6-1"]


class Bitmap:
    """An uncompressed 24-bit BMP file, as the picture tool writes them."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] != b"BM":
            raise HarnessError("%s is not a BMP file" % path)
        offset = struct.unpack_from("<I", data, 10)[0]
        _, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
        if bits != 24:
            raise HarnessError("%s has %d bits per pixel" % (path, bits))
        self.width, self.height = width, abs(height)
        self._top_down = height < 0
        self._row = (width * 3 + 3) & ~3
        self._offset, self._data = offset, data

    def pixel(self, x, y):
        row = y if self._top_down else self.height - 1 - y
        i = self._offset + row * self._row + x * 3
        return (self._data[i + 2], self._data[i + 1], self._data[i])


def picture_directory():
    return os.path.dirname(game_path())


def picture(name):
    return Bitmap(os.path.join(picture_directory(), name + ".wurfl"))


def game_copy_without(directory, *missing):
    """Copies the game and its pictures into directory, leaving out the named pictures;
    returns the copy's path."""
    source = picture_directory()
    for name in os.listdir(source):
        if name.endswith(".wurfl") and name[:-len(".wurfl")] not in missing:
            shutil.copy(os.path.join(source, name), directory)
    copy = os.path.join(directory, os.path.basename(game_path()))
    shutil.copy(game_path(), copy)
    return copy


def start_game(x, files=None, command=None, env=None, scale=1):
    """Starts the game, checks that each introductory box comes before the game window,
    closes the three boxes and returns the run and the focused game window (at a desktop scale
    of 2 the window is twice the board's size)."""
    size = (GAME_SIZE[0] * scale, GAME_SIZE[1] * scale)
    run = x.start([command or game_path()], files=files, env=env)
    for number in range(3):
        # The program's start on a busy machine takes its time: the first box is given longer.
        box = x.wait_message_box(timeout=10 if number else 30)
        if x.find_window(size=size) is not None:
            raise HarnessError("the game window is open while introductory box %d is" % (number + 1))
        x.close_message_box(box)
    window = x.wait_window(title="Kribbelnest", size=size)
    x.focus(window)
    return run, window


class Scaled:
    """A screenshot of the board drawn at a whole-number scale, read as the board's own pixels:
    pixel(x, y) is the scale x scale block of the board's pixel (x, y) at (left, top), which
    must be of one colour."""

    def __init__(self, shot, scale, left=0, top=0):
        self.shot, self.scale, self.left, self.top = shot, scale, left, top

    def pixel(self, x, y):
        x0, y0 = self.left + x * self.scale, self.top + y * self.scale
        colour = self.shot.pixel(x0, y0)
        for dy in range(self.scale):
            for dx in range(self.scale):
                if self.shot.pixel(x0 + dx, y0 + dy) != colour:
                    raise HarnessError("the block of board pixel (%d, %d) is not of one colour" % (x, y))
        return colour


def area(shot, left, top, width, height):
    return [shot.pixel(left + dx, top + dy) for dy in range(height) for dx in range(width)]


def die_face(shot, place, side="M"):
    """The picture name shown at the die place ("M4", "C6-1"), "mask" for a magenta square,
    or None when neither."""
    shown = area(shot, place[0], place[1], DIE_SIZE, DIE_SIZE)
    if all(p == MAGENTA for p in shown):
        return "mask"
    for name in DIE_PICTURES:
        if name[0] != side:
            continue
        bmp = picture(name)
        if shown == [bmp.pixel(dx, dy) for dy in range(DIE_SIZE) for dx in range(DIE_SIZE)]:
            return name
    return None


def cell_has(shot, row, column, colour):
    """Whether the 8 x 8 text cell (1-based row and column) holds a pixel of the colour."""
    return colour in area(shot, (column - 1) * 8, (row - 1) * 8, 8, 8)


@functools.lru_cache(maxsize=None)
def _font():
    """The game's 8 x 8 font from its source: 256 glyphs of 8 rows, bit 0 the leftmost pixel."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "font.cpp")
    with open(path) as f:
        rows = re.findall(r"\{((?:0x[0-9A-Fa-f]{2},\s*){7}0x[0-9A-Fa-f]{2})\}", f.read())
    if len(rows) != 256:
        raise HarnessError("the font table has %d glyphs" % len(rows))
    return [[int(v, 16) for v in row.split(",")] for row in rows]


def find_text(image, text, left=0, top=0, right=None, bottom=None):
    """Where the text, in the game's font at its own size (plain, or bold as the picture tool
    draws it, every stroke one pixel wider), stands in the image in one colour: its top-left
    corner, or None. Image is anything with pixel(x, y); the search covers left..right-1 and
    top..bottom-1."""
    font = _font()
    right = GAME_SIZE[0] if right is None else right
    bottom = GAME_SIZE[1] if bottom is None else bottom
    for bold in (False, True):
        width = len(text) * 8 + (1 if bold else 0)
        ink = set()
        for i, ch in enumerate(text.encode("cp437")):
            for y, bits in enumerate(font[ch]):
                row = bits | (bits << 1) if bold else bits
                ink.update((i * 8 + b, y) for b in range(9) if row >> b & 1)
        paper = [(dx, dy) for dy in range(8) for dx in range(width) if (dx, dy) not in ink]
        ink = sorted(ink, key=lambda p: (p[1], p[0]))
        for y in range(top, bottom - 7):
            for x in range(left, right - width + 1):
                colour = image.pixel(x + ink[0][0], y + ink[0][1])
                # One paper pixel first: an even area (a board not drawn yet) is passed at once.
                if image.pixel(x + paper[0][0], y + paper[0][1]) == colour:
                    continue
                if all(image.pixel(x + dx, y + dy) == colour for dx, dy in ink) and \
                        not any(image.pixel(x + dx, y + dy) == colour for dx, dy in paper):
                    return (x, y)
    return None


_jitter = [0]


def click(x, window, point, hold=0.1):
    """Clicks near the point: successive clicks alternate by one pixel, since xdotool's
    synchronous move waits for a motion that a move to the pointer's own place never makes."""
    _jitter[0] ^= 1
    x.click(window, point[0] + _jitter[0], point[1], hold=hold)
    # A message box comes up with its OK button under the pointer. Once the game has seen the
    # button released, the pointer leaves the game window, so that a later click meant for the
    # board cannot close a box that has just come up there unseen.
    time.sleep(0.05)
    x.move_screen(0, 0)


def close_boxes(x, run, window, settle=0.3):
    """Closes every message box that is open now or comes up within settle seconds, giving
    the focus back to the game window while the game runs; returns how many were closed."""
    closed = 0
    deadline = time.monotonic() + settle
    while time.monotonic() < deadline and run.running():
        boxes = x.message_boxes()
        if boxes:
            x.close_message_box(boxes[0])
            closed += 1
            deadline = time.monotonic() + settle
            time.sleep(0.05)
            # A window manager gives the focus back by itself (and keeps it on a box that
            # follows); the bare server needs it given.
            if run.running() and x.viewable(window.id) and not x.window_manager:
                x.focus(window)
        else:
            time.sleep(0.05)
    return closed


def rolls_differ(dice, count, last):
    """Whether the next rolls bring no 1 and each shows another picture than the one before
    (last: the picture shown now)."""
    for _ in range(count):
        die, picture = dice.human_roll()
        if die == 1 or picture == last:
            return False
        last = picture
    return True


class Dice:
    """The game's dice for one seed: its generator (state * 1664525 + 1013904223 mod 2^32,
    seeded with the whole seconds of the monotonic clock at start-up) and the order in which
    the game draws from it: a die, and for a shown 2, 3 or 6 the picture's variant; in each pass
    of the computer's turn a die and a stop limit (computer mode 0)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def draw(self, n):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return 1 + (n * self.state >> 32)

    def show(self, side, die):
        """The picture the game shows for a die, drawing its variant."""
        if die in (2, 3, 6):
            return "%s%d%s" % (side, die, "-1" if self.draw(2) == 2 else "")
        return "%s%d" % (side, die)

    def human_roll(self):
        """The human's next roll: (die, picture)."""
        die = self.draw(6)
        return die, self.show("M", die)

    def computer_turn(self):
        """Plays the computer's turn; returns how many dice it showed (each followed by a
        one-second pause)."""
        passes = 0
        while True:
            passes += 1
            die, limit = self.draw(6), self.draw(20)
            if passes >= limit or die == 1:
                return passes - 1
            self.show("C", die)


def opening_roll(x, run, window, dice, point=None, timeout=3, scale=1):
    """Clicks the roll area once (point: where, in window pixels), waits for the die the game's
    dice give, and after a 1 waits out the computer's turn and closes its result box. Returns
    the die. The first die of a seed changes only every few minutes of seconds (the generator's
    first step is nearly linear in the seed), the draws after it from second to second: a test
    that needs particular dice asks for them after this opening roll. At a desktop scale the
    board is read from its scaled pixels."""
    die, picture = dice.human_roll()
    board = (lambda: x.screenshot(window)) if scale == 1 else (lambda: Scaled(x.screenshot(window), scale))
    shown = die_face(board(), HUMAN_DIE)
    click(x, window, point or ROLL_POINT)
    if die != 1:
        wait_until(lambda: die_face(board(), HUMAN_DIE) == picture, timeout, interval=0.02,
                   what="the opening roll's die %s (was %s)" % (picture, shown))
        return die
    box = x.wait_message_box(timeout=5 + 1.5 * dice.computer_turn())
    x.close_message_box(box, then_focus=None if x.window_manager else window)
    wait_until(lambda: not x.message_boxes(), 5, what="the computer's box to close")
    return die


def start_second_where(suits, most=60):
    """Chooses the next second whose seed suits(Dice(seed)) and returns a fresh Dice for it, or
    None when none of the next `most` seconds suits. The next game started is held, once
    loaded, until just after that second begins (the game reads the clock for its dice as it
    starts, and on a busy machine loading it may take most of a second); this returns half a
    second before, for the test to start it. Without the library that holds the game it returns
    just after the second begins, for a game started at once."""
    now = time.clock_gettime(time.CLOCK_MONOTONIC)
    second = math.ceil(now + 0.5)
    for candidate in range(second, second + most):
        if suits(Dice(candidate)):
            moment = candidate + 0.02
            if hold_next_game_until(moment):
                moment -= 0.5
            time.sleep(max(0.0, moment - time.clock_gettime(time.CLOCK_MONOTONIC)))
            return Dice(candidate)
    return None


def turn_panel(shot):
    x1, y1, x2, y2 = TURN_PANEL
    return area(shot, x1, y1, x2 - x1 + 1, y2 - y1 + 1)


class GameTestCase(XServerTestCase):
    """Games on a shared private X server, started at a second whose dice suit the test."""

    # A target and a bank limit no one reaches in these games.
    ENDLESS = {"Kribbelnest.ini": b"0,1000,1000"}

    def start(self, suits=None):
        """Starts a game; with suits, at a second whose dice after the opening roll suit the
        test (suits(dice, picture shown, turn sum)), and makes that roll. Returns the run, the
        window and the game's dice."""
        def suits_after_opening(dice):
            die, picture = dice.human_roll()
            if die == 1:
                dice.computer_turn()
            return suits(dice, picture, die if die != 1 else 0)

        dice = start_second_where(suits_after_opening) if suits else None
        if suits and dice is None:
            self.skipTest("no second with suitable dice came up")
        run, window = start_game(self.x, files=self.ENDLESS)
        self.addCleanup(run.stop)
        if self.x.window_manager:
            self.assertTrue(self.x.managed(), "no window manager runs")
        if suits:
            opening_roll(self.x, run, window, dice)
        return run, window, dice

    def roll_and_check(self, window, dice, act, what):
        """Acts once (a click or a key on the roll area) and checks that it rolled exactly once:
        the die shows the next picture of the game's dice (which the test's dice make differ
        from the one shown before) and the turn panel changes (the turn sum grows)."""
        before = turn_panel(self.x.screenshot(window))
        act()
        die, picture = dice.human_roll()

        def rolled(shot):
            self.assertEqual(die_face(shot, HUMAN_DIE), picture, "the die after %s" % what)
            self.assertTrue(turn_panel(shot) != before, "the turn panel did not change after %s" % what)

        self.x.wait_screen(window, rolled, timeout=3)
        return die
