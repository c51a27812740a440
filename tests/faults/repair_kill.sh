#!/usr/bin/env bash
# `ranking-tool repair` killed at each of its system calls in turn, from the
# taking of the lock to its exit, and then run again. After the kill rkg.s
# must be whole, the old ranking or the repaired one; after the second
# repair it must be the repaired one, with every pending result entered
# exactly once (the results have distinct winners, so a second entry would
# show), and nothing but rkg.s, its lock and rkg.s.broken left beside it.
#
#   repair_kill.sh CASE TOOL
#
# CASE: pending (a good rkg.s and three pending results) or broken (a
# refused rkg.s, salvaged and set aside, and the same results).
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_name=$1
[ -n "${2:-}" ] || skip "the build has no ranking-tool"
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
need_tool strace strace
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"

case $case_name in
    pending) ranking='NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg' ;;
    broken) ranking='NUMCATESTR=3&REST0=Facil$Luis~120&REST1=Nivel 1$Eva~300$Ma' ;;
    *) echo "unknown case $case_name"; exit 2 ;;
esac

seed() {
    rm -rf "$1"
    mkdir -p "$1"
    printf '%s' "$ranking" >"$1/rkg.s"
    {
        printf '__ultimaPuntuacion=150&__ultimoGanador=Zoe&__tipoJuego=estandar&'
        printf '__categoriaJuego=facil&\n'
        printf '__ultimaPuntuacion=7&__ultimoGanador=Max&__tipoJuego=torneo&'
        printf '__categoriaJuego=Copa&\n'
        printf '__ultimaPuntuacion=90&__ultimoGanador=Ida&__tipoJuego=estandar&'
        printf '__categoriaJuego=FACIL&\n'
    } >"$1/rkg.s.pending"
}

# The repair as it should end, unkilled.
seed "$work/expected"
"$tool" repair "$work/expected" >/dev/null 2>"$work/stderr" || fail "the plain repair failed"
list_files "$work/expected" >"$work/files_expected"
printf '%s' "$ranking" >"$work/old"

# Every system call from the lock on, as NAME:ORDINAL, the ordinal counting
# the calls of that name from the start, as strace's when= does.
seed "$work/probe_game"
strace -o "$work/probe" "$tool" repair "$work/probe_game" >/dev/null 2>&1
awk '/^[a-z_0-9]+\(/ {
        name = $0; sub(/\(.*/, "", name); n[name]++
        if (!started && index($0, "rkg.s.lock")) started = 1
        if (started) print name ":" n[name]
    }' "$work/probe" >"$work/points"
[ -s "$work/points" ] || fail "the traced repair showed no call on the lock"

game=$work/game
kills=0
while IFS=: read -r call when; do
    seed "$game"
    # In a subshell, whose notice of the kill goes nowhere.
    (
        strace -o "$work/strace" -e trace="$call" -e inject="$call:signal=SIGKILL:when=$when" \
            "$tool" repair "$game" >/dev/null 2>>"$work/stderr"
        echo $? >"$work/status"
    ) 2>/dev/null
    status=$(cat "$work/status")
    [ "$status" -eq 137 ] || { fail "$call #$when: exit status $status, expected a kill"; continue; }
    kills=$((kills + 1))
    cmp -s "$work/old" "$game/rkg.s" || cmp -s "$work/expected/rkg.s" "$game/rkg.s" ||
        fail "$call #$when: after the kill rkg.s is neither the old nor the repaired ranking"
    "$tool" repair "$game" >"$work/second" 2>>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "$call #$when: the second repair exited $status"
    cmp -s "$work/expected/rkg.s" "$game/rkg.s" || {
        fail "$call #$when: after the second repair rkg.s is not the repaired ranking:"
        cat "$game/rkg.s"; echo
    }
    list_files "$game" | cmp -s "$work/files_expected" - ||
        fail "$call #$when: left $(list_files "$game" | tr '\n' ' ')"
    if [ -f "$work/expected/rkg.s.broken" ]; then
        cmp -s "$work/old" "$game/rkg.s.broken" || fail "$call #$when: rkg.s.broken is not the old file"
    fi
done <"$work/points"
echo "killed at $kills system calls"

finish "repair_kill_$case_name" "$work/stderr"
