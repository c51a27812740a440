#!/usr/bin/env bash
# ranking-tool whose standard output cannot be written (/dev/full): exit 1
# and a message, never a silent success.
#
#   full_stdout.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg' >"$work/rkg.s"
"$tool" show "$work" >/dev/full 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || { echo "exit $status, expected 1"; exit 1; }
grep -q '^ranking-tool: cannot write to standard output$' "$work/stderr" ||
    { echo "no message on stderr:"; cat "$work/stderr"; exit 1; }
echo "passed"
