#!/usr/bin/env bash
# Benchmark of ranking-tool and of the library on the largest ranking file.
#
#   bash bench/run_tool_bench.sh [BUILD_DIR]
#
# RUNS=N sets the timed runs of each command (50 by default); BUILD_DIR, or
# BENCH_BUILD_DIR when no argument is given, sets the build folder
# (build/bench by default). bench/run_process_bench.sh runs it last.
# Configures and builds the "bench" preset there, makes the inputs in its
# tool-bench folder, and prints against their targets:
#   - the median wall time (hyperfine, after warm-up runs, output to
#     /dev/null) of `ranking-tool show`, `show --json`, `check` and
#     `repair --dry-run` on the largest ranking with the result file of the
#     whole-process benchmark, of `merge --dry-run` of a second ranking as
#     large, and of `merge --keep-duplicates --dry-run` of a copy of the
#     largest, each beside its instructions (callgrind, whole process);
#   - the instructions of the calls ranking_open, ranking_predict and
#     ranking_record (callgrind, counted inside the call), the last two with
#     that result, which enters the last category of the standard table, and
#     the library's own load of the file, untraced, which ranking_open does.
# Exits 0 when every target is met, 3 when one is missed, 1 on an error.
# Needs hyperfine, valgrind and python3 (Debian: hyperfine valgrind python3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${RUNS:-50}
bin=${1:-${BENCH_BUILD_DIR:-$root/build/bench}}

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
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
tool=$bin/tool/ranking-tool
make_inputs=$bin/bench/make_bench_inputs
load_untraced=$bin/bench/load_untraced
library_calls=$bin/bench/library_calls

work=$bin/tool-bench
rm -rf "$work"
game=$work/game
other=$work/other
twin=$work/twin
library_game=$work/library-game
mkdir -p "$game/data" "$other" "$twin" "$library_game"
input=$work/rkg.s.input
"$make_inputs" ranking "$input"
"$make_inputs" other "$other/rkg.s"
"$make_inputs" result "$game/data/dump.s"
cp "$input" "$game/rkg.s"
cp "$input" "$twin/rkg.s"
cp -a "$game/data" "$library_game/data"
restore_library_game() { cp "$input" "$library_game/rkg.s"; }

# The result as ranking_predict and ranking_record take it, read back from
# the result file so that both enter what a run enters.
mapfile -t result < <(python3 - "$game/data/dump.s" <<'EOF_PY'
import sys
fields = dict(part.split("=", 1) for part in open(sys.argv[1]).read().split("&") if "=" in part)
for key in ("__ultimoGanador", "__ultimaPuntuacion", "__tipoJuego", "__categoriaJuego"):
    print(fields[key])
EOF_PY
)

# Sets `line` to the command named, on the largest ranking. The merges
# write nothing, so each run merges into the same file: the other ranking,
# whose entries all differ, and a copy of the largest itself, each of whose
# entries --keep-duplicates enters again.
commands=("show" "show --json" "check" "repair --dry-run" "merge --dry-run"
    "merge --keep-duplicates --dry-run")
command_line() {
    case $1 in
    "merge --dry-run") line=("$tool" merge --dry-run "$other" "$game") ;;
    "merge --keep-duplicates --dry-run")
        line=("$tool" merge --keep-duplicates --dry-run "$twin" "$game")
        ;;
    *)
        read -r -a line <<<"$1"
        line=("$tool" "${line[@]}" "$game")
        ;;
    esac
}
# Each must succeed once before it is timed.
for name in "${commands[@]}"; do
    command_line "$name"
    if ! "${line[@]}" >/dev/null 2>"$work/error"; then
        echo "ranking-tool $name failed on the largest ranking:" >&2
        cat "$work/error" >&2
        exit 1
    fi
done

# --- wall time -----------------------------------------------------------------
median_ms() {
    python3 -c 'import json, statistics, sys
print("%.3f" % (statistics.median(json.load(open(sys.argv[1]))["results"][0]["times"]) * 1000))' "$1"
}
total_ir() {
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1
    awk '$1 == "summary:" || $1 == "totals:" { print $2; exit }' "$out"
}
tool_rows=$work/tool.rows
: >"$tool_rows"
i=0
for name in "${commands[@]}"; do
    i=$((i + 1))
    command_line "$name"
    # Without a shell, hyperfine splits the line as a POSIX shell would.
    hyperfine --style basic -N --output=null --warmup 3 --runs "$runs" \
        --export-json "$work/tool.$i.json" -n "$name" "$(printf '%q ' "${line[@]}")" \
        >>"$work/hyperfine.log" 2>&1
    ir=$(total_ir "$work/callgrind.tool.$i" "${line[@]}")
    printf '%s\t%s\t%s\n' "$name" "$(median_ms "$work/tool.$i.json")" "$ir" >>"$tool_rows"
done

# --- instructions of the library's calls ---------------------------------------
# A call that fails counts less than one that works: each must work once.
for call in open predict record; do
    restore_library_game
    if ! "$library_calls" "$call" "$library_game" "${result[@]}" 2>"$work/error"; then
        echo "ranking_$call failed on the largest ranking:" >&2
        cat "$work/error" >&2
        exit 1
    fi
done
restore_library_game
ir_load=$(total_ir "$work/callgrind.load" --toggle-collect='load_ranking_untraced*' \
    "$load_untraced" "$input")
ir_open=$(total_ir "$work/callgrind.open" --toggle-collect=ranking_open \
    "$library_calls" open "$library_game")
ir_predict=$(total_ir "$work/callgrind.predict" --toggle-collect=ranking_predict \
    "$library_calls" predict "$library_game" "${result[@]}")
ir_record=$(total_ir "$work/callgrind.record" --toggle-collect=ranking_record \
    "$library_calls" record "$library_game" "${result[@]}")
restore_library_game

# --- report --------------------------------------------------------------------
awk -F '\t' -v runs="$runs" -v ir_load="$ir_load" -v ir_open="$ir_open" \
    -v ir_predict="$ir_predict" -v ir_record="$ir_record" '
function verdict(ok) { if (!ok) missed = 1; return ok ? "met" : "MISSED" }
BEGIN { printf "\nranking-tool on the largest ranking (medians of %d runs; callgrind, whole process)\n", runs }
{
    printf "  %-34s %8.3f ms   %7.1f M Ir   (target <= 50 ms: %s)\n", $1, $2, $3 / 1e6,
           verdict($2 <= 50)
}
END {
    printf "\nthe library on the largest ranking (callgrind, inside the call)\n"
    printf "  load, untraced          %12d Ir   (load_ranking_untraced alone)\n", ir_load
    # In 1.1.0 ranking_open formatted the whole trace and threw it away: 15.46 M.
    printf "  ranking_open            %12d Ir   %.3f times the load   (target <= 1.10 times, and <= 5150000, a third of 1.1.0: %s)\n",
           ir_open, ir_open / ir_load, verdict(ir_open <= 1.10 * ir_load && ir_open <= 5150000)
    # The targets of the two calls below are 1.1 times what they took when
    # they were first counted with this result: 0.497 M and 10.93 M.
    printf "  ranking_predict         %12d Ir   (target <= 550000: %s)\n", ir_predict,
           verdict(ir_predict <= 550000)
    printf "  ranking_record          %12d Ir   (target <= 12000000: %s)\n", ir_record,
           verdict(ir_record <= 12000000)
    printf "\ntool and library targets: %s\n", missed ? "some MISSED" : "all met"
    exit missed ? 3 : 0
}' "$tool_rows"
