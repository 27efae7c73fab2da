# Shared steps for scripts that run the real game on a virtual X display: start Xvfb, start the
# game, close the introductory boxes, find the game window, end the game with Escape.
# Source it; it sets workdir, xvfb_pid, game_pid and window, and cleans up on exit.

workdir=$(mktemp -d)
xvfb_pid=""
game_pid=""
window=""
xgame_cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$workdir"
}
trap xgame_cleanup EXIT

xgame_fail() {
    echo "$(basename "$0"): $*" >&2
    [[ -f $workdir/game.log ]] && cat "$workdir/game.log" >&2
    exit 1
}

# Starts Xvfb on a display it picks itself and exports DISPLAY.
xgame_start_xvfb() {
    local tool
    for tool in Xvfb xdotool xwininfo import; do
        command -v "$tool" >/dev/null || xgame_fail "$tool is missing"
    done
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $workdir/display ]] && break
        sleep 0.1
    done
    [[ -s $workdir/display ]] || xgame_fail "Xvfb did not start: $(cat "$workdir/xvfb.log")"
    export DISPLAY=":$(head -n1 "$workdir/display")"
}

# Starts the game (argument: the executable) in the directory $2 (default: an empty one).
xgame_start() {
    local run=${2:-$workdir/run}
    mkdir -p "$run"
    (cd "$run" && exec "$1") >"$workdir/game.log" 2>&1 &
    game_pid=$!
}

# The visible top-level windows titled "Kribbelnest", one "ID WIDTHxHEIGHT" per line.
xgame_windows() {
    xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Kribbelnest": ([^)]*) *\([0-9]*x[0-9]*\)+.*/\1 \2/p' |
        while read -r id size; do
            # (GTK's unmapped group leader window carries the title too.)
            if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then echo "$id $size"; fi
        done
}

# Closes the introductory boxes one by one until the 530 x 450 game window shows; sets window.
xgame_close_intro() {
    local listing box boxes=0
    for _ in $(seq 300); do
        kill -0 "$game_pid" 2>/dev/null || xgame_fail "the game ended early"
        listing=$(xgame_windows)
        window=$(awk '$2 == "530x450" { print $1; exit }' <<<"$listing")
        [[ -n $window ]] && break
        box=$(awk '$2 != "530x450" { print $1; exit }' <<<"$listing")
        if [[ -n $box ]]; then
            xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
            boxes=$((boxes + 1))
            for _ in $(seq 50); do
                [[ $'\n'$(xgame_windows) == *$'\n'"$box "* ]] || break
                sleep 0.1
            done
        else
            sleep 0.1
        fi
    done
    [[ -n $window ]] || xgame_fail "the game window did not appear"
    echo "$(basename "$0"): closed $boxes message boxes; game window $window"
}

# Holds Escape on the game window and checks that the game ends with status 0.
xgame_end_with_escape() {
    local status
    xdotool windowfocus --sync "$window" keydown Escape
    for _ in $(seq 50); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    xdotool keyup Escape || true
    kill -0 "$game_pid" 2>/dev/null && xgame_fail "the game did not end on Escape"
    wait "$game_pid" && status=0 || status=$?
    game_pid=""
    [[ $status -eq 0 ]] || xgame_fail "the game ended with status $status"
    echo "$(basename "$0"): the game ended on Escape with status 0"
}
