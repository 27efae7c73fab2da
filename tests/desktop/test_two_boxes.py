"""Two boxes in a row, many times: with a target of 1 point ("0,1,10") whoever banks first wins,
so a bank's result box is followed at once by the end box. Each game is one start of the game:
the three introductory boxes; then the human either banks the first die that is no 1 with S,
or (every third game) rolls until a 1, and the computer plays and banks: the winner's result box
and at once the end box. Each key waits until the game waits for input, as a player waits for
the die to land. Every box must come up (mapped; under a window
manager with the keyboard, which it must get by itself) and close on Return, and the game must
end with status 0. A box that never comes up fails the test at once with what the X server
knows of the game's windows (an unmapped box, its WM_STATE). Run bare, under openbox and under
xfwm4; test_two_boxes_on_sway.py plays the same games on sway."""

import re
import time

from game_support import start_second_where
from harness import GAME_SIZE, HarnessError, XServer, game_path, run_script, wait_until, window_manager_wanted

TARGET_ONE = {"Kribbelnest.ini": b"0,1,10"}
# Games per desktop.
GAMES = {None: 6, "openbox": 18, "xfwm4": 15}
# An introductory box comes within this long; after the introduction a box, or the game window
# waiting for a key, comes within PROGRESS_TIMEOUT (the computer's turn takes a second a die).
BOX_TIMEOUT = 15
PROGRESS_TIMEOUT = 40


def script(dice, strategy, most_turns=3, most_rolls=6, most_computer_dice=3):
    """What the game's dice make of a game in which the human, on each turn, banks the first die
    that is no 1 ("bank": W, S; the human wins), rolls until a 1 and never banks ("roll": W...;
    the computer wins), or banks nothing at once ("pass": S; the computer wins): a list of steps
    (keys to press on the game window, the boxes that follow, the computer's dice before them,
    each a second), ending in the winner's result box and the end box; None when the game takes
    longer than the limits."""
    steps = []
    for _ in range(most_turns):
        keys = []
        if strategy == "pass":
            steps.append((["s"], ["the bank's result box (0 points)"], 0))
        else:
            while len(keys) < most_rolls:
                keys.append("w")
                die, _ = dice.human_roll()
                if die == 1:
                    break
                if strategy == "bank":
                    return steps + [(keys + ["s"], ["the bank's result box", "the end box (the human won)"], 0)]
            else:
                return None
        shown = dice.computer_turn()
        if shown > most_computer_dice:
            return None
        if shown:
            return steps + [(keys, ["the computer's result box", "the end box (the computer won)"], shown)]
        steps.append((keys, ["the computer's result box (0 points)"], 0))
    return None


class Desktop:
    """What a game needs of a desktop: its boxes and game window, whether one has the keyboard,
    keys, and what to say when something never comes."""

    # How the human plays, game after game (see script).
    strategies = ("bank", "bank", "roll")

    def start(self, files):
        raise NotImplementedError

    def open_box(self):
        """The box on the screen with the keyboard, or None."""
        raise NotImplementedError

    def box_gone(self, box):
        raise NotImplementedError

    def game_ready(self):
        """The game window with the keyboard, or None."""
        raise NotImplementedError

    def key(self, name):
        raise NotImplementedError

    def report(self):
        """What the desktop knows of the game's windows, for a failure."""
        return ""


class X11Desktop(Desktop):
    """An X server, bare or with a window manager. Without one nothing moves the focus: the test
    gives it to each box and to the game window, as a player's click would."""

    def __init__(self, x, env=None, user=None, command=None):
        self.x, self.env, self.user = x, env, user
        self.command = command or game_path()
        self.run = None

    def start(self, files):
        self.run = self.x.start([self.command], files=files, env=self.env, user=self.user)
        return self.run

    def focused(self):
        out = self.x.tool("xdotool", "getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def with_keyboard(self, window):
        if window is None:
            return None
        if self.x.window_manager:
            return window if self.focused() == window.id else None
        self.x.tool("xdotool", "windowfocus", "--sync", str(window.id), check=False)
        return window

    def open_box(self):
        boxes = self.x.message_boxes()
        return self.with_keyboard(boxes[0] if boxes else None)

    def box_gone(self, box):
        return not self.x.viewable(box.id)

    def game_ready(self):
        if self.x.message_boxes():
            return None
        return self.with_keyboard(self.x.find_window(title="Kribbelnest", size=GAME_SIZE))

    def key(self, name):
        self.x.key(name)

    def report(self):
        """Every window of the game's title, mapped or not, with its map state, its WM_STATE and
        who has the focus."""
        lines = []
        for window in self.x.windows(viewable_only=False):
            if window.title != "Kribbelnest":
                continue
            info = self.x.tool("xwininfo", "-id", hex(window.id), check=False).decode(errors="replace")
            state = re.search(r"Map State: (\w+)", info)
            wm_state = self.x.tool("xprop", "-id", hex(window.id), "WM_STATE", check=False).decode(errors="replace")
            lines.append("%r %s, %s" % (window, state.group(1) if state else "?",
                                        " ".join(wm_state.split()) or "no WM_STATE"))
        focus = self.focused()
        lines.append("focus on %s" % (hex(focus) if focus else "?"))
        return "; ".join(lines)


def waiting_for_input(run):
    """Whether the game thread (the process's first thread) sleeps waiting for input, not in the
    pause after a die: as a player who presses a key once the die has landed."""
    def waiting():
        try:
            with open("/proc/%d/wchan" % run.process.pid) as f:
                return "futex" in f.read()
        except OSError:
            return False
    return lambda: waiting() and (time.sleep(0.05) or waiting())


def play(desktop, number, what):
    """Plays game `number` (from 0) to its end; returns who won. The game is started at a second
    whose dice make it short, but what it asks for is read from the screen: whenever a box is up
    it is closed with Return, and whenever the game window has the keyboard and the game waits
    for input the human's next key is pressed, until the game ends (a start slowed past its
    second only changes the dice)."""
    strategy = desktop.strategies[number % len(desktop.strategies)]
    dice = start_second_where(lambda d: script(d, strategy) is not None)
    if dice is None:
        raise HarnessError("no second came whose dice make a short game of the human's way %r" % strategy)
    pattern = {"bank": ["w", "s"], "roll": ["w"], "pass": ["s"]}[strategy]
    run = desktop.start(TARGET_ONE)
    idle = waiting_for_input(run)
    done = []  # what happened: keys and closed boxes

    def failure(error):
        return HarnessError("%s, game %d (%s): %s; after %s; game %s; windows: %s; stderr %r"
                            % (what, number + 1, strategy, error, " ".join(done) or "nothing",
                               "running" if run.running() else "ended with %r" % run.process.poll(),
                               desktop.report(), run.stderr[-1000:]))

    def close(box, name):
        desktop.key("Return")
        wait_until(lambda: desktop.box_gone(box), 10, what="Return to close %s" % name)
        done.append("Return")

    try:
        for number_of_box in range(3):
            name = "introductory box %d" % (number_of_box + 1)
            close(wait_until(desktop.open_box, BOX_TIMEOUT, what="%s on the screen with the keyboard" % name), name)
        boxes = presses = 0
        last = time.monotonic()
        while run.running():
            box = desktop.open_box()
            if box is not None:
                close(box, "box %d after the introduction" % (boxes + 1))
                boxes += 1
                last = time.monotonic()
            elif desktop.game_ready() and idle():
                key = pattern[presses % len(pattern)]
                desktop.key(key)
                done.append(key)
                presses += 1
                # Taken in: the die's pause begins, or a box comes, or the game ends.
                deadline = time.monotonic() + 2
                while time.monotonic() < deadline and run.running() and idle() and not desktop.open_box():
                    pass
                last = time.monotonic()
            elif time.monotonic() - last > PROGRESS_TIMEOUT:
                raise HarnessError("for %d s neither a box with the keyboard nor the game window waiting for a key"
                                   % PROGRESS_TIMEOUT)
            else:
                time.sleep(0.05)
        status = run.wait_exit(10)
        if status != 0:
            raise HarnessError("the game ended with status %r" % status)
        if boxes < 2:
            raise HarnessError("the game ended after %d boxes" % boxes)
    except HarnessError as error:
        raise failure(error)
    finally:
        run.stop()
    return "human" if strategy == "bank" else "computer"


def play_many(desktop, games, what):
    started = time.monotonic()
    won = {"human": 0, "computer": 0}
    for number in range(games):
        won[play(desktop, number, what)] += 1
    print("ok: %s: %d games, every box mapped and closed by Return (%d in which the human banked, %d in which "
          "the computer did; %.0f s)" % (what, games, won["human"], won["computer"], time.monotonic() - started))


def main():
    manager = window_manager_wanted()
    with XServer() as x:
        play_many(X11Desktop(x), GAMES.get(manager, 6), manager or "the bare X server")


if __name__ == "__main__":
    run_script(main)
