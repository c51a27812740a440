#!/usr/bin/env bash
# `ranking-tool repair` stopped at each of its system calls in turn, from the
# taking of the lock to its exit: killed there, or the call failed with EIO
# (and ENOSPC where a call writes). After a kill rkg.s must be whole, the old
# ranking or the repaired one, and then, whatever comes next, (a) repair
# again, (b) a game's run then repair, (c) an edit then repair, every
# pending result must be in rkg.s exactly once (the results have distinct
# winners, so a second entry would show) and no journal left. After a failed
# call, repair may exit 0 only with every result in rkg.s once; otherwise a
# second repair must get there.
#
#   repair_kill.sh CASE TOOL [PROGRAM]
#
# CASE: pending (a good rkg.s and three pending results) or broken (a
# refused rkg.s, salvaged and set aside, and the same results). Without
# PROGRAM, the run of (b) is left out.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_name=$1
[ -n "${2:-}" ] || skip "the build has no ranking-tool"
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
program=
[ -n "${3:-}" ] && program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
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
winners=(Zoe Max Ida)

seed() {
    rm -rf "$1"
    mkdir -p "$1/data"
    printf '%s' "$ranking" >"$1/rkg.s"
    {
        printf '__ultimaPuntuacion=150&__ultimoGanador=Zoe&__tipoJuego=estandar&'
        printf '__categoriaJuego=facil&\n'
        printf '__ultimaPuntuacion=7&__ultimoGanador=Max&__tipoJuego=torneo&'
        printf '__categoriaJuego=Copa&\n'
        printf '__ultimaPuntuacion=90&__ultimoGanador=Ida&__tipoJuego=estandar&'
        printf '__categoriaJuego=FACIL&\n'
    } >"$1/rkg.s.pending"
    printf '__ultimaPuntuacion=55&__ultimoGanador=Run&__tipoJuego=estandar&__categoriaJuego=facil&' \
        >"$1/data/dump.s"
}

# How many entries of player $2 rkg.s of $1 holds.
entries_of() {
    grep -o "[\$]$2~" "$1/rkg.s" | wc -l
}

# Every pending result once, no journal and no pending file left. $1: the
# game, $2: what happened.
check_once() {
    local name count
    for name in "${winners[@]}"; do
        count=$(entries_of "$1" "$name")
        [ "$count" -eq 1 ] || fail "$2: $name is in rkg.s $count times"
    done
    for name in rkg.s.entering rkg.s.entered rkg.s.undoing rkg.s.pending; do
        [ -e "$1/$name" ] && fail "$2: $name is left"
    done
}

# The repair as it should end, unstopped.
seed "$work/expected"
"$tool" repair "$work/expected" >/dev/null 2>"$work/stderr" || fail "the plain repair failed"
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

# Runs the repair with strace's injection $1 (signal=SIGKILL, error=EIO, ...)
# at call $2 number $3; its exit status goes to $work/status.
stopped_repair() {
    seed "$game"
    # In a subshell, whose notice of the kill goes nowhere.
    (
        strace -o "$work/strace" -e trace="$2" -e inject="$2:$1:when=$3" \
            "$tool" repair "$game" >/dev/null 2>>"$work/stderr"
        echo $? >"$work/status"
    ) 2>/dev/null
}

# True when the run traced to $work/strace made fewer than $2 calls of $1:
# the point counted on the probe lies past the end of this run (the calls a
# run makes can vary, as under a sanitizer), and there was nothing to stop.
ended_before() {
    [ "$(grep -c "^$1(" "$work/strace")" -lt "$2" ]
}

kills=0
faults=0
passed=0
while IFS=: read -r call when; do
    for next in repair run edit; do
        [ "$next" = run ] && [ -z "$program" ] && continue
        stopped_repair signal=SIGKILL "$call" "$when"
        status=$(cat "$work/status")
        if [ "$status" -ne 137 ] && ended_before "$call" "$when"; then
            passed=$((passed + 1))
            break
        fi
        [ "$status" -eq 137 ] || { fail "$call #$when: exit status $status, expected a kill"; break; }
        [ "$next" = repair ] && kills=$((kills + 1))
        cmp -s "$work/old" "$game/rkg.s" || cmp -s "$work/expected/rkg.s" "$game/rkg.s" ||
            fail "$call #$when: after the kill rkg.s is neither the old nor the repaired ranking"
        case $next in
            run) (cd "$game" && "$program" >/dev/null 2>>"$work/stderr") ;;
            edit) "$tool" remove --player Luis "$game" >/dev/null 2>>"$work/stderr" ;;
        esac
        "$tool" repair "$game" >"$work/second" 2>>"$work/stderr"
        status=$?
        # A result that a run kept while a repair was cut short waits for the next one.
        if [ "$status" -eq 0 ] && [ -e "$game/rkg.s.pending" ]; then
            "$tool" repair "$game" >"$work/second" 2>>"$work/stderr"
            status=$?
        fi
        [ "$status" -eq 0 ] || fail "$call #$when, then $next: the last repair exited $status"
        check_once "$game" "$call #$when, then $next"
        if [ "$next" = repair ]; then
            cmp -s "$work/expected/rkg.s" "$game/rkg.s" || {
                fail "$call #$when: after the second repair rkg.s is not the repaired ranking:"
                cat "$game/rkg.s"; echo
            }
            if [ -f "$work/expected/rkg.s.broken" ]; then
                cmp -s "$work/old" "$game/rkg.s.broken" ||
                    fail "$call #$when: rkg.s.broken is not the old file"
            fi
        fi
        [ "$next" = run ] && [ "$(entries_of "$game" Run)" -ne 1 ] &&
            fail "$call #$when: the run's result is not in rkg.s once"
    done
    errors=(EIO)
    case $call in write | fsync | openat | rename | ftruncate | fallocate) errors+=(ENOSPC) ;; esac
    for error in "${errors[@]}"; do
        stopped_repair "error=$error" "$call" "$when"
        status=$(cat "$work/status")
        faults=$((faults + 1))
        if [ "$status" -eq 0 ]; then
            check_once "$game" "$call #$when failing with $error"
            continue
        fi
        "$tool" repair "$game" >/dev/null 2>>"$work/stderr" ||
            fail "$call #$when failing with $error: the repair after it failed"
        check_once "$game" "$call #$when failing with $error, then repair"
    done
done <"$work/points"
echo "killed at $kills system calls, each followed by a repair, a run and an edit; $faults failed calls"
[ "$passed" -eq 0 ] || echo "$passed points lay past the end of the run that was to be stopped there"

finish "repair_kill_$case_name" "$work/stderr"
