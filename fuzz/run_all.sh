#!/usr/bin/env bash
# Runs every fuzz target for a bounded time.
#
#   run_all.sh BUILD_DIR        (e.g. build/fuzz, from `cmake --preset fuzz`)
#
# FUZZ_SECONDS sets the time per target (default 60). Each target starts from
# a copy of its committed corpus, which therefore stays as it is. A crashing
# input is shown in hex and kept in BUILD_DIR/fuzz-artifacts/<target>/; the
# script then goes on with the other targets and exits 1 at the end.
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd) || exit 2
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
targets="fuzz_field_scanner fuzz_load_ranking fuzz_load_game_result fuzz_round_trip"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for target in $targets; do
    binary=$build_dir/fuzz/$target
    if [ ! -x "$binary" ]; then
        echo "$target: not built ($binary)" >&2
        failed=1
        continue
    fi
    corpus=$work/$target
    artifacts=$work/artifacts/$target
    kept=$build_dir/fuzz-artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    cp -a "$here/corpus/$target/." "$corpus/"

    echo "== $target: ${seconds}s"
    if "$binary" "$corpus" -max_total_time="$seconds" -print_final_stats=0 \
        -artifact_prefix="$artifacts/" >"$work/$target.log" 2>&1; then
        echo "$target: no failure, corpus $(ls "$corpus" | wc -l) inputs"
        continue
    fi
    failed=1
    echo "$target: FAILED; the end of its log:"
    tail -n 40 "$work/$target.log"
    for input in "$artifacts"/*; do
        [ -f "$input" ] || continue
        mkdir -p "$kept"
        cp "$input" "$kept/"
        echo "failing input $kept/$(basename "$input") ($(wc -c <"$input") bytes):"
        od -An -tx1 "$input" | head -n 20
    done
done
exit "$failed"
