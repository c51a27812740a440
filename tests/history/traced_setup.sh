# Sourced by the history's tests that act on system calls through strace:
# the programs given (PROGRAM [TOOL] [CAPI_CLI]) as absolute paths, an
# empty one where not given, the checker, and a work folder removed at exit.
. "$(dirname "$0")/../shell/helpers.sh"

absolute() { [ -n "$1" ] && echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
program=$(absolute "$1")
tool=$(absolute "${2:-}")
capi_cli=$(absolute "${3:-}")
check=$(dirname "$0")/history_check.py
need_tool strace strace
need_tool python3 python3
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"
