#!/usr/bin/env bash
# ranking-tool on game directories named in Polish, in Japanese and with
# spaces: init, check and show reach them by a relative and by an absolute
# name, and print them back in UTF-8. On Windows also what its command lines
# bring: a DIR from the root with "/", a DIR ending in '"' as a batch file's
# "%~dp0" passes it (to check, and to merge and remove, which write), and "/?".
#
#   directory_names.sh look|init COMMAND...   (the tool, with its emulator in front)
#
# look: check and show on directories that hold a game's files, and init
# refusing to replace them; init: init making them, in empty directories.
#
# RANKING_TARGET=windows: the tool runs under Wine, whose drive Z: is the
# root, and prints CR LF.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

part=$1
shift
windows=false
[ "${RANKING_TARGET:-}" = windows ] && windows=true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
top=$(cd "$work" && pwd -P)
names=("Łódź" "日本" "with spaces" "Zażółć 日本 x")

# The absolute name of $1, a folder in $top, as the tool prints it.
shown() {
    if $windows; then
        local path="Z:$top/$1"
        echo "${path//\//\\}"
    else
        echo "$top/$1"
    fi
}

# Runs the tool in $top with the arguments after $1, the label; its exit
# status in $status, its outputs, CR dropped, in $work/out and $work/err.
run_tool() {
    local label=$1
    shift
    status=0
    (cd "$top" && exec "${tool[@]}" "$@" </dev/null >"$work/out.raw" 2>"$work/err.raw") || status=$?
    tr -d '\r' <"$work/out.raw" >"$work/out"
    tr -d '\r' <"$work/err.raw" >"$work/err"
    last="$label"
}

# $1: the expected exit status; the rest: lines that standard output must
# hold, exactly.
expect() {
    local want=$1 line before=$failures
    shift
    [ "$status" -eq "$want" ] || fail "$last: exit status $status, expected $want"
    for line in "$@"; do
        grep -qxF -- "$line" "$work/out" || fail "$last: no line of stdout reads: $line"
    done
    if [ "$failures" -gt "$before" ]; then
        sed 's/^/  stdout: /' "$work/out"
        sed 's/^/  stderr: /' "$work/err"
    fi
}

tool=("$@")
ranking='NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg'
result='__ultimaPuntuacion=150&__ultimoGanador=Zoë&__tipoJuego=estandar&__categoriaJuego=facil&'
for name in "${names[@]}"; do
    where=$(shown "$name")
    if [ "$part" = init ]; then
        mkdir "$top/$name"
        run_tool "init $name" init "$name"
        expect 0 "data: created in $where" "rkg.s: created in $where, both tables empty"
        [ -f "$top/$name/rkg.s" ] || fail "init $name: no rkg.s in $top/$name"
        run_tool "show $name after init" show "$name"
        expect 0 "table  category  rank  player  score"
        continue
    fi
    mkdir -p "$top/$name/data"
    printf '%s' "$ranking" >"$top/$name/rkg.s"
    printf '%s' "$result" >"$top/$name/data/dump.s"
    run_tool "check $name" check "$name"
    expect 0 'data/dump.s: winner "Zoë", score 150, game type standard, category "facil"' \
        "next run: enters Zoë 150 at rank 1 of Facil in the standard table"

    run_tool "show $where" show "$where"
    expect 0 "standard  Facil        1  Luis      120"

    run_tool "init $name over its rkg.s" init "$name"
    expect 1
    grep -qxF "rkg.s: already exists in $where; init replaces it only with --force (the old one is then kept as rkg.s.bak)" "$work/err" ||
        fail "init $name: the directory is not named in UTF-8: $(cat "$work/err")"
done
[ "$part" = init ] && finish "directory_names.$part" "$work/err"

run_tool "show of a missing directory" show "Żółw"
expect 1
grep -qF "there is no directory Żółw" "$work/err" ||
    fail "a missing directory is not named in UTF-8: $(cat "$work/err")"

if $windows; then
    # From the root of the current drive, Z:, which is Wine's /.
    run_tool "show from the root" show "$top/${names[0]}"
    expect 0 "standard  Facil        1  Luis      120"

    # A batch file's check "%~dp0": the backslash escapes the closing quote.
    run_tool "check from a batch file" check "${names[1]}\\\""
    expect 0 "rkg.s: standard table 1 category, 1 entry; non-standard table 0 categories, 0 entries"

    # The same quote on the directories of the commands that write.
    run_tool "merge from a batch file" merge --keep-duplicates "${names[0]}\\\"" "${names[1]}\\\""
    expect 0 "entered Luis 120 at rank 1 of Facil in the standard table" \
        "merged $(shown "${names[0]}")\\: entries entered: 1, pushed out again: 0, below the ten: 0, without room: 0, held by both and left as they were: 0"
    run_tool "remove from a batch file" remove --table standard --category facil --rank 1 \
        "${names[1]}\\\""
    expect 0 "removed Luis 120 at rank 1 of Facil in the standard table; Luis 120 moves up to rank 1"

    run_tool "help as /?" "/?"
    expect 0 "Usage: ranking-tool [OPTIONS] [COMMAND]"
    run_tool "help of show as /?" show "/?"
    expect 0 "Usage: ranking-tool show [OPTIONS] [DIR]"
fi

finish "directory_names.$part" "$work/err"
