#!/usr/bin/env bash
# Whole-process benchmark of `ranking` on the largest ranking file.
#
#   bash bench/run_process_bench.sh        (RUNS=N sets the timed runs, 50 by default)
#
# Configures and builds the "bench" preset, makes the inputs in
# build/bench/process-bench, and prints for `ranking` (trace to a file):
#   - the median wall time, beside the floor measured in the same run: cat
#     copying the input and the trace, and dd writing the new ranking file
#     with a sync to disk;
#   - instructions per input byte (callgrind), raw and less an empty program;
#   - peak memory (max RSS), beside the empty program, and again with a
#     64 MiB data/dump.s whose keys stand at its very end.
# Exits 0 when every target is met, 3 when one is missed, 1 on an error.
# Needs hyperfine, valgrind, GNU time and python3 (Debian: hyperfine valgrind
# time python3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${RUNS:-50}

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v valgrind >/dev/null || missing+=(valgrind)
[ -x /usr/bin/time ] || missing+=(time)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
    echo "missing tools; install them with: apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "building the bench preset..."
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
bin=$root/build/bench
ranking=$bin/ranking
empty=$bin/bench/empty_program
make_inputs=$bin/bench/make_bench_inputs

work=$bin/process-bench
rm -rf "$work"
mkdir -p "$work/game/data" "$work/big/data"
game=$work/game
big=$work/big
input=$work/rkg.s.input
"$make_inputs" ranking "$input"
"$make_inputs" result "$game/data/dump.s"
"$make_inputs" big-result "$big/data/dump.s"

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
# Every command runs through the shell, whose own start hyperfine subtracts.
# The runs are split into rounds that take the commands in turn, so that a
# change in the machine's load meets all of them alike; each median is taken
# over the runs of every round.
cat_floor="cat '$input' > '$work/copy.input'; cat '$work/trace.first' > '$work/copy.trace'"
dd_floor="dd if='$work/rkg.s.after' of='$work/copy.rkg' conv=fsync status=none"
rounds=5
per_round=$(((runs + rounds - 1) / rounds))
for round in $(seq "$rounds"); do
    (cd "$game" && hyperfine --style basic --warmup 2 --runs "$per_round" \
        --prepare "cp '$input' '$game/rkg.s'" \
        --export-json "$work/wall.$round.json" \
        -n ranking "'$ranking' > '$work/trace.out'" \
        -n floor "$cat_floor; $dd_floor" \
        -n cat "$cat_floor" \
        -n dd "$dd_floor" >>"$work/hyperfine.log" 2>&1)
done
python3 - "$work"/wall.*.json >"$work/wall.txt" <<'EOF_PY'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
for name, values in times.items():
    print(name, "%.3f" % (statistics.median(values) * 1000), len(values))
EOF_PY
median_ms() { awk -v name="$1" '$1 == name { print $2 }' "$work/wall.txt"; }
wall=$(median_ms ranking)
floor=$(median_ms floor)
cat_only=$(median_ms cat)
dd_only=$(median_ms dd)
runs=$(awk '$1 == "ranking" { print $3 }' "$work/wall.txt")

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
awk -v wall="$wall" -v floor="$floor" -v cat_only="$cat_only" -v dd_only="$dd_only" \
    -v ir="$ir" -v ir_empty="$ir_empty" -v bytes="$input_bytes" \
    -v rss="$rss" -v rss_empty="$rss_empty" -v rss_big="$rss_big" -v runs="$runs" -v rounds="$rounds" '
function verdict(ok) { if (!ok) missed = 1; return ok ? "met" : "MISSED" }
BEGIN {
    per_byte = ir / bytes
    net_per_byte = (ir - ir_empty) / bytes
    printf "\nwall time (median of %d runs each, in %d rounds)\n", runs, rounds
    printf "  ranking                 %8.3f ms\n", wall
    printf "  floor: cat + dd fsync   %8.3f ms   ranking/floor %.2f   (target <= 1.5: %s)\n",
           floor, wall / floor, verdict(wall <= 1.5 * floor)
    printf "    cat input and trace   %8.3f ms   ranking/cat   %.2f\n", cat_only, wall / cat_only
    printf "    dd new file, fsync    %8.3f ms\n", dd_only
    printf "\ninstructions (callgrind, whole process)\n"
    printf "  ranking                 %12d Ir   %6.2f per input byte   (target <= 50: %s)\n",
           ir, per_byte, verdict(per_byte <= 50)
    printf "  empty program           %12d Ir\n", ir_empty
    printf "  net of the empty one    %12d Ir   %6.2f per input byte\n", ir - ir_empty, net_per_byte
    printf "\npeak memory (max RSS)\n"
    printf "  ranking                 %8d KiB   +%d KiB over the empty program   (target <= 4096: %s)\n",
           rss, rss - rss_empty, verdict(rss - rss_empty <= 4096)
    printf "  empty program           %8d KiB\n", rss_empty
    diff = rss_big - rss
    if (diff < 0) diff = -diff
    printf "  64 MiB data/dump.s      %8d KiB   %+d KiB against the run above   (same within 64 KiB: %s)\n",
           rss_big, rss_big - rss, verdict(diff <= 64)
    printf "\ntargets: %s\n", missed ? "some MISSED" : "all met"
    exit missed ? 3 : 0
}'
