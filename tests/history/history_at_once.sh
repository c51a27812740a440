#!/usr/bin/env bash
# Runs of the program, records through the library and edits by the tool,
# all started together on one ranking with the history on:
#
#   history_at_once.sh PROGRAM TOOL CAPI_CLI [EMULATOR...]
#
# Each run enters Ana 150 in Facil, each record its own winner in the
# non-standard Copa, the renames turn "Nivel 1" into "Level 1" and back (one
# finding the other's name gone changes nothing), and the removals of a
# player who is in neither table change nothing. Afterwards the history has
# one line for each change that landed and none for the others: a line by
# "ranking" for each run, one by "library" for each record (none twice), one
# for each rename that exited 0, none for a removal; each line starts from
# the rkg.s the line before left, the first from the rkg.s before, and the
# last one's is the rkg.s there now. Under an emulator fewer start, in one
# round.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
[ -n "${2:-}" ] || skip "the build has no ranking-tool"
[ -n "${3:-}" ] || skip "the build has no capi_cli"
program=$(absolute "$1")
tool=$(absolute "$2")
capi_cli=$(absolute "$3")
emulator=("${@:4}")
check=$(dirname "$0")/history_check.py
need_tool python3 python3

work=$(mktemp -d)
trap 'wait; rm -rf "$work"' EXIT
: >"$work/stderr"

runs=8
records=4
renames=4
removals=2
rounds=2
if [ ${#emulator[@]} -gt 0 ]; then
    runs=3
    records=2
    renames=2
    removals=1
    rounds=1
fi
game=$work/game

# Waits for the start, then runs the command in the game; its exit status
# goes to $work/status.$1.
start_waiting() {
    local name=$1
    shift
    (
        while [ ! -e "$work/go" ]; do sleep 0.001; done
        cd "$game" && "${emulator[@]}" "$@" </dev/null >"$work/out.$name" 2>>"$work/stderr"
        echo $? >"$work/status.$name"
    ) &
}

# How many of the changes named $1 exited $2.
exited() {
    local file count=0
    for file in "$work/status.$1".*; do
        [ "$(cat "$file")" = "$2" ] && count=$((count + 1))
    done
    echo "$count"
}

# For a run that did not exit 0: its status and where its trace stopped,
# and what the game directory holds.
tell_failed_runs() {
    local file name
    for file in "$work"/status.run.*; do
        [ "$(cat "$file")" = 0 ] && continue
        name=${file#"$work/status."}
        echo "  $name exited $(cat "$file"); the end of its trace:"
        tail -c 300 "$work/out.$name" | sed 's/^/    /'
        echo
    done
    ls -la "$game" | sed 's/^/  /'
    [ -f "$game/rkg.s.pending" ] && sed 's/^/  pending: /' "$game/rkg.s.pending"
}

round() {
    rm -rf "$game" "$work/go" "$work"/status.* "$work"/out.*
    mkdir -p "$game/data"
    printf 'NUMCATESTR=2&REST0=Facil$Luis~120&REST1=Nivel 1$Eva~300&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg' \
        >"$game/rkg.s"
    printf '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
        >"$game/data/dump.s"
    : >"$game/rkg.s.history"
    cp "$game/rkg.s" "$work/before"
    local k
    for k in $(seq "$runs"); do start_waiting "run.$k" "$program"; done
    for k in $(seq "$records"); do
        start_waiting "record.$k" "$capi_cli" record . "Lib $k" $((200 + k)) torneo Copa 60000
    done
    for k in $(seq "$renames"); do
        if [ $((k % 2)) -eq 1 ]; then
            start_waiting "rename.$k" "$tool" rename --table standard --category "Nivel 1" --to "Level 1"
        else
            start_waiting "rename.$k" "$tool" rename --table standard --category "Level 1" --to "Nivel 1"
        fi
    done
    for k in $(seq "$removals"); do start_waiting "remove.$k" "$tool" remove --player Nobody; done
    touch "$work/go"
    wait
    [ "$(exited run 0)" -eq "$runs" ] || {
        fail "round $1: $(exited run 0) of $runs runs exited 0"
        tell_failed_runs
    }
    [ "$(exited record 0)" -eq "$records" ] ||
        fail "round $1: $(exited record 0) of $records records exited 0"
    local renamed
    renamed=$(exited rename 0)
    [ $((renamed + $(exited rename 1))) -eq "$renames" ] ||
        fail "round $1: a rename exited neither 0 nor 1 (nothing to rename)"
    [ "$renamed" -gt 0 ] || fail "round $1: no rename exited 0"
    [ "$(exited remove 1)" -eq "$removals" ] ||
        fail "round $1: a removal of nobody did not exit 1 (nothing changed)"
    local entered
    entered=$(grep -o 'Ana~150' "$game/rkg.s" | wc -l)
    [ "$entered" -eq "$runs" ] || fail "round $1: $entered results of $runs runs in rkg.s"
    for k in $(seq "$records"); do
        grep -qF "\$Lib $k~$((200 + k))" "$game/rkg.s" ||
            fail "round $1: the record of Lib $k is not in rkg.s"
    done
    echo "round $1: $runs runs, $records records, $renamed of $renames renames:"
    python3 "$check" chain "$game/rkg.s.history" "$game/rkg.s" --start "$work/before" \
        --count "ranking=$runs" --count "library=$records" \
        --count "ranking-tool rename=$renamed" --count "ranking-tool remove=0" \
        --winners library || failures=$((failures + 1))
}

for r in $(seq "$rounds"); do round "$r"; done
finish history_at_once "$work/stderr"
