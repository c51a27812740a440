#!/usr/bin/env bash
# Runs one end-to-end case against a build of the program.
#
#   run_case.sh CASE_DIR COMMAND...
#
# COMMAND is the program, with its emulator in front when there is one. The
# case's input/ is copied into a fresh game directory, the program runs there
# with no standard input, and then these must hold:
#   expected/exit    the exit status as a POSIX shell sees it (-1 reads 255);
#   expected/rkg.s   the ranking file afterwards (absent: the input's, or none);
#   expected/stdout  the trace, byte for byte (absent only where a case says
#                    expected/stdout_unchecked);
#   the files of the game directory are the ones the input had, and the
#                    lock file rkg.s.lock where rkg.s was a file (kept, never
#                    removed; a missing rkg.s gets none);
#   expected/rkg.s.pending  when present, the results the run kept for
#                    `ranking-tool repair`, byte for byte; when absent, the
#                    run must have made no rkg.s.pending;
#   min_seconds      when present, the run took at least that long (the pauses);
#   nothing was written to standard error.
# A case with a windows_skip file is skipped (exit 77) when RANKING_TARGET is
# windows; the file says why it cannot hold there.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_dir=$1
shift

if [ "${RANKING_TARGET:-}" = windows ] && [ -f "$case_dir/windows_skip" ]; then
    echo "skipped on Windows: $(cat "$case_dir/windows_skip")"
    exit 77
fi

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
# Named in Polish and Japanese, with a space: the program's relative paths
# must work in any directory a game is installed in.
game="$work/Gra Łódź 日本"
mkdir "$game"
if [ -d "$case_dir/input" ]; then
    cp -a "$case_dir/input/." "$game/"
fi

list_files "$game" >"$work/files_before"
files_expected=$work/files_before
if [ -f "$game/rkg.s" ]; then
    files_expected=$work/files_expected
    { cat "$work/files_before"; echo "f ./rkg.s.lock"; } | LC_ALL=C sort >"$files_expected"
fi
if [ -f "$case_dir/expected/rkg.s.pending" ] && [ ! -f "$game/rkg.s.pending" ]; then
    { cat "$files_expected"; echo "f ./rkg.s.pending"; } | LC_ALL=C sort >"$work/files_pending"
    files_expected=$work/files_pending
fi

args=()
if [ -f "$case_dir/args" ]; then
    mapfile -t args <"$case_dir/args"
fi

start=$(date +%s.%N)
(cd "$game" && exec "$@" "${args[@]}" </dev/null >"$work/stdout" 2>"$work/stderr")
status=$?
end=$(date +%s.%N)

expected_exit=$(cat "$case_dir/expected/exit")
[ "$status" -eq "$expected_exit" ] || fail "exit status $status, expected $expected_exit"

list_files "$game" >"$work/files_after"
if ! cmp -s "$files_expected" "$work/files_after"; then
    fail "the game directory's files changed:"
    diff "$files_expected" "$work/files_after"
fi

if [ -f "$case_dir/expected/rkg.s" ]; then
    expected_ranking=$case_dir/expected/rkg.s
elif [ -f "$case_dir/input/rkg.s" ]; then
    expected_ranking=$case_dir/input/rkg.s
else
    expected_ranking=
fi
if [ -n "$expected_ranking" ]; then
    if ! cmp -s "$expected_ranking" "$game/rkg.s"; then
        fail "rkg.s differs"
        show_difference "$expected_ranking" "$game/rkg.s"
    fi
fi

if [ -f "$case_dir/expected/rkg.s.pending" ] &&
    ! cmp -s "$case_dir/expected/rkg.s.pending" "$game/rkg.s.pending"; then
    fail "rkg.s.pending differs"
    show_difference "$case_dir/expected/rkg.s.pending" "$game/rkg.s.pending"
fi

if [ -f "$case_dir/expected/stdout" ]; then
    if ! cmp -s "$case_dir/expected/stdout" "$work/stdout"; then
        fail "the trace differs"
        show_difference "$case_dir/expected/stdout" "$work/stdout"
    fi
elif [ ! -f "$case_dir/expected/stdout_unchecked" ]; then
    fail "the case has no expected/stdout"
fi

if [ -f "$case_dir/min_seconds" ]; then
    min=$(cat "$case_dir/min_seconds")
    if ! awk -v s="$start" -v e="$end" -v m="$min" 'BEGIN { exit !(e - s >= m) }'; then
        fail "the run took less than $min s"
    fi
fi

# The trace is the program's only output.
if [ -s "$work/stderr" ]; then
    fail "the program wrote to standard error"
fi

finish "$(basename "$case_dir")" "$work/stderr"
