#!/usr/bin/env bash
# The publisher's addresses reach the Debian package files and the AppStream metadata from
# packaging/publisher.env alone: the committed files agree with it; with no address set the
# optional fields are left out and the maintainer is the example.org placeholder (with a warning);
# with addresses set each one appears, escaped for XML; both ways the metadata validates; values
# that are no address are refused and change nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset KRIBBELNEST_MAINTAINER_NAME KRIBBELNEST_MAINTAINER_EMAIL KRIBBELNEST_HOMEPAGE KRIBBELNEST_SOURCE \
    KRIBBELNEST_BUGS KRIBBELNEST_SCREENSHOT DEBFULLNAME DEBEMAIL
failures=0
fail() { printf 'FAILED: %s\n' "$*" >&2; failures=$((failures + 1)); }
metainfo=packaging/org.kribbelnest.Kribbelnest.metainfo.xml

# A copy of the files the script writes, with publisher.env as given ("" keeps the project's).
tree() {
    local dir=$work/$1
    rm -rf "$dir"
    mkdir -p "$dir/packaging"
    cp -r "$root/debian" "$dir/"
    cp "$root/$metainfo" "$root/packaging/publisher.env" "$dir/packaging/"
    echo "$dir"
}
publish() { "$root/scripts/set-publisher.sh" "$@" >/dev/null 2>"$work/stderr"; }
has() { grep -qF -- "$2" "$1" || fail "$(basename "$1") lacks: $2"; }
lacks() { ! grep -qF -- "$2" "$1" 2>/dev/null || fail "$(basename "$1") has: $2"; }
validate() { appstreamcli validate --no-net "$1/$metainfo" >"$work/validate" 2>&1 || { cat "$work/validate"; fail "$1: metadata invalid"; }; }

# The committed package files are what publisher.env gives.
same=$(tree same)
publish "$same" || fail "set-publisher fails on the committed tree: $(cat "$work/stderr")"
diff -r "$root/debian" "$same/debian" && diff "$root/$metainfo" "$same/$metainfo" ||
    fail "debian/ or the metadata differ from packaging/publisher.env: run scripts/set-publisher.sh"

# No address set.
none=$(tree none)
sed -i 's/^\(KRIBBELNEST_[A-Z_]*\)=.*/\1=""/' "$none/packaging/publisher.env"
publish "$none" || fail "set-publisher fails without addresses"
has "$none/debian/control" "Maintainer: Kribbelnest Maintainers <maintainers@example.org>"
has "$none/debian/copyright" "Upstream-Contact: Kribbelnest Maintainers <maintainers@example.org>"
has "$none/debian/changelog" " -- Kribbelnest Maintainers <maintainers@example.org>  "
lacks "$none/debian/control" "Homepage:"
lacks "$none/debian/copyright" "Source:"
[[ ! -e $none/debian/upstream/metadata ]] || fail "upstream metadata without a bug address"
lacks "$none/$metainfo" "<url "
lacks "$none/$metainfo" "<screenshot"
grep -q "WARNING: the maintainer is still the placeholder" "$work/stderr" || fail "no warning for the placeholder"
validate "$none"

# Every address set, one with characters XML must escape.
export KRIBBELNEST_MAINTAINER_NAME="Anna Beispiel" KRIBBELNEST_MAINTAINER_EMAIL=anna@games.example.net \
    KRIBBELNEST_HOMEPAGE="https://games.example.net/kribbelnest/?lang=de&view=1" \
    KRIBBELNEST_SOURCE=https://git.example.net/kribbelnest KRIBBELNEST_BUGS=https://bugs.example.net/new \
    KRIBBELNEST_SCREENSHOT=https://games.example.net/kribbelnest/board.png
all=$(tree all)
cp -r "$none/." "$all/"
publish "$all" || fail "set-publisher fails with addresses: $(cat "$work/stderr")"
[[ ! -s $work/stderr ]] || fail "a warning with a real maintainer: $(cat "$work/stderr")"
has "$all/debian/control" "Maintainer: Anna Beispiel <anna@games.example.net>"
has "$all/debian/control" "Homepage: https://games.example.net/kribbelnest/?lang=de&view=1"
has "$all/debian/copyright" "Source: https://git.example.net/kribbelnest"
has "$all/debian/changelog" " -- Anna Beispiel <anna@games.example.net>  Sat, 12 Dec 2026"
has "$all/debian/upstream/metadata" "Bug-Submit: https://bugs.example.net/new"
has "$all/$metainfo" '<url type="homepage">https://games.example.net/kribbelnest/?lang=de&amp;view=1</url>'
has "$all/$metainfo" '<url type="bugtracker">https://bugs.example.net/new</url>'
has "$all/$metainfo" '<image type="source" width="530" height="450">https://games.example.net/kribbelnest/board.png</image>'
validate "$all"
again=$(tree again)
cp -r "$all/." "$again/"
publish "$again"
diff -r "$all" "$again" >/dev/null || fail "a second run with the same addresses changes the files"

# Without them again, the files are those of no address.
unset KRIBBELNEST_MAINTAINER_NAME KRIBBELNEST_MAINTAINER_EMAIL KRIBBELNEST_HOMEPAGE KRIBBELNEST_SOURCE \
    KRIBBELNEST_BUGS KRIBBELNEST_SCREENSHOT
publish "$again"
diff -r "$none" "$again" >/dev/null || fail "taking the addresses out again does not give the files of none"

# Debian's own variables name the maintainer when publisher.env does not; DEBEMAIL may hold both.
for case in "DEBFULLNAME=Otto Packer|DEBEMAIL=otto@example.com" "DEBEMAIL=Otto Packer <otto@example.com>"; do
    debian=$(tree debian)
    cp -r "$none/." "$debian/"
    IFS='|' read -ra assignments <<<"$case"
    env "${assignments[@]}" "$root/scripts/set-publisher.sh" "$debian" >/dev/null 2>&1 || fail "$case refused"
    has "$debian/debian/control" "Maintainer: Otto Packer <otto@example.com>"
done

# Values that are no address: refused, nothing written.
while IFS='|' read -r name value; do
    bad=$(tree bad)
    cp -r "$none/." "$bad/"
    if env "$name=$value" "$root/scripts/set-publisher.sh" "$bad" >/dev/null 2>&1; then
        fail "$name=$value taken"
    fi
    diff -r "$none" "$bad" >/dev/null || fail "$name=$value changed files"
done <<'EOF'
KRIBBELNEST_HOMEPAGE|kribbelnest.example.net
KRIBBELNEST_HOMEPAGE|javascript:alert(1)
KRIBBELNEST_HOMEPAGE|https://example.net/a b
KRIBBELNEST_BUGS|ftp://bugs.example.net/
KRIBBELNEST_SCREENSHOT|file:///tmp/board.png
KRIBBELNEST_MAINTAINER_EMAIL|nobody
KRIBBELNEST_MAINTAINER_EMAIL|a@b@example.org
KRIBBELNEST_MAINTAINER_NAME|Anna <Beispiel>
EOF
bad=$(tree bad)
cp -r "$none/." "$bad/"
KRIBBELNEST_MAINTAINER_NAME=$'Anna\nMaintainer: Eve' "$root/scripts/set-publisher.sh" "$bad" >/dev/null 2>&1 &&
    fail "a line break in the name taken"
diff -r "$none" "$bad" >/dev/null || fail "a line break in the name changed files"

[[ $failures -eq 0 ]] || exit 1
echo "publisher addresses: committed files agree; none, all, again, Debian's variables and bad values as expected"
