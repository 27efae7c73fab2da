#!/usr/bin/env bash
# Judges the built Debian package with Debian's own tools and then uses it as a player would:
#  - lintian fails on any error or warning (-EvIL +pedantic shows the remaining notes);
#  - blhc finds every compile and link line of the build log (build-package/kribbelnest.build)
#    with the hardening flags (--all: all of them, as debian/rules asks for hardening=+all);
#  - scripts/reproducible-package.sh builds the package again with reprotest, varying path, time,
#    umask, time zone, locale, file order and more, and compares the two bit for bit;
#  - installs it with apt-get, validates the installed AppStream metadata and desktop entry,
#    checks the hardening of the installed program, shows both manual pages and finds the
#    component with appstreamcli get;
#  - starts the game with the menu entry's command from an unrelated directory on a virtual X
#    display, checks that the board shows the background picture and that Escape ends it with
#    status 0;
#  - runs the package's autopkgtests (debian/tests, from the sources the package was built from)
#    with autopkgtest on this machine (the null runner);
#  - removes the package and checks that no file or directory of it is left.
# When every check has passed, build-package/checked records the package and the checks; the
# same package is not judged twice by the same checks (make package runs this script, and CI
# runs it again after make package) unless --again is given.
# Runs as root (CI). Usage: scripts/check-package.sh [--again] [PACKAGE.deb]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
again=0
if [[ ${1:-} == --again ]]; then again=1; shift; fi
deb=${1:-$(ls "$root"/build-package/kribbelnest_*_amd64.deb 2>/dev/null | head -n1)}
[[ -f $deb ]] || { echo "check-package: no package; run make package first" >&2; exit 1; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
out=$(dirname "$deb")
id=org.kribbelnest.Kribbelnest
export DEBIAN_FRONTEND=noninteractive
# apt-get here and inside autopkgtest waits for another apt run to finish instead of failing on its
# lock (APT_CONFIG takes the place of /etc/apt/apt.conf, which it includes where there is one).
apt_config=$out/apt.conf
{ [[ -f /etc/apt/apt.conf ]] && echo '#include "/etc/apt/apt.conf";'
  echo 'DPkg::Lock::Timeout "900";'; } >"$apt_config"
export APT_CONFIG=$apt_config

step() { printf 'check-package: %s\n' "$*"; }
fail() { printf 'check-package: %s\n' "$*" >&2; exit 1; }

[[ -f $out/source.tar ]] || fail "no $out/source.tar (the sources of the package); run make package first"
[[ -f $out/kribbelnest.build ]] || fail "no $out/kribbelnest.build (the build log); run make package first"
checks=$(cat "$deb" "$out/source.tar" "$out/kribbelnest.build" "$0" "$root/scripts/reproducible-package.sh" \
    "$root/scripts/xgame.sh" | sha256sum | cut -d' ' -f1)
if [[ $again -eq 0 && -f $out/checked && $(cat "$out/checked") == "$checks" ]]; then
    step "$(basename "$deb") has passed these checks already; give --again to judge it again"
    exit 0
fi
rm -f "$out/checked"

maintainer=$(dpkg-deb -f "$deb" Maintainer)
if [[ $maintainer == *@example.org\> ]]; then
    step "NOTE: the maintainer is still the placeholder $maintainer; a publisher sets the real one" \
        "in packaging/publisher.env (or DEBFULLNAME and DEBEMAIL) before publishing"
fi

step "lintian $(basename "$deb")"
lintian -EvIL +pedantic --fail-on error,warning "$deb" 2>&1 | grep -v '^N: \|root privileges' ||
    fail "lintian found errors or warnings"

blhc --all --debian --line-numbers "$out/kribbelnest.build" || fail "blhc finds flags missing in the build log"
step "blhc: every compile and link line of $(basename "$out")/kribbelnest.build carries the hardening flags"

"$root/scripts/reproducible-package.sh" "$deb"

step "installing with apt-get"
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null 2>&1 ||
    apt-get install -y --no-install-recommends "$deb"
files=$(dpkg -L kribbelnest)

appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
desktop-file-validate "/usr/share/applications/$id.desktop"
step "desktop entry valid"
# The system's AppStream cache may not have caught up with the new metadata yet: a software centre
# refreshes it, and so does this check before it gives up.
finds_component() { appstreamcli get "$id" | grep -q "^Identifier: $id"; }
finds_component || { appstreamcli refresh-cache --force >/dev/null && finds_component; } ||
    fail "appstreamcli get $id finds no component"
step "appstreamcli get $id finds the component"

# Control-flow protection is left out: Debian 12's C start files (Scrt1.o, crti.o) carry no
# IBT/SHSTK note, so the linker marks no program of this release with it, whatever it is built
# with. The game's own code is built with -fcf-protection all the same.
program=$(readlink -f /usr/games/kribbelnest)
[[ $program == /usr/lib/games/kribbelnest/kribbelnest ]] || fail "/usr/games/kribbelnest leads to $program"
hardening-check --nocfprotection "$program"

mandir=/usr/share/man
if [[ ! -f $mandir/man6/kribbelnest.6.gz ]]; then
    # dpkg on this machine leaves manual pages out (path-exclude): read the package's own.
    step "dpkg left the manual pages out; showing those in the package"
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked"
    mandir=$unpacked/usr/share/man
fi
for lang in C de; do
    page=$(MANPATH=$mandir MANWIDTH=80 man -L "$lang" -P cat 6 kribbelnest 2>/dev/null || true)
    name=$(grep -m1 -E 'kribbelnest . (dice game|W.rfelspiel)' <<<"$page" | sed 's/^ *//' || true)
    [[ -n $name ]] || fail "man -L $lang 6 kribbelnest shows no page"
    step "man -L $lang 6 kribbelnest: $name ($(wc -l <<<"$page") lines)"
done

# The menu entry's command, run from a directory that has nothing of the game.
command=$(sed -n 's/^Exec=//p' "/usr/share/applications/$id.desktop")
step "menu entry runs $command"
# shellcheck source=scripts/xgame.sh
source "$root/scripts/xgame.sh"
xgame_start_xvfb
xgame_start "$command" "$workdir/somewhere/else"
xgame_close_intro
sleep 1
import -window "$window" "png:$workdir/board.png"

# Magenta is the fill of a picture that failed to load. The background shows none of it; look at
# the whole window but for the panels and die places, which the game draws itself.
magenta=$(convert "$workdir/board.png" -crop 260x390+0+0 +repage txt:- | grep -ci '#FF00FF' || true)
[[ $magenta -eq 0 ]] || xgame_fail "$magenta magenta pixels where the background picture lies"
corner=$(convert "$workdir/board.png" -format '%[hex:p{5,440}]' info:)
step "background shows, pixel (5,440) is #$corner"
xgame_end_with_escape

# The autopkgtests, from a fresh copy of the sources the package was built from; autopkgtest
# installs the package and each test's dependencies itself.
step "autopkgtest: debian/tests on this machine (null runner)"
tests=$out/autopkgtest
rm -rf "$tests"
mkdir -p "$tests/source"
tar -x -C "$tests/source" -f "$out/source.tar"
status=0
autopkgtest --no-built-binaries --no-auto-control --timeout-test 300 --output-dir "$tests/result" \
    "$tests/source/" "$deb" -- null >"$tests/log" 2>&1 || status=$?
grep -E '^(play|man): ' "$tests/log" | sed 's/^/  /' || true
sed 's/^/  /' "$tests/result/summary" 2>/dev/null || true
if [[ $status -ne 0 && $status -ne 2 ]]; then
    # 2: a test was skipped (the manual pages where dpkg leaves them out); all others passed.
    tail -n 60 "$tests/log" >&2
    fail "autopkgtest failed (status $status); log in $tests/log"
fi

apt-get remove -y -qq kribbelnest >/dev/null
left=""
while read -r path; do
    [[ -f $path || -L $path ]] && left+="$path"$'\n'
    [[ -d $path && $path == *kribbelnest* ]] && left+="$path/"$'\n'
done <<<"$files"
[[ -z $left ]] || fail "files left after removal:"$'\n'"$left"
step "installed, played, removed; no file left"
echo "$checks" >"$out/checked"
step "every check passed: $(basename "$deb")"
