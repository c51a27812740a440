#!/usr/bin/env bash
# Runs fuzz targets for a bounded time; ctest runs each target this way.
#
#   run_all.sh BUILD_DIR [TARGET...]
#
# BUILD_DIR holds the targets, directly or in its fuzz/ folder (build/fuzz,
# from `cmake --preset fuzz`); without TARGET, every one of them runs.
# FUZZ_SECONDS sets the time per target (default 60; 0 runs the seeds only).
# Each target starts from a copy of its committed corpus, which therefore
# stays as it is; a *_portable target shares the corpus of the target it
# repeats with the portable scanner. A failing input is shown in hex and kept
# in BUILD_DIR/fuzz-artifacts/<target>/; the script then goes on with the
# other targets and exits 1 at the end.
set -u

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [TARGET...]" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd) || exit 2
shift
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=(fuzz_field_scanner fuzz_field_scanner_portable fuzz_load_ranking fuzz_load_game_result
        fuzz_round_trip fuzz_salvage_ranking fuzz_import)
fi
# libFuzzer reads a total time of 0 as no limit.
if [ "$seconds" = 0 ]; then
    limit=(-runs=0)
    span="the seeds only"
else
    limit=(-max_total_time="$seconds")
    span="${seconds}s"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for target in "${targets[@]}"; do
    binary=$build_dir/$target
    [ -x "$binary" ] || binary=$build_dir/fuzz/$target
    if [ ! -x "$binary" ]; then
        echo "$target: not built (no $build_dir/$target or $build_dir/fuzz/$target)" >&2
        failed=1
        continue
    fi
    seeds=$here/corpus/${target%_portable}
    if [ ! -d "$seeds" ]; then
        echo "$target: no seed corpus in $seeds" >&2
        failed=1
        continue
    fi
    corpus=$work/$target
    artifacts=$work/artifacts/$target
    kept=$build_dir/fuzz-artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    cp -a "$seeds/." "$corpus/"

    echo "== $target: $span"
    if "$binary" "$corpus" "${limit[@]}" -print_final_stats=0 \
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
