#!/usr/bin/env bash
# Installs the built Debian package as a user would, starts the installed game from an unrelated
# directory on a virtual X display, checks that the board shows the background picture and that
# Escape ends it with status 0, then removes the package and checks that no file of it is left.
# Runs as root (CI). Usage: scripts/check-package.sh [PACKAGE.deb]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$root"/build-package/kribbelnest_*_amd64.deb | head -n1)}
[[ -f $deb ]] || { echo "check-package: no package; run make package first" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive

# The package's dependencies, as dpkg-shlibdeps found them, installed first; then the package.
depends=$(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/|[^,]*//g; s/,/ /g')
echo "check-package: depends on:$depends"
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $depends >/dev/null
dpkg -i "$deb"
files=$(dpkg -L kribbelnest)

source "$root/scripts/xgame.sh"
xgame_start_xvfb
[[ $(command -v kribbelnest) == /usr/bin/kribbelnest ]] || xgame_fail "kribbelnest is not on the PATH"
xgame_start /usr/bin/kribbelnest "$workdir/somewhere/else"
xgame_close_intro
sleep 1
import -window "$window" "png:$workdir/board.png"

# Magenta is the fill of a picture that failed to load. The background shows none of it; look at
# the whole window but for the panels and die places, which the game draws itself.
magenta=$(convert "$workdir/board.png" -crop 260x390+0+0 +repage txt:- | grep -ci '#FF00FF' || true)
[[ $magenta -eq 0 ]] || xgame_fail "$magenta magenta pixels where the background picture lies"
corner=$(convert "$workdir/board.png" -format '%[hex:p{5,440}]' info:)
echo "check-package: background shows, pixel (5,440) is #$corner"
xgame_end_with_escape

apt-get remove -y -qq kribbelnest >/dev/null
left=""
while read -r path; do
    [[ -f $path || -L $path ]] && left+="$path"$'\n'
done <<<"$files"
[[ -z $left ]] || { echo "check-package: files left after removal:"$'\n'"$left" >&2; exit 1; }
echo "check-package: installed, played, removed; no file left"
