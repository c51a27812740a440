#!/usr/bin/env bash
# Processes contend for the lock of one ranking. While another process holds
# it, a run waits, and enters its result once the lock is let go; runs
# started together all enter theirs, also where a directory stands at the
# lock file's name (the runs then lock rkg.s itself and rewrite it in place).
#
#   lock_contention.sh HOLD_LOCK_COMMAND... -- RANKING_COMMAND...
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
ranking_once='NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg'
result='__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&'

game=$work/game
mkdir -p "$game/data"
printf '%s' "$ranking_before" >"$game/rkg.s"
printf '%s' "$result" >"$game/data/dump.s"

run_ranking() {
    (cd "$game" && exec "${ranking[@]}" </dev/null >/dev/null 2>&1)
}

# A holder has the lock: the run must still be waiting well inside its limit.
(cd "$game" && exec "${hold[@]}" rkg.s ../ready ../release </dev/null >/dev/null 2>&1) &
holder=$!
for _ in $(seq 300); do
    [ -f "$work/ready" ] && break
    sleep 0.1
done
if [ -f "$work/ready" ]; then
    run_ranking &
    waiting=$!
    sleep 5
    if kill -0 "$waiting" 2>/dev/null; then
        [ "$(cat "$game/rkg.s")" = "$ranking_before" ] || fail "rkg.s changed while the lock was held"
    else
        fail "the run did not wait for the lock"
    fi
    touch "$work/release"
    wait "$holder"
    status=0
    wait "$waiting" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status once the lock was let go, expected 0"
    [ "$(cat "$game/rkg.s")" = "$ranking_once" ] || fail "the waiting run did not enter its result"
else
    fail "the holder never got the lock"
fi

# Runs at once on the same result: each must add its entry. A large ranking
# makes each run long enough to overlap the others.
runs=8
big_ranking() {
    awk -v entries="$1" 'BEGIN {
        printf "NUMCATESTR=1000&REST0=Facil"
        for (i = 0; i < entries; i++) printf "$Ana~150"
        printf "$Luis~120&"
        for (i = 1; i < 1000; i++) printf "REST%d=Category %d$Player %d~%d&", i, i, i, i
        printf "NUMCATDESR=0&ZZ=dfg"
    }'
}
runs_at_once() {
    big_ranking 0 >"$game/rkg.s"
    big_ranking "$runs" >"$work/expected"
    pids=()
    for _ in $(seq "$runs"); do
        run_ranking &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        status=0
        wait "$pid" || status=$?
        [ "$status" -eq 0 ] || fail "$1: a run of $runs at once exited $status"
    done
    cmp -s "$work/expected" "$game/rkg.s" ||
        fail "$1: $runs runs at once: $(grep -o 'Ana~150' "$game/rkg.s" | wc -l) entries of $runs entered"
    files=$(cd "$game" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
    [ "$files" = "./data ./data/dump.s ./rkg.s ./rkg.s.lock " ] || fail "$1: files left: $files"
}
runs_at_once "lock file"
rm -f "$game/rkg.s.lock"
mkdir "$game/rkg.s.lock"
runs_at_once "a directory at rkg.s.lock"
[ -d "$game/rkg.s.lock" ] || fail "rkg.s.lock is no longer the directory"

[ "$failures" -eq 0 ] && echo "lock held: the run waited, then entered its result; $runs runs at once all entered theirs, with a lock file and with a directory in its place"
finish lock_contention /dev/null
