#!/usr/bin/env bash
# Measures the game beside GNOME's GTK 3 dice game Tali in one private Xvfb and one run: the time
# from the start to the first window on the screen, the peak resident memory, the wake-ups and
# processor use while the game waits for a click, the delay from the last introductory box to the
# whole board on the screen, and from a click in the roll area to the new die on the screen.
#
# Usage: measure/game.sh [BUILD_DIRECTORY [RUNS]]   (defaults: build-game, 10)
# The build directory holds the game and the probe (cmake -DKRIBBELNEST_MEASURE=ON).
# Exit status 1 when a goal is missed (each is named with "met" or "MISSED").
# Needs Xvfb, dbus-daemon, xdotool and xwininfo;
# Tali (/usr/games/tali, or the program in COMPARE_WITH) for the comparison.
#
# Both programs run as on a desktop: on the bare server (no window manager) with a private
# D-Bus session bus, on which the accessibility bus starts when the first of them asks for it.
# One start of each comes first and is not counted (it starts the accessibility bus and fills
# the file cache); then RUNS starts of each, taken in turn.
#
# How each figure is taken:
#  - start to the first window on the screen: measure/game_probe.cpp starts the program
#    and reads the server's copy of its top-level windows (found by _NET_WM_PID) with XGetImage
#    every millisecond; the time runs from just before the program is started to the first read
#    in which a mapped window of it is not of one colour (the root is black, and a window not yet
#    drawn is of one colour). For the game that window is its first introductory box, for Tali
#    its main window. The probe also notes when that window's image stopped changing ("settled").
#  - board and click delays: the probe then drives the game with XTest. A delay runs from the
#    moment the server has taken in the input event (XSync returned) to the first read that
#    shows the new pixels: for the board, the first read from which the whole 530 x 450 window
#    no longer changes (read through shared memory, MIT-SHM, every half millisecond); for the click, the first read in which the 34 x 34 die area at
#    (423, 196) differs. One sample of each per run; every run is a fresh game in an empty
#    directory.
#  - processor use and wake-ups: in one more game run after the counted ones, with Tali idling
#    beside it in the same server, after the roll: the CPU time of all the game's threads
#    (/proc/PID/task/*/schedstat, nanoseconds) and their context switches (voluntary and not,
#    /proc/PID/task/*/status) over 10 s of waiting, and the same for Tali over the same 10 s.
#    Every wake-up of a sleeping thread ends in one switch, so the switches per second are the
#    wake-ups per second.
#  - first start: the game starts first on the fresh server (the first GTK program there, which
#    would probe OpenGL); its VmHWM is read as in the waiting run, while a bank's box is open.
#  - PSS and USS (from /proc/PID/smaps_rollup) of the game and of Tali in the waiting run, at the
#    moment VmHWM is read: what each costs a desktop on which GTK's library pages are shared.
#  - peak memory: VmHWM of the game in that run, read while its first bank's message box is open
#    (after the introduction, the board, a roll and a box have all run); Tali's VmHWM over the
#    same time, and in each counted start 1 s after its window settled.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-game}" && pwd)
runs=${2:-10}
game=$build/kribbelnest
[[ -x $game ]] || { echo "measure-game: no game at $game; build it first" >&2; exit 1; }
probe=$build/measure/game_probe
[[ -x $probe ]] || { echo "measure-game: no probe at $probe; build with -DKRIBBELNEST_MEASURE=ON (make measure does)" >&2; exit 1; }
for tool in Xvfb dbus-daemon xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "measure-game: $tool is missing" >&2; exit 1; }
done
compare=${COMPARE_WITH:-/usr/games/tali}
[[ -x $compare ]] || { echo "measure-game: no program to compare with at $compare (Debian package tali)" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid=""
bus_pid=""
game_pid=""
probe_pid=""
compare_pid=""
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $probe_pid ]] && kill "$probe_pid" 2>/dev/null || true
    [[ -n $compare_pid ]] && kill "$compare_pid" 2>/dev/null || true
    [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A wide screen with a black root: the game's window and boxes come up in its middle, Tali's
# window at its left edge, so that neither covers the other.
Xvfb -displayfd 3 -screen 0 2560x1024x24 -br -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$scratch/display")

# The session bus; the accessibility bus launcher leaves with it.
dbus-daemon --session --nofork --print-address=3 3>"$scratch/bus" >/dev/null 2>&1 &
bus_pid=$!
for _ in $(seq 100); do [[ -s $scratch/bus ]] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$scratch/bus")
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11

# Every thread of a process now: its id, run time in nanoseconds and context switches (voluntary
# and not). The process's own totals would drop when a thread ends, so threads are compared one
# by one (snapshot_delta).
snapshot() {
    local t
    for t in /proc/"$1"/task/*; do
        echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0) $(awk '/ctxt_switches/ {n += $2} END {print n + 0}' "$t/status" 2>/dev/null || echo 0)"
    done | sort
}

# What the threads of two snapshots did in between: one line "tid cpu_ns switches" a thread, for
# threads in both and those started in between (all they did); a thread that ended in between
# is left out and counted on the last line "ended N".
snapshot_delta() {
    join -a 2 -e NONE -o 0,1.2,1.3,2.2,2.3 "$1" "$2" |
        awk '{if ($2 == "NONE") print $1, $4, $5; else print $1, $4 - $2, $5 - $3}'
    echo "ended $(join -v 1 "$1" "$2" | wc -l)"
}

# Total processor share (% of one core over the seconds) and wake-ups a second of a delta.
delta_cpu() { awk -v s="$2" '$1 != "ended" {c += $2} END {printf "%.2f", c / 1e9 / s * 100}' "$1"; }
delta_wakeups() { awk -v s="$2" '$1 != "ended" {n += $3} END {printf "%.1f", n / s}' "$1"; }
delta_ended() { awk '$1 == "ended" {print $2}' "$1"; }

# Peak resident memory of a process, in kB.
peak_kb() { awk '/VmHWM/ {print $2}' /proc/"$1"/status; }
# Memory as a desktop shares it, in kB: the proportional set (each shared page divided among the
# processes that map it) and the unique set (pages of this process alone).
pss_kb() { awk '$1 == "Pss:" {print $2}' /proc/"$1"/smaps_rollup; }
uss_kb() { awk '$1 == "Private_Clean:" || $1 == "Private_Dirty:" || $1 == "Private_Hugetlb:" {n += $2} END {print n + 0}' /proc/"$1"/smaps_rollup; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}'; }

# Open message boxes: mapped windows of the game's class that are not the 530 x 450 game window.
open_boxes() {
    local id
    for id in $(xwininfo -root -tree |
        awk '/\("org\.kribbelnest\.Kribbelnest" "Org\.kribbelnest\.Kribbelnest"\)/ && $0 !~ / 530x450\+/ {print $1}'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then echo "$id"; fi
    done
}

# The game window.
game_window() {
    xwininfo -root -tree |
        awk '/\("org\.kribbelnest\.Kribbelnest" "Org\.kribbelnest\.Kribbelnest"\)/ && / 530x450\+/ {print $1; exit}'
}

# Waits until the game thread waits for input: no message box open and the thread in a futex
# wait (not in a dice pause, nanosleep) for half a second. Boxes that come up (the computer's
# result after a rolled 1) are closed with Return.
wait_for_input_wait() {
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
median() { sort -n | awk '{v[NR]=$1} END {if (NR==0) {print 0; exit} print (NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2}'; }

# One start of Tali, measured by the probe, which ends it.
compare_run() {
    local work=$scratch/$1
    mkdir "$work"
    "$probe" window "$work" "$compare" >"$work/probe" 2>&1 || { echo "$1: probe failed"; cat "$work/probe"; }
}

# One game: the probe starts it and measures it, then waits until it ends. Runs the given
# command (if any) while the game waits after the roll, then ends the game.
game_run() {
    local work=$scratch/$1
    mkdir "$work"
    : >"$work/probe"
    "$probe" game "$work" "$game" >"$work/probe" 2>&1 &
    probe_pid=$!
    while ! grep -q '^done' "$work/probe" && kill -0 "$probe_pid" 2>/dev/null; do sleep 0.05; done
    game_pid=$(awk '$1=="pid" {print $2}' "$work/probe")
    if [[ -n $game_pid && -n ${2:-} ]]; then "$2"; fi
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    grep -q '^done' "$work/probe" || { echo "$1: probe failed"; cat "$work/probe"; }
    probe_pid=""
    game_pid=""
}

# The figures of a run's probe, appended to the lists.
collect() {
    awk -v f="$2" '$1==f && $2!="none" {print $2}' "$scratch/$1/probe"
}

# A bank: the message box appears and the game thread waits in it.
bank_and_wait() {
    xdotool mousemove --window "$(game_window)" 180 25 mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 1
}

# Not counted: the first start of each. The game's comes first, on the fresh server, where the
# first GTK program would probe OpenGL: its peak memory is taken while it waits after the roll,
# and whether it left the probe's answer (GDK_VISUALS) on the root window.
measure_first_start() {
    wait_for_input_wait "$game_pid"
    bank_and_wait
    first_hwm=$(peak_kb "$game_pid")
    if xprop -root GDK_VISUALS 2>/dev/null | grep -q '='; then first_probe=yes; else first_probe=no; fi
}
first_hwm=0
first_probe=unknown
game_run warmup-game measure_first_start
compare_run warmup-compare

: >"$scratch/first" >"$scratch/settled" >"$scratch/board" >"$scratch/click"
: >"$scratch/compare_first" >"$scratch/compare_settled" >"$scratch/compare_hwm"
for run in $(seq "$runs"); do
    # In turn, each first every other run.
    if ((run % 2)); then game_run game$run; compare_run compare$run; else compare_run compare$run; game_run game$run; fi
    collect game$run first_ms >>"$scratch/first"
    collect game$run settled_ms >>"$scratch/settled"
    collect game$run board_ms >>"$scratch/board"
    collect game$run click_ms >>"$scratch/click"
    collect compare$run first_ms >>"$scratch/compare_first"
    collect compare$run settled_ms >>"$scratch/compare_settled"
    collect compare$run hwm_kb >>"$scratch/compare_hwm"
done

# Waiting and memory: Tali idles beside one more game.
(cd "$scratch" && exec "$compare") >"$scratch/compare.log" 2>&1 &
compare_pid=$!
sleep 3
measure_waiting() {
    # The roll's pause; should the roll have been a 1, the computer's turn and its result box.
    wait_for_input_wait "$game_pid"
    snapshot "$game_pid" >"$scratch/game.before"
    snapshot "$compare_pid" >"$scratch/compare.before"
    sleep 10
    snapshot "$game_pid" >"$scratch/game.after"
    snapshot "$compare_pid" >"$scratch/compare.after"
    snapshot_delta "$scratch/game.before" "$scratch/game.after" >"$scratch/game.delta"
    snapshot_delta "$scratch/compare.before" "$scratch/compare.after" >"$scratch/compare.delta"
    wakeups=$(delta_wakeups "$scratch/game.delta" 10)
    cpu=$(delta_cpu "$scratch/game.delta" 10)
    compare_wakeups=$(delta_wakeups "$scratch/compare.delta" 10)
    compare_cpu=$(delta_cpu "$scratch/compare.delta" 10)
    compare_ended=$(delta_ended "$scratch/compare.delta")
    # Per thread, by name: the game thread has the process id.
    per_thread=$(awk '$1 != "ended"' "$scratch/game.delta" |
        while read -r tid used woken; do
            name=$(cat /proc/"$game_pid"/task/"$tid"/comm 2>/dev/null || echo gone)
            [[ $tid == "$game_pid" ]] && name="game thread"
            echo "$name $(awk -v c="$used" -v s="$woken" 'BEGIN {printf "%.2f%% %d switches", c / 1e9 / 10 * 100, s}')"
        done | paste -sd ';' | sed 's/;/; /g')
    bank_and_wait
    hwm=$(peak_kb "$game_pid")
    compare_hwm=$(peak_kb "$compare_pid")
    pss=$(pss_kb "$game_pid")
    uss=$(uss_kb "$game_pid")
    compare_pss=$(pss_kb "$compare_pid")
    compare_uss=$(uss_kb "$compare_pid")
}
game_run waiting measure_waiting
kill "$compare_pid" 2>/dev/null || true
wait "$compare_pid" 2>/dev/null || true
compare_pid=""

first_median=$(median <"$scratch/first")
compare_first_median=$(median <"$scratch/compare_first")
compare_hwm_median=$(median <"$scratch/compare_hwm")
verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo MISSED; fi; }
name=$(basename "$compare")

{
    echo "Kribbelnest ($(basename "$game") in $build) beside $name ($compare), $runs starts each, one Xvfb"
    echo "  machine load average at the end:      $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "  start -> first window shows content:  Kribbelnest (first box) $(summary <"$scratch/first")"
    echo "                                        $name (its window)      $(summary <"$scratch/compare_first")"
    echo "    goal: Kribbelnest's median at most two thirds of $name's: $first_median <= $(awk -v t="$compare_first_median" 'BEGIN {printf "%.1f", t * 2 / 3}') ms: $(verdict "$first_median <= $compare_first_median * 2 / 3")"
    echo "  start -> that window settled:         Kribbelnest $(summary <"$scratch/settled")"
    echo "                                        $name      $(summary <"$scratch/compare_settled")"
    echo "  peak resident memory (VmHWM):         Kribbelnest $(mb "$hwm") (a bank's box open); $name $(mb "$compare_hwm") (idling over the same time), median $(mb "$compare_hwm_median") in its counted starts, 1 s after its window settled"
    echo "    goal: at most half of $name's: $(verdict "$hwm * 2 <= $compare_hwm")"
    echo "  first start on the fresh server:      Kribbelnest $(mb "$first_hwm") peak (a bank's box open; GL probe left on the root: $first_probe)"
    echo "    goal: at most 35 MB, and no more than a later start's peak ($(mb "$hwm")), give or take 0.5 MB: $(verdict "$first_hwm <= 35 * 1024 && $first_hwm <= $hwm + 512")"
    echo "  proportional memory (PSS):            Kribbelnest $(mb "$pss"); $name $(mb "$compare_pss") (both at once, in one session)"
    echo "  unique memory (USS, private pages):   Kribbelnest $(mb "$uss"); $name $(mb "$compare_uss")"
    echo "    goal: USS at most half of $name's, PSS at most two thirds: $(verdict "$uss * 2 <= $compare_uss && $pss * 3 <= $compare_pss * 2")"
    echo "  wake-ups while waiting, 10 s:         Kribbelnest ${wakeups} a second; $name ${compare_wakeups} a second over the same 10 s ($compare_ended of its threads ended meanwhile, not counted)"
    echo "    goal: 0 a second: $(verdict "$wakeups == 0")"
    echo "  processor use while waiting, 10 s:    Kribbelnest ${cpu}% of one core ($per_thread); $name ${compare_cpu}%"
    echo "  last introductory box -> whole board: $(summary <"$scratch/board")"
    echo "    goal: median at most 33 ms (two frames): $(verdict "$(median <"$scratch/board") <= 33")"
    echo "  click in the roll area -> die shown:  $(summary <"$scratch/click")"
    echo "    goal: median at most 4 ms: $(verdict "$(median <"$scratch/click") <= 4")"
} | tee "$scratch/report"
# Exit status 1 when a goal is missed.
if grep -q MISSED "$scratch/report"; then exit 1; fi
