"""Running kribbelnest.exe under Wine for the window tests: the loader, one Wine session per
test (a session keeps the X display it started with), and the game started past its three
introductory boxes.

Environment from CTest: KRIBBELNEST_WINE (the wine64 loader), WINEPREFIX and the Wine settings,
KRIBBELNEST_GAME (kribbelnest.exe, its pictures beside it)."""

import contextlib
import os
import re
import subprocess

from game_support import HUMAN_DIE, close_boxes, die_face
from harness import GAME_SIZE, HarnessError, XServer, game_path


def loader():
    return os.environ.get("KRIBBELNEST_WINE") or "wine64"


def end_session():
    """Ends the prefix's Wine session (its server and services), if one runs."""
    subprocess.run(["wineserver", "-k"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)
    subprocess.run(["wineserver", "-w"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def own_processes(pattern, display=None):
    """The processes of this prefix's Wine session whose command line matches the regular
    expression (and that run on the display, when given), as (pid, command line): they are
    found by the WINEPREFIX they were started with, so that a game running beside the test,
    natively or under Wine in another prefix, is never taken for the test's own."""
    prefix = os.path.realpath(os.environ["WINEPREFIX"])
    regex = re.compile(pattern)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
            if not regex.search(command):
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = dict(item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item)
        except OSError:
            continue  # gone meanwhile, or not ours to read
        started_in = environment.get(b"WINEPREFIX")
        if not started_in or os.path.realpath(started_in.decode("utf-8", "replace")) != prefix:
            continue
        if display is not None and environment.get(b"DISPLAY", b"").decode("utf-8", "replace") != display:
            continue
        found.append((int(entry), command))
    return found


@contextlib.contextmanager
def wine_server(**kwargs):
    """A private X server with a Wine session of its own, ended with it."""
    end_session()
    with XServer(**kwargs) as x:
        try:
            yield x
        finally:
            end_session()


def start(x, files=None, arguments=()):
    """Starts kribbelnest.exe in a fresh folder (files: {name: bytes} put there)."""
    return x.start([loader(), game_path(), *arguments], files=files)


def start_game(x, files=None):
    """Starts the game, checks that each introductory box comes before the game window and
    closes the three boxes; returns the run, the focused game window and the three boxes."""
    run = start(x, files)
    boxes = []
    for number in range(3):
        # Wine's first start in a session brings its services up first.
        box = x.wait_message_box(timeout=60 if number == 0 else 30)
        if x.find_window(size=GAME_SIZE) is not None:
            raise HarnessError("the game window is open while introductory box %d is" % (number + 1))
        boxes.append(box)
        x.close_message_box(box)
    window = x.wait_window(title="Kribbelnest", size=GAME_SIZE, timeout=30)
    x.focus(window)
    return run, window, boxes


def transient_for(x, wid):
    """The window that the window with the id is transient for (its owner), or None."""
    out = x.tool("xprop", "-id", str(wid), "WM_TRANSIENT_FOR", check=False).decode()
    if "window id #" not in out:
        return None
    return int(out.split("window id #")[1].split()[0], 16)



def settle_roll(x, run, window):
    """After a roll of the human's: a 1 hands the dice to the computer, whose turn ends with
    its box a few seconds later; that box, and any other open one, is closed."""
    if x.message_boxes() or die_face(x.screenshot(window), HUMAN_DIE) == "M1":
        x.close_message_box(x.wait_message_box(timeout=60))
    close_boxes(x, run, window)
    x.focus(window)
