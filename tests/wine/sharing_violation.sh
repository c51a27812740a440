#!/usr/bin/env bash
# While another process holds rkg.s open without sharing writes, the run must
# end with -1 and leave rkg.s and the directory as they were; once the file is
# released, the same run succeeds.
#
#   sharing_violation.sh HOLD_FILE_COMMAND... -- RANKING_COMMAND...
set -u
hold=()
while [ "$1" != -- ]; do
    hold+=("$1")
    shift
done
shift
ranking=("$@")

work=$(mktemp -d)
trap 'touch "$work/release"; wait; rm -rf "$work"' EXIT
game=$work/game
mkdir -p "$game/data"
ranking_before='NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg'
ranking_after='NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg'
printf '%s' "$ranking_before" >"$game/rkg.s"
printf '%s' '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
    >"$game/data/dump.s"

(cd "$game" && exec "${hold[@]}" rkg.s ../ready ../release </dev/null >/dev/null 2>&1) &
for _ in $(seq 300); do
    [ -f "$work/ready" ] && break
    sleep 0.1
done
[ -f "$work/ready" ] || { echo "FAIL: the holder never got rkg.s"; exit 1; }

failures=0
status=0
(cd "$game" && exec "${ranking[@]}" </dev/null >"$work/trace" 2>&1) || status=$?
[ "$status" -eq 255 ] || { echo "FAIL: exit status $status while rkg.s is held, expected 255"; failures=1; }
# Reading is shared: both files load, and only the save is refused.
grep -q 'PARSER: facil' "$work/trace" || { echo "FAIL: the run stopped before the save"; failures=1; }
[ "$(cat "$game/rkg.s")" = "$ranking_before" ] || { echo "FAIL: rkg.s changed while held"; failures=1; }
leftover=$(cd "$game" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[ "$leftover" = ". ./data ./data/dump.s ./rkg.s " ] || [ "$leftover" = "./data ./data/dump.s ./rkg.s " ] ||
    { echo "FAIL: files left: $leftover"; failures=1; }

touch "$work/release"
wait

status=0
(cd "$game" && exec "${ranking[@]}" </dev/null >/dev/null 2>&1) || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status once released, expected 0"; failures=1; }
[ "$(cat "$game/rkg.s")" = "$ranking_after" ] || { echo "FAIL: rkg.s not rewritten once released"; failures=1; }

[ "$failures" -eq 0 ] && echo "sharing violation: -1 and rkg.s kept while held; saved once released"
exit "$failures"
