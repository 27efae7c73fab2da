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
source "$root/scripts/xgame.sh"

xgame_start_xvfb
# The game reads no settings file in the empty directory, so it plays with the default rules.
xgame_start "$game"
xgame_close_intro

# Give the window thread time to present the board, then capture it.
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" -define png:exclude-chunks=date,time "png:$output"
echo "screenshot: wrote $output ($(identify -format '%wx%h' "$output"))"

xgame_end_with_escape
