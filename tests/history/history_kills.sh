#!/usr/bin/env bash
# A run of the program, a record through the library and an edit by the tool,
# each with the history on, killed at each of its system calls in turn
# (strace's injection of SIGKILL at the N-th call of a name). Afterwards
# rkg.s is the old ranking or the new one; the history holds its old lines
# as they were, and a line for the change only where rkg.s is new (whole, by
# the right maker, from the old rkg.s to the new one): at most that line is
# lost, and none is there for a change that did not land. A run after each
# kill appends its own line, from the rkg.s the kill left.
#
#   history_kills.sh PROGRAM [TOOL] [CAPI_CLI]
#
# Without TOOL or CAPI_CLI, their changes are left out.
set -u
. "$(dirname "$0")/traced_setup.sh"

# The game before every change: one earlier run's line in the history.
template=$work/template
mkdir -p "$template/data"
printf 'NUMCATESTR=2&REST0=Facil$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg' \
    >"$template/rkg.s"
printf '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
    >"$template/data/dump.s"
: >"$template/rkg.s.history"
(cd "$template" && "$program" </dev/null >/dev/null 2>>"$work/stderr") || fail "the first run failed"
# Made anew by each change: its creation is among the calls killed.
rm -f "$template/rkg.s.lock"
[ "$(wc -l <"$template/rkg.s.history")" -eq 1 ] || fail "the first run appended no line"

# Each change as NAME|BY|COMMAND, run in the game directory.
changes=("run|ranking|$program")
[ -n "$capi_cli" ] && changes+=("record|library|$capi_cli record . Zoe 130 estandar facil")
[ -n "$tool" ] &&
    changes+=("rename|ranking-tool rename|$tool rename --table standard --category Facil --to Easy .")

# Runs the change in game directory $1 with the strace options given after
# the command $2; status in $status.
change_under() {
    local game=$1 command=$2
    shift 2
    # In a subshell, whose notice of the kill goes nowhere.
    status=$( (
        cd "$game" && strace "$@" $command </dev/null >/dev/null 2>>"$work/stderr"
        echo $?
    ) 2>/dev/null)
}

# Kills the change $1 ($2 its command) at call $3 number $4, in a game of its
# own, then runs the program there. Leaves the state for history_check.py
# in $work/states, or a line in $work/failed.
kill_at() {
    local name=$1 command=$2 call=$3 when=$4 status
    local game=$work/games/$name.$call.$when state=$work/states/$name.$call.$when
    cp -a "$template" "$game"
    change_under "$game" "$command" -o "$game.strace" -e trace="$call" \
        -e inject="$call:signal=SIGKILL:when=$when"
    if [ "$status" -ne 137 ]; then
        # The calls a change makes can vary (as under a sanitizer): a point
        # past the end of this very one had nothing to stop.
        if [ "$(grep -c "^$call(" "$game.strace")" -lt "$when" ]; then
            echo "$name" >>"$work/past_end"
        else
            echo "FAIL: $name, $call #$when: exit status $status, expected a kill (137)" \
                >>"$work/failed"
        fi
        rm -rf "$game" "$game.strace"
        return
    fi
    mkdir -p "$state"
    cp "$game/rkg.s" "$game/rkg.s.history" "$state/"
    (cd "$game" && ls -a) >"$state/names"
    (cd "$game" && "$program" </dev/null >/dev/null 2>>"$work/stderr") ||
        echo "FAIL: $name, $call #$when: the run after the kill failed" >>"$work/failed"
    cp "$game/rkg.s" "$state/rkg.s.after"
    cp "$game/rkg.s.history" "$state/rkg.s.history.after"
    rm -rf "$game" "$game.strace"
}

# The kills run side by side, each in its own game: strace's stops at every
# call of a process make one slow.
jobs=$(nproc 2>/dev/null || echo 4)
[ "$jobs" -gt 8 ] && jobs=8
mkdir "$work/games" "$work/states"
: >"$work/failed"
: >"$work/past_end"
for change in "${changes[@]}"; do
    IFS='|' read -r name by command <<<"$change"
    # The change unstopped, traced: its new ranking and its calls.
    rm -rf "$work/probe_game"
    cp -a "$template" "$work/probe_game"
    change_under "$work/probe_game" "$command" -o "$work/probe"
    [ "$status" -eq 0 ] || { fail "$name: the traced change exited $status"; continue; }
    cp "$work/probe_game/rkg.s" "$work/$name.new"
    # Every call as NAME:ORDINAL, its ordinal among the calls of its name,
    # as strace's when= counts them.
    awk '/^[a-z_0-9]+\(/ { call = $0; sub(/\(.*/, "", call)
            if (call != "exit_group" && call != "execve") print call ":" ++seen[call] }' \
        "$work/probe" >"$work/points"
    [ -s "$work/points" ] || { fail "$name: the traced change showed no calls"; continue; }
    running=0
    while IFS=: read -r call when; do
        if [ "$running" -ge "$jobs" ]; then
            wait -n
            running=$((running - 1))
        fi
        kill_at "$name" "$command" "$call" "$when" &
        running=$((running + 1))
    done <"$work/points"
    wait
    past_end=$(grep -cx "$name" "$work/past_end")
    [ "$past_end" -eq 0 ] || echo "$name: $past_end points lay past the end of the change"
    states=("$work/states/$name".*)
    if [ ! -d "${states[0]}" ]; then
        fail "$name: no kill"
        continue
    fi
    python3 "$check" killed "$template/rkg.s" "$work/$name.new" "$by" \
        "$template/rkg.s.history" "${states[@]}" || failures=$((failures + 1))
done
if [ -s "$work/failed" ]; then
    cat "$work/failed"
    failures=$((failures + $(wc -l <"$work/failed")))
fi

finish history_kills "$work/stderr"
