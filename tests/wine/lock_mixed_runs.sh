#!/usr/bin/env bash
# Native runs and Windows runs under Wine, started together on one ranking,
# all with the same result: the lock must exclude across the two worlds, so
# that the final file holds exactly one entry for each run that exited 0.
# The result appears only a second after the start, so that the first runs
# of both worlds are all in the ranking, waiting for it, at the same time:
# each waits under its lock, and without one lock for both worlds, they all
# read the same old ranking.
#
#   lock_mixed_runs.sh [--history] ROUNDS NATIVE_PROGRAM -- WINDOWS_COMMAND...
#
# Each round starts 4 native and 4 Windows runs; every second round with a
# directory at rkg.s.lock, so that both worlds lock rkg.s itself (the native
# runs still move their file over it, the Windows runs rewrite it in place). Prints the exits and the
# entries of every round; fails when any round's file is not the ranking
# with exactly the entries of the runs that succeeded. With --history, the
# history is kept too: it must then hold one line for each run that exited
# 0, each starting from the rkg.s the line before left, the last one's the
# rkg.s there now.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

history=false
if [ "$1" = --history ]; then
    history=true
    shift
fi
check=$(cd "$(dirname "$0")/../history" && pwd)/history_check.py
rounds=$1
native=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
[ "$1" = -- ] && shift
windows=("$@")

work=$(mktemp -d)
trap 'wait; rm -rf "$work"' EXIT
game=$work/game
mkdir -p "$game/data"
printf '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
    >"$work/dump.s"

# A large ranking, so that each run takes long enough to overlap the others;
# $1 entries of Ana before Luis.
big_ranking() {
    awk -v entries="$1" 'BEGIN {
        printf "NUMCATESTR=1000&REST0=Facil"
        for (i = 0; i < entries; i++) printf "$Ana~150"
        printf "$Luis~120&"
        for (i = 1; i < 1000; i++) printf "REST%d=Category %d$Player %d~%d&", i, i, i, i
        printf "NUMCATDESR=0&ZZ=dfg"
    }'
}

per_world=4
for round in $(seq "$rounds"); do
    big_ranking 0 >"$game/rkg.s"
    rm -rf "$work"/status.* "$game/data/dump.s" "$game/rkg.s.lock" "$game"/rkg.s.history*
    $history && : >"$game/rkg.s.history"
    lock=file
    if [ $((round % 2)) -eq 0 ]; then
        mkdir "$game/rkg.s.lock"
        lock=directory
    fi
    mkfifo "$work/start"
    exec 8<>"$work/start"
    for k in $(seq "$per_world"); do
        for world in native windows; do
            (
                read -r _ <"$work/start"
                if [ "$world" = native ]; then
                    command=("$native")
                else
                    command=("${windows[@]}")
                fi
                (cd "$game" && exec "${command[@]}" </dev/null >/dev/null 2>&1 8>&-)
                echo $? >"$work/status.$world.$k"
            ) &
        done
    done
    printf 'go\n%.0s' $(seq $((2 * per_world))) >&8
    sleep 1
    cp "$work/dump.s" "$work/dump.s.new"
    mv "$work/dump.s.new" "$game/data/dump.s"
    wait
    exec 8>&-
    rm -f "$work/start"
    succeeded=0
    exits=
    for file in "$work"/status.*; do
        status=$(cat "$file")
        exits="$exits $(basename "$file" | cut -d. -f2):$status"
        [ "$status" -eq 0 ] && succeeded=$((succeeded + 1))
    done
    entries=$(grep -o 'Ana~150' "$game/rkg.s" | wc -l)
    echo "round $round (lock $lock): $succeeded of $((2 * per_world)) runs exited 0, $entries entries;$exits"
    big_ranking "$succeeded" >"$work/expected"
    cmp -s "$work/expected" "$game/rkg.s" ||
        fail "round $round: rkg.s is not the ranking with the $succeeded entries of the runs that succeeded"
    leftovers=$(cd "$game" && ls -a | grep -c '^rkg[.]s[.]tmp')
    [ "$leftovers" -eq 0 ] || fail "round $round: $leftovers temporary files left"
    if $history; then
        big_ranking 0 >"$work/before"
        python3 "$check" chain "$game/rkg.s.history" "$game/rkg.s" --start "$work/before" \
            --count "ranking=$succeeded" || failures=$((failures + 1))
    fi
done
finish mixed_runs /dev/null
