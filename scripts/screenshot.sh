#!/usr/bin/env bash
# Takes the README screenshot: runs the game on a virtual X display in an empty directory, closes
# the three introductory message boxes, captures the 530 x 450 game window and ends the game with
# Escape.
#
# Usage: scripts/screenshot.sh [BUILD_DIRECTORY [OUTPUT.png]]   (defaults: build, docs/board.png)
# Needs Xvfb, xdotool, x11-utils (xwininfo) and ImageMagick (import).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
output=${2:-$root/docs/board.png}
game=$build/kribbelnest
[[ -x $game ]] || { echo "screenshot: no game at $game; build it first" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done

workdir=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the file descriptor given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $workdir/display ]] && break
    sleep 0.1
done
[[ -s $workdir/display ]] || { echo "screenshot: Xvfb did not start" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"

# The game reads no settings file in the empty directory, so it plays with the default rules.
mkdir "$workdir/run"
(cd "$workdir/run" && exec "$game") >"$workdir/game.log" 2>&1 &
game_pid=$!

# The visible top-level windows titled "Kribbelnest", one "ID WIDTHxHEIGHT" per line.
game_windows() {
    xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Kribbelnest": ([^)]*) *\([0-9]*x[0-9]*\)+.*/\1 \2/p' |
        while read -r id size; do
            xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id $size"
        done
}

# Closes the introductory boxes one by one until the 530 x 450 game window shows.
window=""
boxes=0
for _ in $(seq 300); do
    kill -0 "$game_pid" 2>/dev/null || { echo "screenshot: the game ended early" >&2; cat "$workdir/game.log" >&2; exit 1; }
    listing=$(game_windows)
    window=$(awk '$2 == "530x450" { print $1; exit }' <<<"$listing")
    [[ -n $window ]] && break
    box=$(awk '$2 != "530x450" { print $1; exit }' <<<"$listing")
    if [[ -n $box ]]; then
        xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
        boxes=$((boxes + 1))
        # Wait until this box is gone before looking for the next one.
        for _ in $(seq 50); do
            [[ $'\n'$(game_windows) == *$'\n'"$box "* ]] || break
            sleep 0.1
        done
    else
        sleep 0.1
    fi
done
[[ -n $window ]] || { echo "screenshot: the game window did not appear" >&2; exit 1; }
echo "screenshot: closed $boxes message boxes; game window $window"

# Give the window thread time to present the board, then capture it.
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" -define png:exclude-chunks=date,time "png:$output"
echo "screenshot: wrote $output ($(identify -format '%wx%h' "$output"))"

# Escape, held while the window has the focus, ends the game.
xdotool windowfocus --sync "$window" keydown Escape
for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
xdotool keyup Escape || true
if kill -0 "$game_pid" 2>/dev/null; then
    echo "screenshot: the game did not end on Escape" >&2
    exit 1
fi
wait "$game_pid" && status=0 || status=$?
game_pid=""
echo "screenshot: the game ended with status $status"
