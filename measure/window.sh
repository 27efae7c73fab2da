#!/bin/sh
# Measures the waiting game window beside GNOME's GTK 3 dice game Tali idling in the same display
# over the same time: peak resident memory (VmHWM), processor time (per thread, from
# /proc/PID/task/*/schedstat) and wake-ups (context switches of every thread), under a private
# Xvfb, with a private D-Bus session bus for both (the accessibility bus starts on it). One start
# of Tali comes first and is not measured (see below at "warm_up").
#
#   measure/window.sh [PROGRAM] [SECONDS] [window|full|wayland]
#
# "window": the game on the bare X server (GDK_BACKEND=x11). "full": under openbox on a
# 1920 x 1080 screen, switched to full screen with F11 (the board at twice its size) before the
# measurement. "wayland": natively on a nested weston (weston --backend=x11-backend.so,
# GDK_BACKEND=wayland), where the boxes come up in the compositor too and are closed by Return
# until the board shows in weston's output; Tali runs there natively as well.
# PROGRAM defaults to build/kribbelnest (its introductory message boxes are closed with Return).
# Tali is /usr/games/tali, or the program in COMPARE_WITH; without it there is no comparison.
# Goals: 0 wake-ups a second, at most 0.1 % of one core, peak resident memory at most half of
# Tali's. Exit status 1 when a goal is missed.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/kribbelnest}
seconds=${2:-10}
mode=${3:-window}
[ -x "$program" ] || { echo "measure-window: no program at $program (build it first)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
KRIBBELNEST_GAME=$program PYTHONPATH="$here/tests/desktop" exec python3 - "$program" "$seconds" "$mode" <<'PY'
import contextlib, os, sys, time
from harness import GAME_SIZE, SessionBus, Weston, XServer, process_status, wait_until

program, seconds, mode = sys.argv[1], float(sys.argv[2]), sys.argv[3]
full, wayland = mode == "full", mode == "wayland"
compare = os.environ.get("COMPARE_WITH", "/usr/games/tali")
if not os.access(compare, os.X_OK):
    compare = None


def snapshot(pid):
    """Every thread's run time (ns) and context switches now, by thread id."""
    threads = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                ran = int(f.read().split()[0])
            switched = 0
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switched += int(line.split()[1])
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                name = f.read().strip()
        except OSError:
            continue  # ended meanwhile
        threads[task] = (ran, switched, name)
    return threads


def between(before, after):
    """Run time (ns) and switches of the threads between two snapshots; a thread that started
    meanwhile counts whole, one that ended is left out (and counted as ended). Every wake-up of
    a sleeping thread ends in one switch."""
    per_thread, ended = [], len(set(before) - set(after))
    for task, (ran, switched, name) in sorted(after.items()):
        ran0, switched0, _ = before.get(task, (0, 0, name))
        per_thread.append((task, name, ran - ran0, switched - switched0))
    return per_thread, ended


with contextlib.ExitStack() as stack:
    x = stack.enter_context(XServer(1920, 1080, window_manager="openbox") if full else XServer(window_manager=""))
    bus = stack.enter_context(SessionBus())
    compositor = stack.enter_context(Weston(x)) if wayland else None
    env = dict(DBUS_SESSION_BUS_ADDRESS=bus.address)
    env.update(compositor.env(GDK_BACKEND="wayland") if wayland else dict(GDK_BACKEND="x11"))
    if compare:
        # Not measured: one start of Tali first, as a desktop's earlier GTK programs have run.
        # The first GTK 3 program on an X server probes the server's OpenGL visuals (which loads
        # Mesa and LLVM, about 50 MB) and keeps the answer on the root window (GDK_VISUALS) for
        # all later ones; it also starts the accessibility bus.
        warm_up = x.start([compare], env=env)
        time.sleep(3.0)
        warm_up.stop()
    run = x.start([program], env=env)
    pid = run.process.pid

    if wayland:
        from test_game_wayland import find_board
        out = compositor.output
        x.focus(out)
        x.move(out, out.width // 2, 5)  # weston's own pointer, kept on its panel

        def board_shown():
            # Each introductory box has the keyboard once the compositor shows it; a Return
            # that comes before is lost and pressed again.
            if find_board(x.screenshot(out), 1):
                return True
            x.key("Return")
            time.sleep(0.5)
            return False

        wait_until(board_shown, 60, interval=0.2, what="the board in weston's output")
        window = None
    else:
        def game_window():
            # The game shows its introductory boxes before the window: close each one.
            for box in x.message_boxes():
                x.close_message_box(box)
            return x.find_window(size=GAME_SIZE)

        window = wait_until(game_window, 30, interval=0.2, what="the game window")
        x.focus(window)
    if full:
        time.sleep(0.5)
        x.key("F11")
        wait_until(lambda: x.geometry(window.id).size == (1920, 1080), 5, what="full screen")

    compare_run = x.start([compare], env=env) if compare else None
    time.sleep(3.0)  # Tali's window comes up and settles; the game has long been waiting
    before = snapshot(pid)
    compare_before = snapshot(compare_run.process.pid) if compare_run else None
    started = time.monotonic()
    time.sleep(seconds)
    after = snapshot(pid)
    compare_after = snapshot(compare_run.process.pid) if compare_run else None
    elapsed = time.monotonic() - started
    status = process_status(pid)
    hwm_kb = int(status["VmHWM"].split()[0])
    rss_kb = int(status["VmRSS"].split()[0])
    file_kb = int(status["RssFile"].split()[0])
    anon_kb = int(status["RssAnon"].split()[0])
    threads = status["Threads"]
    if compare_run:
        compare_status = process_status(compare_run.process.pid)
        compare_hwm_kb = int(compare_status["VmHWM"].split()[0])
        compare_file_kb = int(compare_status["RssFile"].split()[0])
        compare_anon_kb = int(compare_status["RssAnon"].split()[0])
        compare_run.stop()
    run.stop()

per_thread, _ = between(before, after)
used = sum(t[2] for t in per_thread) / 1e9
wakeups = sum(t[3] for t in per_thread) / elapsed
share = 100.0 * used / elapsed
where = {"full": "full screen 1920 x 1080 under openbox", "wayland": "window on weston, GDK_BACKEND=wayland"}
print("program:          %s (%s)" % (program, where.get(mode, "window on the bare X server, GDK_BACKEND=x11")))
print("machine load:     %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
print("peak resident:    %.1f MB (VmHWM %d kB; now %d kB: %d kB of files, %d kB anonymous; %s threads)"
      % (hwm_kb / 1024, hwm_kb, rss_kb, file_kb, anon_kb, threads))
print("idle processor:   %.2f %% of one core (%.3f s in %.1f s)" % (share, used, elapsed))
print("idle wake-ups:    %.1f a second (%s)" % (wakeups, ", ".join(
    "%s %s: %d switches" % ("game thread" if int(t[0]) == pid else "thread", t[1], t[3]) for t in per_thread)))
ok = share <= 0.1 and wakeups == 0
if compare_run:
    compare_threads, ended = between(compare_before, compare_after)
    compare_share = 100.0 * sum(t[2] for t in compare_threads) / 1e9 / elapsed
    compare_wakeups = sum(t[3] for t in compare_threads) / elapsed
    print("%s beside it over the same time: peak resident %.1f MB (now %d kB of files, %d kB anonymous), "
          "%.2f %% of one core, %.1f wake-ups a second%s"
          % (os.path.basename(compare), compare_hwm_kb / 1024, compare_file_kb, compare_anon_kb, compare_share,
             compare_wakeups,
             " (%d of its threads ended meanwhile, not counted)" % ended if ended else ""))
    memory_ok = hwm_kb * 2 <= compare_hwm_kb
    print("goals: 0 wake-ups a second %s; at most 0.1 %% %s; at most half of %s's peak memory (%.1f MB) %s"
          % ("met" if wakeups == 0 else "MISSED", "met" if share <= 0.1 else "MISSED",
             os.path.basename(compare), compare_hwm_kb / 2048, "met" if memory_ok else "MISSED"))
    ok = ok and memory_ok
else:
    print("goals: 0 wake-ups a second %s; at most 0.1 %% %s; no %s to compare the memory with"
          % ("met" if wakeups == 0 else "MISSED", "met" if share <= 0.1 else "MISSED", compare))
sys.exit(0 if ok else 1)
PY
