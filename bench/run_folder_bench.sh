#!/usr/bin/env bash
# Whole-process benchmark of `ranking` in a crowded game folder.
#
#   bash bench/run_folder_bench.sh [BUILD_DIR]
#
# RUNS=N sets the timed pairs (50 by default), FILES=N the other files in the
# crowded folder (10000 by default); BUILD_DIR, or BENCH_BUILD_DIR when no
# argument is given, sets the build folder (build/bench by default).
# Configures and builds the "bench" preset there and runs `ranking` on the
# example game twice over: in a copy of the example folder, and in one that
# holds FILES other empty files beside it, as a game folder full of assets
# does. Prints the median wall time of each, run in turn (time_pairs), their
# ratio, and the system calls and instructions of one run in each
# (callgrind). Exits 0 when the crowded folder is within 1.1 times the
# example folder, 3 when it is not, 1 on an error. Needs valgrind and
# python3 (Debian: valgrind python3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${RUNS:-50}
files=${FILES:-10000}
bin=${1:-${BENCH_BUILD_DIR:-$root/build/bench}}

missing=()
command -v valgrind >/dev/null || missing+=(valgrind)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
    echo "missing tools; install them with: apt-get install -y ${missing[*]}" >&2
    exit 1
fi

mkdir -p "$bin"
bin=$(cd "$bin" && pwd)
echo "building the bench preset in $bin..."
(cd "$root" && cmake --preset bench -B "$bin" >/dev/null && cmake --build "$bin" >/dev/null)
ranking=$bin/ranking
time_pairs=$bin/bench/time_pairs

work=$bin/folder-bench
rm -rf "$work"
mkdir -p "$work"
plain=$work/example
crowded=$work/crowded
cp -a "$root/examples/game" "$plain"
cp -a "$root/examples/game" "$crowded"
(cd "$crowded" && python3 -c 'import sys
for i in range(int(sys.argv[1])):
    open("asset_%05d.dat" % i, "w").close()' "$files")

# Each run enters the example's result; after ten of them its category is
# full of it and every later run writes the same bytes. So both folders are
# brought there first, and no copy is needed between the timed runs.
for dir in "$plain" "$crowded"; do
    for _ in $(seq 12); do
        (cd "$dir" && "$ranking" >/dev/null) || {
            echo "ranking failed in $dir" >&2
            exit 1
        }
    done
done
cmp -s "$plain/rkg.s" "$crowded/rkg.s" || {
    echo "the two folders should end with the same rkg.s" >&2
    exit 1
}

# time_pairs copies a file before each run: here a scratch file that no run
# reads. env -C costs both sides the same.
cp "$plain/rkg.s" "$work/scratch.input"
(cd "$work" && "$time_pairs" "$runs" scratch.input scratch "$work/trace.out" \
    -- /usr/bin/env -C "$crowded" "$ranking" -- /usr/bin/env -C "$plain" "$ranking" \
    >"$work/pairs")
read -r crowded_ms plain_ms ratio low high < <(python3 - "$work/pairs" <<'EOF_PY'
import statistics, sys
pairs = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
a = statistics.median(p[0] for p in pairs)
b = statistics.median(p[1] for p in pairs)
ratios = [p[0] / p[1] for p in pairs]
print("%.3f %.3f %.3f %.2f %.2f" % (a / 1000, b / 1000, a / b, min(ratios), max(ratios)))
EOF_PY
)

# System calls and instructions of one run in each (callgrind).
counts_of() {
    (cd "$1" && valgrind --tool=callgrind --collect-systime=yes --callgrind-out-file="$2" \
        "$ranking" >/dev/null 2>&1)
    awk '$1 == "summary:" || $1 == "totals:" { print $3, $2; exit }' "$2"
}
read -r plain_calls plain_ir < <(counts_of "$plain" "$work/callgrind.example")
read -r crowded_calls crowded_ir < <(counts_of "$crowded" "$work/callgrind.crowded")
echo
echo "one run (callgrind)"
printf "  example folder          %6d system calls   %10d Ir\n" "$plain_calls" "$plain_ir"
printf "  %5d other files       %6d system calls   %10d Ir\n" "$files" "$crowded_calls" \
    "$crowded_ir"

awk -v a="$crowded_ms" -v b="$plain_ms" -v ratio="$ratio" -v low="$low" -v high="$high" \
    -v runs="$runs" -v files="$files" '
BEGIN {
    ok = ratio <= 1.1
    printf "\nwall time, medians of %d pairs run in turn\n", runs
    printf "  example folder          %8.3f ms\n", b
    printf "  %5d other files       %8.3f ms   ratio %.2f   (target <= 1.1: %s)\n",
           files, a, ratio, ok ? "met" : "MISSED"
    printf "                          pairs from %.2f to %.2f\n", low, high
    exit ok ? 0 : 3
}'
