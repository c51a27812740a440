#!/usr/bin/env bash
# rkg.s edited by hand between two runs with the history on: the second
# run's line starts from the edited rkg.s, not from the one the first line
# left, so the sequence breaks there, and the next line goes on from it.
# No line says lines are missing: none was lost. Before the second run,
# `ranking-tool check` says that rkg.s was changed by hand after the time of
# the first line.
#
#   history_hand_edit.sh PROGRAM [TOOL] [EMULATOR...]
#
# An empty TOOL leaves check out.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tool=
[ -n "${2:-}" ] && tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
emulator=("${@:3}")
check=$(dirname "$0")/history_check.py
need_tool python3 python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"
game=$work/game
mkdir -p "$game/data"
printf 'NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg' >"$game/rkg.s"
printf '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
    >"$game/data/dump.s"
: >"$game/rkg.s.history"
cp "$game/rkg.s" "$work/before"

run() {
    (cd "$game" && "${emulator[@]}" "$program" </dev/null >/dev/null 2>>"$work/stderr") ||
        fail "a run failed"
}

run
# As an editor would: Luis's score changed, the file written over.
sed 's/Luis~120/Luis~140/' "$game/rkg.s" >"$work/edited"
cp "$work/edited" "$game/rkg.s"
if [ -n "$tool" ]; then
    # The first line's time as check writes it: "2026-12-21 10:15:00".
    first=$(sed -n '1s/^{"time":"\([0-9-]*\)T\([0-9:]*\)Z".*/\1 \2/p' "$game/rkg.s.history")
    (cd "$game" && "${emulator[@]}" "$tool" check) >"$work/check" 2>>"$work/stderr"
    grep -qF "rkg.s was changed by hand after $first; the history does not know what changed" \
        "$work/check" || { fail "check does not say that rkg.s was changed by hand:"; cat "$work/check"; }
fi
run
run
python3 "$check" chain "$game/rkg.s.history" "$game/rkg.s" --start "$work/before" \
    --breaks-at "2=$work/edited" --count ranking=3 || failures=$((failures + 1))

finish history_hand_edit "$work/stderr"
