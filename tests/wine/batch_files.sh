#!/usr/bin/env bash
# The batch files of the ZIP under Wine's cmd, each started from another
# folder than its own, in a game folder whose name has a space and an
# accent: ranking-page.bat writes ranking.html there (and, the page not
# made, leaves none and says so); ranking-console.bat opens a console whose
# commands run in the game folder.
#
#   batch_files.sh SOURCE_DIR WINE_RUNNER... -- TOOL_EXE
set -u
. "$(dirname "$0")/../shell/helpers.sh"
need_tool timeout coreutils

source_dir=$1
shift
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
mkdir -p "$work/elsewhere"

# The folder $1 as Wine names it.
windows_path() {
    local path
    path=$(cd "$1" && pwd -P)
    echo "Z:${path//\//\\}"
}

# A game folder $1 with the tool and the batch files.
make_game() {
    mkdir -p "$1/data"
    cp "$tool" "$1/ranking-tool.exe"
    cp "$source_dir/windows/ranking-console.bat" "$source_dir/windows/ranking-page.bat" "$1/"
}

# Runs the batch file $2 of the game folder $1 from another folder, with
# standard input from $3; its exit status in $status.
run_batch() {
    local batch
    batch="$(windows_path "$1")\\$2"
    status=0
    (cd "$work/elsewhere" && RANKING_PAGE_OPEN=0 exec timeout 60 "${wine[@]}" cmd /c "$batch" \
        <"$3" >"$work/stdout" 2>"$work/stderr") || status=$?
    [ "$status" -ne 124 ] || fail "$2: still running after 60 seconds"
}

game="$work/Mi juego"
make_game "$game"
printf '%s' 'NUMCATESTR=1&REST0=Facil$Zoë~150$Luis~120&NUMCATDESR=0&ZZ=dfg' >"$game/rkg.s"

run_batch "$game" ranking-page.bat /dev/null
[ "$status" -eq 0 ] || fail "ranking-page.bat: exit status $status, expected 0"
if [ -f "$game/ranking.html" ]; then
    grep -q '<html' "$game/ranking.html" || fail "ranking.html is no web page"
    grep -q 'Zoë' "$game/ranking.html" || fail "ranking.html does not hold the ranking"
else
    fail "ranking-page.bat wrote no ranking.html in the game folder"
fi
[ ! -e "$game/ranking.html.new" ] || fail "ranking-page.bat left ranking.html.new"
[ ! -e "$work/elsewhere/ranking.html" ] || fail "ranking-page.bat wrote into the folder it was started from"

# Without an rkg.s the page is not made, and the console says why.
empty="$work/Sin ranking"
make_game "$empty"
run_batch "$empty" ranking-page.bat /dev/null
[ "$status" -eq 1 ] || fail "ranking-page.bat without rkg.s: exit status $status, expected 1"
[ ! -e "$empty/ranking.html" ] && [ ! -e "$empty/ranking.html.new" ] ||
    fail "ranking-page.bat without rkg.s left a page"
grep -q 'rkg.s' "$work/stderr" || fail "ranking-page.bat without rkg.s: no word on rkg.s"
grep -q 'ranking.html could not be written' "$work/stdout" ||
    fail "ranking-page.bat without rkg.s: does not say the page was not written"

# The console's commands, typed in: they run in the game folder.
printf 'ranking-tool show\r\ncd\r\nexit\r\n' >"$work/typed"
run_batch "$game" ranking-console.bat "$work/typed"
[ "$status" -eq 0 ] || fail "ranking-console.bat: exit status $status, expected 0"
grep -q 'Zoë' "$work/stdout" || fail "ranking-console.bat: ranking-tool show did not show the game's ranking"
grep -qF "$(windows_path "$game")" "$work/stdout" ||
    fail "ranking-console.bat: the console is not in the game folder"
finish batch_files "$work/stderr"
