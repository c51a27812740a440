#!/usr/bin/env bash
# ranking-tool whose standard output cannot be written (/dev/full): a message,
# never a silent success; exit 1 when nothing changed, and 3 when a change was
# saved, so that a script does not take it for "nothing changed" and try again.
#
#   full_stdout.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# $1: the expected status; the rest: the tool's arguments.
expect() {
    local expected=$1 status
    shift
    "$tool" "$@" >/dev/full 2>"$work/stderr"
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "$*: exit $status, expected $expected"
        failed=1
    fi
    if ! grep -q '^ranking-tool: cannot write to standard output$' "$work/stderr"; then
        echo "$*: no message on stderr:"
        cat "$work/stderr"
        failed=1
    fi
}

ranking='NUMCATESTR=1&REST0=Facil$Zoe~150$Luis~120&NUMCATDESR=0&ZZ=dfg'
printf '%s' "$ranking" >"$work/rkg.s"
expect 1 show "$work"
expect 1 remove --dry-run --table standard --category Facil --rank 1 "$work"
[ "$(cat "$work/rkg.s")" = "$ranking" ] || { echo "the dry run changed rkg.s"; failed=1; }
expect 3 remove --table standard --category Facil --rank 1 "$work"
grep -q '^ranking-tool: the change was saved, but its report could not be written$' \
    "$work/stderr" || { echo "remove: no word that the change was saved"; failed=1; }
[ "$(cat "$work/rkg.s")" = 'NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg' ] ||
    { echo "remove did not save rkg.s:"; cat "$work/rkg.s"; failed=1; }
[ "$failed" -eq 0 ] && echo "passed"
exit "$failed"
