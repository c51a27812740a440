#!/usr/bin/env bash
# The Windows build under Wine, with a symbolic link made by Linux (ln -s)
# at rkg.s.pending, to a file and dangling: where Windows shows the link as
# what it is (a reparse point), the run refuses it and writes nothing. Wine
# 8 shows such a link as its target, so that no Windows program can tell it
# from the file; the case is then skipped (77), saying so.
#
#   pending_link_wine.sh UNIT_TESTS_COMMAND... -- RANKING_COMMAND...
#
# UNIT_TESTS_COMMAND runs the unit tests, whose disabled HostLink test says
# whether the name given in RANKING_HOST_LINK is shown as a link.
set -u
. "$(dirname "$0")/../shell/helpers.sh"
unit_tests=()
while [ "$1" != -- ]; do
    unit_tests+=("$1")
    shift
done
shift
ranking=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
victim_text='export PATH=.:$PATH'

for kind in to_file dangling; do
    game=$work/game-$kind
    mkdir -p "$game/data"
    printf 'NUMCATESTR=0&NUMCATDESR=-1&ZZ=dfg' >"$game/rkg.s"
    printf '%s' '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
        >"$game/data/dump.s"
    rm -f "$work/victim"
    [ "$kind" = to_file ] && printf '%s' "$victim_text" >"$work/victim"
    ln -s ../victim "$game/rkg.s.pending"
    if ! (cd "$game" && RANKING_HOST_LINK=rkg.s.pending exec "${unit_tests[@]}" \
        --gtest_also_run_disabled_tests --gtest_filter=HostLink.DISABLED_IsShownAsALink \
        </dev/null >"$work/probe" 2>&1); then
        skip "Wine shows a link that Linux made as its target, not as a reparse point: the Windows build cannot tell it from a file"
    fi
    (cd "$game" && exec "${ranking[@]}" </dev/null >/dev/null 2>"$work/stderr")
    status=$?
    [ "$status" -eq 255 ] || fail "$kind: exit status $status, expected 255"
    [ "$(readlink "$game/rkg.s.pending")" = ../victim ] || fail "$kind: the link was replaced"
    if [ "$kind" = to_file ]; then
        [ "$(cat "$work/victim")" = "$victim_text" ] || fail "$kind: the victim was written"
    else
        [ ! -e "$work/victim" ] || fail "$kind: the link's target was made"
    fi
done
finish pending_host_link "$work/stderr"
