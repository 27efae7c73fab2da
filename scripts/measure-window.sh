#!/bin/sh
# Measures the running game window: peak resident memory (VmHWM), the processor time of the
# idle window over 10 seconds (utime + stime) and its wake-ups (context switches of all its
# threads), under a private Xvfb.
#
#   scripts/measure-window.sh [PROGRAM] [SECONDS] [full|wayland]
#
# With "full" the game runs under openbox on a 1920 x 1080 screen and is switched to full
# screen (the board at twice its size) before the measurement. With "wayland" it runs natively
# on a nested weston (SDL_VIDEODRIVER=wayland); its introductory boxes still come up on X.
# PROGRAM defaults to build/kribbelnest (its introductory message boxes are closed with
# Return); build-win/tests/window/window_probe measures the backend alone. Goals: at most
# 24 MB resident, at most 0.1 % of one core and 5 wake-ups a second while idle. Exit status 1
# when a goal is missed.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/kribbelnest}
seconds=${2:-10}
mode=${3:-window}
[ -x "$program" ] || { echo "measure-window: no program at $program (build it first)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
PYTHONPATH="$here/tests/window" exec python3 - "$program" "$seconds" "$mode" <<'PY'
import contextlib, os, sys, time
from harness import GAME_SIZE, Weston, XServer, process_status, wait_until

program, seconds, mode = sys.argv[1], float(sys.argv[2]), sys.argv[3]
full, wayland = mode == "full", mode == "wayland"
ticks = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def switches(pid):
    # Every wake-up of a sleeping thread ends in one context switch.
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


with contextlib.ExitStack() as stack:
    x = stack.enter_context(XServer(1920, 1080, window_manager="openbox") if full else XServer(window_manager=""))
    compositor = stack.enter_context(Weston(x)) if wayland else None
    run = x.start([program], env=compositor.env(SDL_VIDEODRIVER="wayland") if wayland else None)
    pid = run.process.pid

    def game_window():
        # The game shows its introductory boxes before the window: close each one. On Wayland
        # the window is inside weston's output, where X sees none: its board is waited for.
        boxes = x.message_boxes()
        for box in boxes:
            x.close_message_box(box)
        if wayland:
            return None if boxes or len(os.listdir("/proc/%d/task" % pid)) < 2 else True
        return x.find_window(size=GAME_SIZE)

    window = wait_until(game_window, 30, interval=0.2, what="the game window")
    if not wayland:
        x.focus(window)
    if full:
        time.sleep(0.5)
        x.key("alt+Return")
        wait_until(lambda: x.geometry(window.id).size == (1920, 1080), 5, what="full screen")
    time.sleep(1.0)
    before, woken, started = cpu_seconds(pid), switches(pid), time.monotonic()
    time.sleep(seconds)
    used, elapsed = cpu_seconds(pid) - before, time.monotonic() - started
    wakeups = (switches(pid) - woken) / elapsed
    status = process_status(pid)
    hwm_kb = int(status["VmHWM"].split()[0])
    rss_kb = int(status["VmRSS"].split()[0])
    threads = status["Threads"]
    run.stop()

share = 100.0 * used / elapsed
print("program:          %s (%s)" % (program, {"full": "full screen 1920 x 1080", "wayland": "window on weston"}.get(mode, "window")))
print("peak resident:    %.1f MB (VmHWM %d kB; now %d kB, %s threads)" % (hwm_kb / 1024, hwm_kb, rss_kb, threads))
print("idle processor:   %.2f %% of one core (%.2f s in %.1f s)" % (share, used, elapsed))
print("idle wake-ups:     %.1f a second" % wakeups)
ok = hwm_kb <= 24 * 1024 and share <= 0.1 and wakeups <= 5
print("goals (<= 24 MB, <= 0.1 %%, <= 5 wake-ups a second): %s" % ("met" if ok else "MISSED"))
sys.exit(0 if ok else 1)
PY
