#!/usr/bin/env bash
# Measures the game on a private Xvfb: processor use while it waits for a click, peak resident
# memory, the delay from the last introductory box to the whole board on the screen, and from a
# click in the roll area to the new die on the screen.
#
# Usage: scripts/measure-game.sh [BUILD_DIRECTORY [RUNS]]   (defaults: build-game, 10)
# Needs Xvfb, xdotool, g++ and the X11 client library (libX11, libXtst).
#
# How each figure is taken:
#  - board and click delays: scripts/measure-game-probe.cpp drives the game with XTest and reads
#    the window back from the X server with XGetImage in a tight loop. A delay runs from the
#    moment the server has taken in the input event (XSync returned) to the first read that shows
#    the new pixels: for the board, the first read from which the whole 530 x 450 window no longer
#    changes; for the click, the first read in which the 34 x 34 die area at (423, 196) differs.
#    One sample of each per run; every run is a fresh game in an empty directory.
#  - processor use and wake-ups: in the first run, after the roll, the CPU time of all the game's
#    threads (/proc/PID/task/*/schedstat, nanoseconds) and their context switches (voluntary and
#    not, /proc/PID/task/*/status) over 10 s of waiting. Every wake-up of a sleeping thread ends in
#    one switch, so the switches per second are the wake-ups per second.
#  - the same figures, over the same 10 s, for a GTK 3 program idling in the same Xvfb: Debian's
#    dice game Tali (/usr/games/tali), or the program in COMPARE_WITH; skipped when it is missing.
#  - peak memory: VmHWM of the game in the first run, read while its first bank's message box is
#    open (after the introduction, the board, a roll and the message box library have all run).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-game}" && pwd)
runs=${2:-10}
game=$build/kribbelnest
[[ -x $game ]] || { echo "measure-game: no game at $game; build it first" >&2; exit 1; }
for tool in Xvfb xdotool g++; do
    command -v "$tool" >/dev/null || { echo "measure-game: $tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $compare_pid ]] && kill "$compare_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

g++ -O2 -std=c++20 "$root/scripts/measure-game-probe.cpp" -o "$scratch/probe" -lX11 -l:libXtst.so.6

# A wide screen: the game's window and boxes come up in its middle, Tali's window at its left
# edge, so that neither covers the other.
Xvfb -displayfd 3 -screen 0 2560x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$scratch/display")

# Context switches of every thread of a process so far.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {n += $2} END {print n + 0}'
}

# Peak resident memory of a process.
peak_memory() { awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' /proc/"$1"/status; }

# The GTK 3 program to compare with, idling beside the game from the start.
compare=${COMPARE_WITH:-/usr/games/tali}
compare_pid=""
if [[ -x $compare ]]; then
    (cd "$scratch" && exec "$compare") >"$scratch/compare.log" 2>&1 &
    compare_pid=$!
fi

# Sum of the run time of every thread of a process, in nanoseconds.
cpu_ns() {
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t"))); done
    echo "$total"
}

# Open message boxes: mapped FLTK windows with the caption "Kribbelnest".
open_boxes() {
    local id
    for id in $(xwininfo -root -tree | awk '/"Kribbelnest": \("FLTK" "FLTK"\)/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && echo "$id"
    done
}

# Waits until the game thread waits in its main loop: no message box open and the thread
# neither in a box's event loop (poll) nor in a dice pause (nanosleep) for half a second.
# Boxes that come up (the computer's result after a rolled 1) are closed with Return.
wait_in_main_loop() {
    local quiet=0 tries=0 id state
    while ((quiet < 10 && tries < 800)); do
        id=$(open_boxes | head -1)
        state=$(cat /proc/"$1"/wchan 2>/dev/null || echo gone)
        if [[ -n $id ]]; then
            xdotool windowfocus --sync "$id" key Return || true
            quiet=0
        elif [[ $state == *futex* ]]; then
            quiet=$((quiet + 1))
        else
            quiet=0
        fi
        tries=$((tries + 1))
        sleep 0.05
    done
}

# Median and maximum of numbers, one a line.
summary() { sort -n | awk '{v[NR]=$1} END {if (NR==0) {print "none"; exit} m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "median %.1f ms, max %.1f ms over %d runs", m, v[NR], NR}'; }

: >"$scratch/board" >"$scratch/click"
for run in $(seq "$runs"); do
    work=$scratch/run$run
    mkdir "$work"
    (cd "$work" && exec "$game") >"$work/out" 2>&1 &
    game_pid=$!
    "$scratch/probe" >"$work/probe" || { echo "run $run: probe failed"; cat "$work/probe"; }
    awk '$1=="board_ms"{print $2}' "$work/probe" >>"$scratch/board"
    awk '$1=="click_ms" && $2!="none"{print $2}' "$work/probe" >>"$scratch/click"

    if [[ $run == 1 ]]; then
        # The roll's pause; should the roll have been a 1, the computer's turn and its result box.
        wait_in_main_loop "$game_pid"
        start=$(cpu_ns "$game_pid")
        switches_start=$(switches "$game_pid")
        if [[ -n $compare_pid ]]; then
            compare_start=$(cpu_ns "$compare_pid")
            compare_switches=$(switches "$compare_pid")
        fi
        threads_before=$(for t in /proc/"$game_pid"/task/*; do echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat")"; done)
        sleep 10
        end=$(cpu_ns "$game_pid")
        wakeups=$(awk -v d=$(($(switches "$game_pid") - switches_start)) 'BEGIN {printf "%.1f", d / 10}')
        if [[ -n $compare_pid ]]; then
            compare_cpu=$(awk -v d=$(($(cpu_ns "$compare_pid") - compare_start)) 'BEGIN {printf "%.2f", d / 1e9 / 10 * 100}')
            compare_wakeups=$(awk -v d=$(($(switches "$compare_pid") - compare_switches)) 'BEGIN {printf "%.1f", d / 10}')
            compare_hwm=$(peak_memory "$compare_pid")
        fi
        threads_after=$(for t in /proc/"$game_pid"/task/*; do echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat")"; done)
        cpu=$(awk -v d=$((end - start)) 'BEGIN {printf "%.2f", d / 1e9 / 10 * 100}')
        # Per thread: the game thread has the process id, the others belong to the window service.
        per_thread=$(join <(sort <<<"$threads_before") <(sort <<<"$threads_after") |
            awk -v main="$game_pid" '{printf "%s%s %.2f%%", sep, ($1==main ? "game thread" : "thread " $1), ($3-$2)/1e9/10*100; sep=", "}')
        # A bank: the message box appears and the game thread waits in it.
        xdotool mousemove --window "$(xdotool search --class kribbelnest | head -1)" 180 25 mousedown 1
        sleep 0.15
        xdotool mouseup 1
        sleep 1
        hwm=$(peak_memory "$game_pid")
    fi
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
done

echo "Kribbelnest measurements ($runs runs, $(basename "$game") in $build)"
echo "  wake-ups while waiting, 10 s:        ${wakeups} a second (goal <= 5)"
echo "  processor use while waiting, 10 s:   ${cpu}% of one core (goal <= 0.1 %): $per_thread"
echo "  machine load average at the end:      $(cut -d' ' -f1-3 /proc/loadavg)"
echo "  peak resident memory (VmHWM):         $hwm (goal <= 24 MB)"
echo "  last introductory box -> whole board: $(summary <"$scratch/board") (goal <= 30 ms)"
echo "  click in the roll area -> die shown:  $(summary <"$scratch/click") (goal <= 4 ms median)"
if [[ -n $compare_pid ]]; then
    echo "$(basename "$compare") (GTK 3) idling in the same Xvfb over the same 10 s:"
    echo "  wake-ups ${compare_wakeups} a second, processor ${compare_cpu}% of one core, peak resident memory $compare_hwm"
else
    echo "no GTK 3 program to compare with ($compare is missing)"
fi
