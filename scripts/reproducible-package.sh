#!/usr/bin/env bash
# Builds the package a second time with reprotest, varying what a second builder's machine would
# vary, and compares the result bit for bit with the package `make package` built (the control).
# The second build runs from a fresh copy of the same sources in another path, with another time
# (faketime, months ahead of the changelog's date, which dpkg gives as SOURCE_DATE_EPOCH), umask,
# time zone, locale, home, PATH, host and domain name (a UTS namespace of its own), kernel
# personality, ASLR, number of processors and an environment variable more, on a file system
# (disorderfs) that lists directories in shuffled order; and with DEB_BUILD_OPTIONS=nocheck,
# since skipping the unit tests must not change the package either. Where the packages differ,
# diffoscope's report is printed and kept in build-package/reprotest/result.
#
# Not varied: user and group (reprotest runs the build as another user through sudo, and CI runs
# everything as root with no second user).
#
# Runs as root (CI), after make package. Usage: scripts/reproducible-package.sh [PACKAGE.deb]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-package
deb=${1:-$(ls "$out"/kribbelnest_*_amd64.deb 2>/dev/null | head -n1)}
[[ -f $deb ]] || { echo "reproducible-package: no package; run make package first" >&2; exit 1; }
[[ -f $out/source.tar ]] || { echo "reproducible-package: no $out/source.tar; run make package first" >&2; exit 1; }

work=$out/reprotest
rm -rf "$work"
# The control: the packages of make package (the game and its debug symbols), laid out as
# reprotest lays out its own builds (the tree itself sits beside them, in source-root).
mkdir -p "$work/control/source-root" "$work/source"
cp "$deb" "$(dirname "$deb")"/kribbelnest-dbgsym_*.deb "$work/control/"
tar -x -C "$work/source" -f "$out/source.tar"

# The file order is varied through disorderfs, a FUSE file system.
vary=-user_group
if [[ ! -c /dev/fuse ]]; then
    echo "reproducible-package: WARNING: no /dev/fuse on this machine: the file order is NOT varied" >&2
    vary+=,-fileordering
fi

# The build command runs in reprotest's copy of the tree, which it varies.
build="DEB_BUILD_OPTIONS=\"nocheck parallel=$(nproc)\" dpkg-buildpackage --no-sign -b -Pnocheck"
echo "reproducible-package: building again with varied environment: $build"
status=0
(cd "$work" && reprotest --verbosity 1 \
    --vary="$vary" \
    --store-dir "$work/result" \
    --control-build "$work/control" \
    --build-command "$build" \
    source "../*.deb") >"$work/reprotest.log" 2>&1 || status=$?
grep -E 'variation|VARIATION|Reproduction|reproducible|No differences' "$work/reprotest.log" | sed 's/^/  /' || true
if [[ $status -ne 0 ]]; then
    echo "reproducible-package: the second build differs from $(basename "$deb") (or failed):" >&2
    report=$(ls "$work"/result/*.diffoscope.out 2>/dev/null | head -n1 || true)
    if [[ -n $report ]]; then head -n 200 "$report" >&2; else tail -n 60 "$work/reprotest.log" >&2; fi
    echo "reproducible-package: full log $work/reprotest.log" >&2
    exit 1
fi
echo "reproducible-package: $(basename "$deb") is bit for bit the same after a varied second build"
sha256sum "$deb" | sed 's/^/  /'
