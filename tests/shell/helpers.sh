# Helpers shared by the test scripts; source it after `set -u`.
#
# A script counts its failed checks in $failures through `fail`, and ends
# with `finish NAME STDERR_FILE`. Exit 77 means skipped (ctest's
# SKIP_RETURN_CODE), only when a tool or a right that a case needs is missing.

failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

skip() {
    echo "SKIPPED: $*"
    exit 77
}

# $1: the command, $2: the Debian package that has it.
need_tool() {
    command -v "$1" >/dev/null || skip "$1 is not installed (Debian package: $2)"
}

need_root() {
    [ "$(id -u)" -eq 0 ] || skip "needs root to $1"
}

# Every file below $1, with its type, in a stable order.
list_files() {
    (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort)
}

# Shows where two files first differ, with a few bytes of context.
show_difference() {
    cmp "$1" "$2" | head -n 1
    echo "expected:"
    od -An -c "$1" | head -n 8
    echo "got:"
    od -An -c "$2" | head -n 8
}

# Exits 1 with the program's standard error ($2) when a check failed, else 0.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "case $1: $failures check(s) failed; program's stderr:"
        head -c 2000 "$2"
        exit 1
    fi
    echo "case $1: passed"
    exit 0
}
