#!/usr/bin/env bash
# The examples of the library, run on a copy of the example game: the C one
# (examples/c) or the Python one (examples/python, ctypes over the shared
# library). Each records Zoe 130 into Facil and must print what it shows,
# and leave the rkg.s the program would.
#
#   run_example.sh c EXAMPLE_GAME COMMAND...        (COMMAND: the built example)
#   run_example.sh python EXAMPLE_GAME SCRIPT LIBRARY   (RANKING_VERSION: the version)
set -u
. "$(dirname "$0")/../shell/helpers.sh"

kind=$1
example=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$example" "$work/game"
: >"$work/stderr"

case $kind in
c)
    "$@" "$work/game" Zoe 130 estandar facil >"$work/out" 2>"$work/stderr" ||
        fail "the example failed"
    printf '%s\n' Facil " 1. Zoe                  130" " 2. Luis                 120" \
        " 3. Ana                  95" "Zoe is number 1" >"$work/expected"
    ;;
python)
    need_tool python3 python3
    python3 "$1" "$2" "$work/game" Zoe 130 estandar facil >"$work/out" 2>"$work/stderr" ||
        fail "the example failed"
    printf '%s\t%s\t%s\t%s\t%s\n' standard Facil 1 Luis 120 standard Facil 2 Ana 95 \
        standard "Nivel 1" 1 Eva 300 non-standard Dificil 1 Eva -5 >"$work/expected"
    sed -i "1i libranking $RANKING_VERSION" "$work/expected"
    echo "Zoe is number 1" >>"$work/expected"
    ;;
esac
tr -d '\r' <"$work/out" >"$work/out.lf"
if ! cmp -s "$work/expected" "$work/out.lf"; then
    fail "the example printed something else:"
    diff "$work/expected" "$work/out.lf"
fi
printf 'NUMCATESTR=2&REST0=Facil$Zoe~130$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg' \
    >"$work/expected_ranking"
cmp -s "$work/expected_ranking" "$work/game/rkg.s" || fail "rkg.s is not the program's"
finish "examples/$kind" "$work/stderr"
