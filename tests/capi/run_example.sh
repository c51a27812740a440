#!/usr/bin/env bash
# The C example of the library (examples/c), run on copies of the example
# game: one in a plain folder, one in a folder whose name holds "ñ" (on
# Windows a name that main's ANSI argv and the wide command line give
# differently). Each records Zoe 130 into Facil and must print what it shows,
# and leave the rkg.s the program would.
#
#   run_example.sh EXAMPLE_GAME COMMAND...        (COMMAND: the built example)
set -u
. "$(dirname "$0")/../shell/helpers.sh"

example=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"
printf '%s\n' Facil " 1. Zoe                  130" " 2. Luis                 120" \
    " 3. Ana                  95" "Zoe is number 1" >"$work/expected"
printf 'NUMCATESTR=2&REST0=Facil$Zoe~130$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg' \
    >"$work/expected_ranking"

for name in game "juego ñ"; do
    game=$work/$name
    cp -a "$example" "$game"
    "$@" "$game" Zoe 130 estandar facil >"$work/out" 2>>"$work/stderr" ||
        fail "the example failed in \"$name\""
    tr -d '\r' <"$work/out" >"$work/out.lf"
    if ! cmp -s "$work/expected" "$work/out.lf"; then
        fail "the example printed something else in \"$name\":"
        diff "$work/expected" "$work/out.lf"
    fi
    cmp -s "$work/expected_ranking" "$game/rkg.s" || fail "rkg.s in \"$name\" is not the program's"
done
finish examples/c "$work/stderr"
