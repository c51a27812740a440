#!/usr/bin/env bash
# ranking-tool.exe started with no arguments under Wine, with its standard
# input closed, a file or an empty pipe: it must end by itself (no wait for a
# key: there is no console to read one from), as a usage error as in any
# console, or, where Wine hands it a console of its own, with the ranking of
# its folder. A timeout catches a hang.
#
#   no_arguments.sh WINE_RUNNER... -- TOOL_EXE
set -u
. "$(dirname "$0")/../shell/helpers.sh"
need_tool timeout coreutils

wine=()
while [ "$1" != -- ]; do
    wine+=("$1")
    shift
done
shift
tool=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"
game="$work/Mi juego"
mkdir -p "$game/data"
cp "$tool" "$game/ranking-tool.exe"
printf '%s' 'NUMCATESTR=1&REST0=Facil$Zoë~150$Luis~120&NUMCATDESR=0&ZZ=dfg' >"$game/rkg.s"

# $1: how standard input is given; started from another folder.
start_without_arguments() {
    local input=$1 status
    mkdir -p "$work/elsewhere"
    case $input in
        closed) (cd "$work/elsewhere" && exec timeout 60 "${wine[@]}" "$game/ranking-tool.exe" \
                    <&- >"$work/stdout" 2>"$work/stderr") ;;
        null) (cd "$work/elsewhere" && exec timeout 60 "${wine[@]}" "$game/ranking-tool.exe" \
                  </dev/null >"$work/stdout" 2>"$work/stderr") ;;
        pipe) (cd "$work/elsewhere" && : | exec timeout 60 "${wine[@]}" "$game/ranking-tool.exe" \
                  >"$work/stdout" 2>"$work/stderr") ;;
    esac
    status=$?
    if [ "$status" -eq 124 ]; then
        fail "$input: still running after 60 seconds (waiting for a key?)"
        return
    fi
    if grep -q 'Press a key' "$work/stdout"; then
        fail "$input: asked for a key without a console to read it from"
    fi
    if [ "$status" -eq 2 ]; then
        grep -q '^A command is required: show, check' "$work/stderr" ||
            fail "$input: exit 2 without the usage error"
    elif [ "$status" -eq 0 ]; then
        # Its own console: the ranking of the folder it lies in.
        grep -q 'Zoë' "$work/stdout" || fail "$input: exit 0 without the ranking of its folder"
    else
        fail "$input: exit status $status, expected 2 (usage) or 0 (the ranking)"
    fi
}

for input in closed null pipe; do
    start_without_arguments "$input"
done
[ "$(cat "$game/rkg.s")" = 'NUMCATESTR=1&REST0=Facil$Zoë~150$Luis~120&NUMCATDESR=0&ZZ=dfg' ] ||
    fail "rkg.s changed"
finish no_arguments "$work/stderr"
