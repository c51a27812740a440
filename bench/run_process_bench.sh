#!/usr/bin/env bash
# Whole-process benchmark of `ranking` on the largest ranking file.
#
#   bash bench/run_process_bench.sh [BUILD_DIR]
#
# RUNS=N sets the timed pairs (50 by default); BUILD_DIR, or BENCH_BUILD_DIR
# when no argument is given, sets the build folder (build/bench by default).
# Configures and builds the "bench" preset there, makes the inputs in its
# process-bench folder, and prints for `ranking` (trace to a file):
#   - its median wall time against the one-process floor (bench/
#     process_floor.cpp: the same reads, as many trace bytes written as they
#     are, the new file written, synced and renamed, the folder synced), run
#     in turn with it in one run, on the largest ranking and on the example
#     game;
#   - instructions per input byte (callgrind), raw and less an empty program;
#   - the instructions of the library's own load of the same file
#     (load_ranking_untraced, no trace; callgrind, counted inside the call);
#   - peak memory (max RSS), beside the empty program, and again with a
#     64 MiB data/dump.s whose keys stand at its very end;
#   - with a zero-filled data/dump.s (sparse), what a crash can leave behind:
#     the median wall time of three runs on 2 GiB, the trace sent nowhere,
#     and the instructions per byte of it (callgrind, on 16 MiB, less the run
#     with an empty data/dump.s).
# Then bench/run_tool_bench.sh, in the same build folder, prints the figures
# of ranking-tool and of the library's calls.
# Exits 0 when every target of both is met, 3 when one is missed, 1 on an
# error. Needs hyperfine, valgrind, GNU time, python3 and truncate (Debian:
# hyperfine valgrind time python3 coreutils).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${RUNS:-50}
bin=${1:-${BENCH_BUILD_DIR:-$root/build/bench}}

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v valgrind >/dev/null || missing+=(valgrind)
[ -x /usr/bin/time ] || missing+=(time)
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
empty=$bin/bench/empty_program
load_untraced=$bin/bench/load_untraced
make_inputs=$bin/bench/make_bench_inputs
floor_program=$bin/bench/process_floor
time_pairs=$bin/bench/time_pairs

work=$bin/process-bench
rm -rf "$work"
mkdir -p "$work/game/data" "$work/big/data"
game=$work/game
big=$work/big
example=$work/example
input=$work/rkg.s.input
cp -a "$root/examples/game" "$example"
cp "$example/rkg.s" "$work/example.rkg.s.input"
"$make_inputs" ranking "$input"
"$make_inputs" result "$game/data/dump.s"
"$make_inputs" big-result "$big/data/dump.s"
# The example's ranking beside a zero-filled result file, sparse so that it
# takes no room on the disk, and beside an empty one.
zeros=$work/zeros
zeros_small=$work/zeros-small
no_result=$work/no-result
zero_bytes=$((2 * 1024 * 1024 * 1024))
zero_small_bytes=$((16 * 1024 * 1024))
for dir in "$zeros" "$zeros_small" "$no_result"; do
    mkdir -p "$dir/data"
    cp "$example/rkg.s" "$dir/rkg.s"
done
truncate -s "$zero_bytes" "$zeros/data/dump.s"
truncate -s "$zero_small_bytes" "$zeros_small/data/dump.s"
: >"$no_result/data/dump.s"

size_of() { stat -c %s "$1"; }
restore() { cp "$input" "$1/rkg.s"; }

# One plain run first: it must succeed, and its trace and new ranking file
# are what the floor copies.
restore "$game"
status=0
(cd "$game" && "$ranking" >"$work/trace.first") || status=$?
if [ "$status" -ne 0 ]; then
    echo "ranking failed on the largest file (exit $status)" >&2
    exit 1
fi
cp "$game/rkg.s" "$work/rkg.s.after"
if [ "$(size_of "$work/rkg.s.after")" -ne "$(size_of "$input")" ]; then
    echo "the new ranking file should be as long as the old one" >&2
    exit 1
fi

ranking_bytes=$(size_of "$input")
dump_bytes=$(size_of "$game/data/dump.s")
input_bytes=$((ranking_bytes + dump_bytes))
trace_bytes=$(size_of "$work/trace.first")
echo "input: rkg.s $ranking_bytes bytes + data/dump.s $dump_bytes bytes; trace $trace_bytes bytes"

# --- wall time ---------------------------------------------------------------
# `ranking` and the floor run in turn, each pair in one order or the other;
# the ratio is that of the two medians, and the pairs' own ratios show the
# spread. The floor writes as many trace bytes as `ranking` did.
example_trace_bytes=$( (cd "$example" && "$ranking") | wc -c)
time_against_floor() {
    local dir=$1 fresh=$2 bytes=$3 out=$4
    (cd "$dir" && "$time_pairs" "$runs" "$fresh" rkg.s "$work/trace.out" \
        -- "$ranking" -- "$floor_program" "$bytes" >"$out")
}
time_against_floor "$game" "$input" "$trace_bytes" "$work/pairs.largest"
time_against_floor "$example" "$work/example.rkg.s.input" "$example_trace_bytes" \
    "$work/pairs.example"
# Prints: ranking's median in ms, the floor's, their ratio, the lowest and
# the highest ratio of a pair.
wall_figures() {
    python3 - "$1" <<'EOF_PY'
import statistics, sys
pairs = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
program = statistics.median(p[0] for p in pairs)
floor = statistics.median(p[1] for p in pairs)
ratios = [p[0] / p[1] for p in pairs]
print("%.3f %.3f %.3f %.2f %.2f" % (program / 1000, floor / 1000, program / floor,
                                    min(ratios), max(ratios)))
EOF_PY
}
read -r wall floor ratio low high < <(wall_figures "$work/pairs.largest")
read -r ex_wall ex_floor ex_ratio ex_low ex_high < <(wall_figures "$work/pairs.example")

# --- zero-filled data/dump.s ------------------------------------------------------
median_ms() {
    python3 -c 'import json, statistics, sys
print("%.3f" % (statistics.median(json.load(open(sys.argv[1]))["results"][0]["times"]) * 1000))' "$1"
}
# Three runs: each one scans 2 GiB. The file is refused (exit -1), and the
# trace of some 12 GiB goes nowhere.
(cd "$zeros" && hyperfine --style basic --runs 3 --ignore-failure --export-json "$work/zeros.json" \
    -n zeros "'$ranking' > /dev/null" >>"$work/hyperfine.log" 2>&1)
zeros_ms=$(median_ms "$work/zeros.json")

# --- instructions --------------------------------------------------------------
total_ir() {
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1
    awk '$1 == "summary:" || $1 == "totals:" { print $2; exit }' "$out"
}
restore "$game"
ir=$(cd "$game" && total_ir "$work/callgrind.ranking" "$ranking")
ir_empty=$(cd "$game" && total_ir "$work/callgrind.empty" "$empty")
ir_zeros=$(cd "$zeros_small" && total_ir "$work/callgrind.zeros" "$ranking")
ir_no_result=$(cd "$no_result" && total_ir "$work/callgrind.no-result" "$ranking")
ir_load=$(total_ir "$work/callgrind.load" --toggle-collect='load_ranking_untraced*' \
    "$load_untraced" "$input")

# --- peak memory -----------------------------------------------------------------
# Address space randomization moves the peak by a few hundred KiB from run to
# run; without it the figure repeats exactly. The median of five runs is kept.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    no_aslr=(setarch "$(uname -m)" -R)
fi
max_rss_kib() {
    local dir=$1 out=$2
    shift 2
    local i
    for i in 1 2 3 4 5; do
        restore "$dir"
        (cd "$dir" && "${no_aslr[@]}" /usr/bin/time -f %M -o "$work/rss" "$@" >"$out")
        cat "$work/rss"
    done | sort -n | sed -n 3p
}
rss=$(max_rss_kib "$game" "$work/trace.out" "$ranking")
rss_empty=$(max_rss_kib "$game" /dev/null "$empty")
# The trace of 64 MiB of filler is some 400 MB: it goes nowhere.
rss_big=$(max_rss_kib "$big" /dev/null "$ranking")

# --- report --------------------------------------------------------------------
process_status=0
awk -v wall="$wall" -v floor="$floor" -v ratio="$ratio" -v low="$low" -v high="$high" \
    -v ex_wall="$ex_wall" -v ex_floor="$ex_floor" -v ex_ratio="$ex_ratio" -v ex_low="$ex_low" \
    -v ex_high="$ex_high" -v ir="$ir" -v ir_empty="$ir_empty" -v bytes="$input_bytes" \
    -v rss="$rss" -v rss_empty="$rss_empty" -v rss_big="$rss_big" \
    -v zeros_ms="$zeros_ms" -v zero_bytes="$zero_bytes" -v ir_zeros="$ir_zeros" \
    -v ir_no_result="$ir_no_result" -v zero_small_bytes="$zero_small_bytes" -v runs="$runs" \
    -v ir_load="$ir_load" -v ranking_bytes="$ranking_bytes" '
function verdict(ok) { if (!ok) missed = 1; return ok ? "met" : "MISSED" }
BEGIN {
    per_byte = ir / bytes
    net_per_byte = (ir - ir_empty) / bytes
    printf "\nwall time against the one-process floor (medians of %d pairs run in turn)\n", runs
    printf "  largest ranking         %8.3f ms, floor %8.3f ms   ratio %.2f   (target <= 1.25: %s)\n",
           wall, floor, ratio, verdict(ratio <= 1.25)
    printf "                          pairs from %.2f to %.2f\n", low, high
    printf "  example game            %8.3f ms, floor %8.3f ms   ratio %.2f   (target <= 1.15: %s)\n",
           ex_wall, ex_floor, ex_ratio, verdict(ex_ratio <= 1.15)
    printf "                          pairs from %.2f to %.2f\n", ex_low, ex_high
    printf "\ninstructions (callgrind, whole process)\n"
    printf "  ranking                 %12d Ir   %6.2f per input byte   (target <= 12: %s)\n",
           ir, per_byte, verdict(per_byte <= 12)
    printf "  empty program           %12d Ir\n", ir_empty
    printf "  net of the empty one    %12d Ir   %6.2f per input byte\n", ir - ir_empty, net_per_byte
    printf "  library load, untraced  %12d Ir   %6.2f per rkg.s byte   (load_ranking_untraced alone)\n",
           ir_load, ir_load / ranking_bytes
    printf "\npeak memory (max RSS)\n"
    printf "  ranking                 %8d KiB   +%d KiB over the empty program   (target <= 4096: %s)\n",
           rss, rss - rss_empty, verdict(rss - rss_empty <= 4096)
    printf "  empty program           %8d KiB\n", rss_empty
    diff = rss_big - rss
    if (diff < 0) diff = -diff
    printf "  64 MiB data/dump.s      %8d KiB   %+d KiB against the run above   (same within 64 KiB: %s)\n",
           rss_big, rss_big - rss, verdict(diff <= 64)
    zero_per_byte = (ir_zeros - ir_no_result) / zero_small_bytes
    printf "\nzero-filled data/dump.s (sparse), the example ranking, trace to /dev/null\n"
    printf "  %d GiB wall time        %8.3f s   (median of 3 runs)\n", zero_bytes / 2^30, zeros_ms / 1000
    printf "  instructions            %6.2f per zero byte (%d MiB, less an empty data/dump.s)   (target <= 6: %s)\n",
           zero_per_byte, zero_small_bytes / 2^20, verdict(zero_per_byte <= 6)
    printf "\nprocess targets: %s\n", missed ? "some MISSED" : "all met"
    exit missed ? 3 : 0
}' || process_status=$?

tool_status=0
RUNS=$runs bash "$here/run_tool_bench.sh" "$bin" || tool_status=$?
for status in "$process_status" "$tool_status"; do
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then exit 1; fi
done
if [ "$process_status" -eq 3 ] || [ "$tool_status" -eq 3 ]; then
    echo "targets: some MISSED"
    exit 3
fi
echo "targets: all met"
