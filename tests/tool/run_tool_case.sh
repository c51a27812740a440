#!/usr/bin/env bash
# Runs one case of ranking-tool against a build of it.
#
#   run_tool_case.sh CASE_DIR COMMAND...
#
# COMMAND is the tool, with its emulator in front when there is one. The
# case's input/ is copied into a fresh game directory, the tool runs there
# with the lines of `args` as its arguments and no standard input (the file
# `stdin` when the case has one), and then:
#   expected/exit     the exit status;
#   expected/stdout   standard output, byte for byte, or expected/stdout.grep:
#                     extended regular expressions, one a line, each matching
#                     some line of it; with neither, it must be empty;
#   expected/stderr   the same for standard error (or expected/stderr.grep);
#   expected/files    when present, the game directory's files afterwards (as
#                     list_files prints them), and expected/rkg.s* (rkg.s,
#                     rkg.s.broken, rkg.s.pending, ...) those files, byte for
#                     byte;
#                     when absent, the game directory is byte for byte the input.
# In the outputs the game directory's absolute path reads GAME. When
# RANKING_TARGET is windows, a path below it reads with slashes as on POSIX
# (GAME/other for GAME\other), a file NAME.windows beside an expected file is
# used instead of it where the output differs in more than that, every
# expected line ends in CR LF as the console program writes it, and a case
# with a windows_skip file is skipped (exit 77); the file says why.
# With CASE_LANGUAGE=es the case runs with "--lang es" in front of its
# arguments, and NAME.es (NAME.es.windows) beside an expected output is used
# instead of it where the Spanish output differs; otherwise the messages are
# English whatever the machine's locale (RANKING_LANG=en).
# A case with a file mask_times reads every time of ISO 8601 in UTC
# ("2026-12-21T10:15:00Z", or "2026-12-21T101500Z" in a file's name) as TIME,
# in its outputs, its files' names and the files it compares: the lines that
# the history gets are dated now.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_dir=$1
shift
windows=false
[ "${RANKING_TARGET:-}" = windows ] && windows=true

if $windows && [ -f "$case_dir/windows_skip" ]; then
    echo "skipped on Windows: $(cat "$case_dir/windows_skip")"
    exit 77
fi

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/game" "$work/before"
if [ -d "$case_dir/input" ]; then
    cp -a "$case_dir/input/." "$work/game/"
    cp -a "$case_dir/input/." "$work/before/"
fi
game=$(cd "$work/game" && pwd -P)

args=()
if [ -f "$case_dir/args" ]; then
    mapfile -t args <"$case_dir/args"
fi
language=${CASE_LANGUAGE:-en}
export RANKING_LANG=en
[ "$language" = en ] || args=(--lang "$language" "${args[@]}")

stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin=$case_dir/stdin
(cd "$game" && exec "$@" "${args[@]}" <"$stdin" >"$work/stdout" 2>"$work/stderr")
status=$?

# The expected file for $1, the Windows one where the case has it.
expected_file() {
    if [ "$language" != en ]; then
        if $windows && [ -f "$case_dir/expected/$1.$language.windows" ]; then
            echo "$case_dir/expected/$1.$language.windows"
            return
        elif [ -f "$case_dir/expected/$1.$language" ]; then
            echo "$case_dir/expected/$1.$language"
            return
        fi
    fi
    if $windows && [ -f "$case_dir/expected/$1.windows" ]; then
        echo "$case_dir/expected/$1.windows"
    elif [ -f "$case_dir/expected/$1" ]; then
        echo "$case_dir/expected/$1"
    fi
}

# The output $1 with the game directory's path, as POSIX and as Wine name it,
# written GAME. On Windows the backslashes of a path below it become slashes,
# so that one expected file serves both.
normalized() {
    GAME_POSIX=$game GAME_WINDOWS="Z:${game//\//\\}" WINDOWS=$windows perl -pe '
        s/\Q$ENV{GAME_WINDOWS}\E/GAME/g;
        s/\Q$ENV{GAME_POSIX}\E/GAME/g;
        s{GAME((?:\\[^\\\s:,()"]+)+)}{my $below = $1; $below =~ tr|\\|/|; "GAME$below"}ge
            if $ENV{WINDOWS} eq "true";
    ' "$1"
}

# Standard input with its times read as TIME, for a case with mask_times.
times_masked() {
    if [ -f "$case_dir/mask_times" ]; then
        perl -pe 's/\d{4}-\d\d-\d\dT\d\d:?\d\d:?\d\dZ/TIME/g'
    else
        cat
    fi
}

# $1: stdout or stderr.
check_output() {
    local name=$1 exact grep_file
    normalized "$work/$name" | times_masked >"$work/$name.normalized"
    exact=$(expected_file "$name")
    grep_file=$(expected_file "$name.grep")
    if [ -n "$exact" ]; then
        if $windows; then
            # Output written as bytes (CSV) has its CR LF already.
            perl -pe 's/(?<!\r)\n/\r\n/' "$exact" >"$work/$name.expected"
        else
            cp "$exact" "$work/$name.expected"
        fi
        if ! cmp -s "$work/$name.expected" "$work/$name.normalized"; then
            fail "$name differs"
            diff "$work/$name.expected" "$work/$name.normalized" | head -n 20
        fi
    elif [ -n "$grep_file" ]; then
        tr -d '\r' <"$work/$name.normalized" >"$work/$name.lines"
        while IFS= read -r pattern; do
            grep -Eq -- "$pattern" "$work/$name.lines" || fail "no line of $name matches: $pattern"
        done <"$grep_file"
    elif [ -s "$work/$name" ]; then
        fail "$name is not empty:"
        head -c 1000 "$work/$name"
    fi
}

expected_exit=$(cat "$case_dir/expected/exit")
[ "$status" -eq "$expected_exit" ] || fail "exit status $status, expected $expected_exit"
check_output stdout
check_output stderr

if [ -f "$case_dir/expected/files" ]; then
    list_files "$game" | times_masked >"$work/files_after"
    if ! cmp -s "$case_dir/expected/files" "$work/files_after"; then
        fail "the game directory's files are not the expected ones:"
        diff "$case_dir/expected/files" "$work/files_after"
    fi
    for expected in "$case_dir"/expected/rkg.s*; do
        [ -f "$expected" ] || continue
        name=$(basename "$expected")
        if [ ! -f "$game/$name" ]; then
            fail "$name is missing"
            continue
        fi
        times_masked <"$game/$name" >"$work/compared"
        if ! cmp -s "$expected" "$work/compared"; then
            fail "$name differs"
            show_difference "$expected" "$work/compared"
        fi
    done
elif ! diff -r --no-dereference "$work/before" "$game" >"$work/changes" 2>&1; then
    fail "the game directory changed:"
    head -n 20 "$work/changes"
fi

finish "$(basename "$case_dir")" "$work/stderr"
