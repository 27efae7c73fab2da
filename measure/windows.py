#!/usr/bin/env python3
"""The Windows figures of the README, measured under Wine on a private Xvfb with openbox:
sizes of the .exe, the zip file and the installer; time from start to the first box, with
Wine's session already running and with a fresh one; and the game process's wake-ups a second
while it waits on the board with the pointer outside its window.

Usage: measure/windows.py BUILD SECONDS   (BUILD holds package/ of make package-windows)
Needs WINEPREFIX (a prefix of its own) and the Wine settings of `make test-windows`."""

import glob
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wine"))

from harness import GAME_SIZE, XServer  # noqa: E402

import wine  # noqa: E402


def switches(pid):
    """Voluntary and involuntary context switches of all the process's threads."""
    total = 0
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def game_pid(run, x):
    """The game's process: the one started for the run (the loader becomes the game), else the
    game in this prefix on this display; never another game running on the machine."""
    found = [pid for pid, _ in wine.own_processes(r"(?i)kribbelnest\.exe", display=x.display)]
    if run.process.pid in found:
        return run.process.pid
    if not found:
        raise SystemExit("no game process in %s" % os.environ["WINEPREFIX"])
    return found[-1]


def first_box_seconds(x, exe):
    started = time.monotonic()
    run = x.start([wine.loader(), exe])
    x.wait_message_box(timeout=60)
    seconds = time.monotonic() - started
    return run, seconds


def main():
    build, seconds = sys.argv[1], float(sys.argv[2])
    package = glob.glob(os.path.join(build, "package", "*-windows-x64"))[0]
    exe = os.path.abspath(os.path.join(package, "kribbelnest.exe"))  # as shipped: stripped
    print("kribbelnest.exe: %d bytes" % os.path.getsize(exe))
    for path in sorted(glob.glob(os.path.join(build, "package", "*.zip")) +
                       glob.glob(os.path.join(build, "package", "*-setup.exe"))):
        print("%s: %d bytes" % (os.path.basename(path), os.path.getsize(path)))

    wine.end_session()
    with XServer(window_manager="openbox") as x:
        run, cold = first_box_seconds(x, exe)
        print("start to the first box, fresh Wine session: %.2f s" % cold)
        run.stop()
        warm = []
        for _ in range(3):
            run, s = first_box_seconds(x, exe)
            warm.append(s)
            run.stop()
        print("start to the first box, Wine session running: %.2f s (best of 3, worst %.2f s)"
              % (min(warm), max(warm)))

        run = x.start([wine.loader(), exe])
        box = x.wait_message_box(timeout=30)
        pid = game_pid(run, x)
        x.move_screen(0, 0)
        time.sleep(1)
        before = switches(pid)
        time.sleep(seconds)
        print("wake-ups a second while a box waits: %.1f" % ((switches(pid) - before) / seconds))
        for _ in range(3):
            x.close_message_box(box)
            box = (x.message_boxes() or [None])[0] or (x.wait_message_box(timeout=10) if _ < 2 else None)
        window = x.wait_window(title="Kribbelnest", size=GAME_SIZE)
        x.move_screen(window.x + window.width + 50, window.y + 10)
        time.sleep(1)
        before = switches(pid)
        time.sleep(seconds)
        print("wake-ups a second on the board, pointer outside the window: %.1f"
              % ((switches(pid) - before) / seconds))
        x.move_screen(window.x + 300, window.y + 300)
        time.sleep(1)
        before = switches(pid)
        time.sleep(seconds)
        print("wake-ups a second on the board, pointer still inside the window: %.1f"
              % ((switches(pid) - before) / seconds))
        run.stop()
    wine.end_session()


if __name__ == "__main__":
    main()
