#!/bin/sh
# Runs every libFuzzer target of a fuzz build for a number of seconds each, on a copy of
# its committed seed corpus, and fails when a target finds a crash.
#   scripts/run-fuzzers.sh BUILD-DIRECTORY SECONDS [TARGET...]
# New inputs stay in fuzz/corpus-work/<target>/, crash inputs in fuzz/corpus-work/<target>-crashes/.
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD-DIRECTORY SECONDS [TARGET...]" >&2
    exit 2
fi
build=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/fuzz/corpus-work

if [ $# -gt 0 ]; then
    targets=$*
else
    targets=$(cd "$build/fuzz" && ls fuzz_* 2>/dev/null | grep -v '\.' || true)
fi
if [ -z "$targets" ]; then
    echo "no fuzz targets in $build/fuzz" >&2
    exit 2
fi

failed=0
for target in $targets; do
    binary=$build/fuzz/$target
    corpus=$work/$target
    crashes=$work/$target-crashes
    mkdir -p "$corpus" "$crashes"
    if [ -d "$root/fuzz/corpus/$target" ]; then
        cp -n "$root/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
    fi
    echo "== $target for $seconds s (corpus $corpus)"
    "$binary" -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus"
    status=$?
    if [ $status -ne 0 ] || [ -n "$(ls -A "$crashes")" ]; then
        echo "!! $target found a crash (exit status $status); inputs in $crashes" >&2
        failed=1
    fi
done
exit $failed
