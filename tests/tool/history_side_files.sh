#!/usr/bin/env bash
# The history's name held by a FIFO, which no case of the table can carry:
# history --start, --stop and the listing refuse it without opening it for
# good, check warns of it, and it is left where it is.
#
#   history_side_files.sh TOOL
set -u
. "$(dirname "$0")/../shell/helpers.sh"

tool=$1
need_tool mkfifo coreutils
need_tool timeout coreutils

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=$work/game
mkdir "$game"
printf 'NUMCATESTR=1&REST0=Arena$Zoe~150&NUMCATDESR=0&ZZ=dfg' >"$game/rkg.s"
mkfifo "$game/rkg.s.history"

# $1: expected exit status, $2: a line the output must hold, then the arguments.
expect() {
    local status=$1 pattern=$2
    shift 2
    # A reader blocked on the FIFO would never end: that is the fault looked for.
    timeout 20 "$tool" "$@" "$game" >"$work/out" 2>&1
    local got=$?
    [ "$got" -eq "$status" ] || fail "$* exits $got, expected $status"
    grep -q -- "$pattern" "$work/out" || {
        fail "$*: no line holds: $pattern"
        cat "$work/out"
    }
}

refused='rkg.s.history: not a regular file (a directory, a FIFO or a device), not a file of the game directory.s own'
expect 1 "$refused.*; nothing changed" history --start
expect 1 "$refused.*; nothing changed" history --stop
expect 1 "$refused" history
expect 0 "warning: $refused.*while it is there, no change gets a line in it" check
[ -p "$game/rkg.s.history" ] || fail "the FIFO is gone"
ls "$game" | grep -q 'stopped' && fail "a stopped history was made"

finish history_side_files "$work/out"
