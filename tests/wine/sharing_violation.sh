#!/usr/bin/env bash
# While another process holds rkg.s open (for writing, sharing only reads; or
# for reading as fopen does, which does not share deletion), the run must end
# with -1 and leave rkg.s and the directory as they were; once the file is
# released, the same run succeeds.
#
#   sharing_violation.sh HOLD_FILE_COMMAND... -- RANKING_COMMAND...
set -u
. "$(dirname "$0")/../shell/helpers.sh"

hold=()
while [ "$1" != -- ]; do
    hold+=("$1")
    shift
done
shift
ranking=("$@")

work=$(mktemp -d)
trap 'touch "$work/release"; wait; rm -rf "$work"' EXIT
ranking_before='NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg'
ranking_after='NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg'
result='__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&'

run_ranking() {
    status=0
    (cd "$game" && exec "${ranking[@]}" </dev/null >"$work/trace" 2>&1) || status=$?
}

for mode in write read; do
    game=$work/game-$mode
    mkdir -p "$game/data"
    printf '%s' "$ranking_before" >"$game/rkg.s"
    printf '%s' "$result" >"$game/data/dump.s"
    rm -f "$work/ready" "$work/release"

    (cd "$game" && exec "${hold[@]}" "$mode" rkg.s ../ready ../release </dev/null >/dev/null 2>&1) &
    for _ in $(seq 300); do
        [ -f "$work/ready" ] && break
        sleep 0.1
    done
    [ -f "$work/ready" ] || { fail "$mode: the holder never got rkg.s"; continue; }

    run_ranking
    [ "$status" -eq 255 ] || fail "$mode: exit status $status while rkg.s is held, expected 255"
    # Reading is shared: both files load, and only the save is refused.
    grep -q 'PARSER: facil' "$work/trace" || fail "$mode: the run stopped before the save"
    [ "$(cat "$game/rkg.s")" = "$ranking_before" ] || fail "$mode: rkg.s changed while held"
    # The lock file stays for the next run, like any run's, and the result
    # waits in rkg.s.pending for `ranking-tool repair`, written as bytes.
    files=$(cd "$game" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
    [ "$files" = "./data ./data/dump.s ./rkg.s ./rkg.s.lock ./rkg.s.pending " ] ||
        fail "$mode: files left: $files"
    printf '%s\n' "$result" | cmp -s - "$game/rkg.s.pending" ||
        fail "$mode: rkg.s.pending does not hold the result"
    rm -f "$game/rkg.s.pending"

    touch "$work/release"
    wait

    run_ranking
    [ "$status" -eq 0 ] || fail "$mode: exit status $status once released, expected 0"
    [ "$(cat "$game/rkg.s")" = "$ranking_after" ] || fail "$mode: rkg.s not rewritten once released"
done

[ "$failures" -eq 0 ] && echo "held rkg.s: -1 and rkg.s kept while held, for writing or reading; saved once released"
finish sharing_violation "$work/trace"
