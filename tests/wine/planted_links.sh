#!/usr/bin/env bash
# Links planted at rkg.s.pending and rkg.s.bak, as the Windows build sees
# them under Wine: never written through, never read. A file with a second
# name (a hard link) at rkg.s.pending keeps a run from keeping its result
# there; at rkg.s.bak an edit replaces it by name and undo refuses it.
#
# Wine 8 shows a Linux symbolic link to the program as the file it names
# (no reparse point), and its CreateSymbolicLink makes nothing: the
# symbolic link cases run only where `check` sees the link, so that a Wine
# which hides links fails no test for what the program cannot see.
#
#   planted_links.sh WINE_RUNNER... -- RANKING_EXE [TOOL_EXE]
set -u
. "$(dirname "$0")/../shell/helpers.sh"

wine=()
while [ "$1" != -- ]; do
    wine+=("$1")
    shift
done
shift
program=$1
tool=${2:-}
[ -n "$tool" ] || skip "the build has no ranking-tool"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"

good='NUMCATESTR=1&REST0=Facil$Luis~120$Zoe~50&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg'
refused='NUMCATESTR=3&REST0=Facil$Luis~120&REST1=Nivel 1$Eva~300$Ma'
result='__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&'

# NAME KIND COMMAND RANKING EXIT
cases='
rkg.s.pending hard_link run    refused 255
rkg.s.pending hard_link check  good    0
rkg.s.bak     hard_link remove good    0
rkg.s.bak     hard_link undo   good    1
rkg.s.bak     hard_link check  good    0
rkg.s.pending link      run    refused 255
rkg.s.pending dangling  run    refused 255
rkg.s.bak     link      remove good    0
rkg.s.bak     dangling  remove good    0
rkg.s.bak     link      undo   good    1
rkg.s.bak     link      check  good    0
'

# Fresh folders for case $1: the private file outside the game directory,
# an empty folder for a dangling link's target.
seed() {
    cell=$work/$1
    game=$cell/game
    mkdir -p "$cell/private" "$cell/open" "$game/data"
    secret=Secret$1x$RANDOM$RANDOM
    printf '__ultimaPuntuacion=1&__ultimoGanador=%s&__tipoJuego=estandar&__categoriaJuego=facil&\n' \
        "$secret" >"$cell/private/diary"
    cp -p "$cell/private/diary" "$cell/diary.before"
    printf '%s' "$2" >"$game/rkg.s"
    printf '%s' "$result" >"$game/data/dump.s"
}

plant() {
    case $2 in
        hard_link) ln "$cell/private/diary" "$game/$1" ;;
        link) ln -s "$cell/private/diary" "$game/$1" ;;
        dangling) ln -s "$cell/open/made" "$game/$1" ;;
    esac
}

run_in_game() {
    local exe=$program
    [ "$1" = run ] || exe=$tool
    local words=("$exe")
    case $1 in
        check) words+=(check) ;;
        remove) words+=(remove --player Zoe) ;;
        undo) words+=(undo) ;;
    esac
    (cd "$game" && exec timeout 60 "${wine[@]}" "${words[@]}" </dev/null \
        >"$cell/stdout" 2>"$cell/stderr")
    status=$?
}

# Whether the Windows build sees a symbolic link at all: check names one.
seed probe "$good"
plant rkg.s.bak link
run_in_game check
links_seen=
grep -q '^warning: rkg\.s\.bak: a symbolic link' "$cell/stdout" && links_seen=y
[ -n "$links_seen" ] ||
    echo "NOTE: Wine shows a symbolic link as the file it names; the link cases are left out"

n=0
while read -r name kind command ranking expected; do
    [ -n "$name" ] || continue
    [ "$kind" = hard_link ] || [ -n "$links_seen" ] || continue
    n=$((n + 1))
    where="$command on the $ranking rkg.s, $kind at $name"
    ranking_bytes=$good
    [ "$ranking" = good ] || ranking_bytes=$refused
    seed "$n" "$ranking_bytes"
    plant "$name" "$kind"
    list_files "$game" >"$cell/files.before"
    mtime=$(stat -c %y "$cell/private/diary")
    run_in_game "$command"
    failed_before=$failures

    [ "$status" -ne 124 ] || fail "$where: hung"
    [ "$status" -eq "$expected" ] || fail "$where: exit $status, expected $expected"
    cmp -s "$cell/diary.before" "$cell/private/diary" &&
        [ "$(stat -c %y "$cell/private/diary")" = "$mtime" ] ||
        fail "$where: the private file was written"
    [ -z "$(ls -A "$cell/open")" ] || fail "$where: the dangling link's target was made"
    grep -qF "$secret" "$cell/stdout" "$cell/stderr" &&
        fail "$where: the private file's secret is in the output"
    inode=$(stat -c %i "$cell/private/diary")
    find "$game" -type f ! -inum "$inode" -exec grep -qF "$secret" {} \; -print |
        grep -q . && fail "$where: the private file's secret is in the game directory"
    [ "$status" -eq 0 ] || printf '%s' "$ranking_bytes" | cmp -s - "$game/rkg.s" ||
        fail "$where: failed, yet rkg.s changed"
    case $command in
        run)
            # Kept nowhere: only the lock file appears.
            { cat "$cell/files.before"; echo 'f ./rkg.s.lock'; } | LC_ALL=C sort -u |
                cmp -s - <(list_files "$game") || fail "$where: the game directory changed"
            ;;
        check)
            grep -q "^warning: ${name//./\\.}: " "$cell/stdout" ||
                fail "$where: check names no $name in a warning: line"
            ;;
        remove)
            [ -f "$game/rkg.s.bak" ] && [ ! -L "$game/rkg.s.bak" ] &&
                [ "$(stat -c %h "$game/rkg.s.bak")" -eq 1 ] &&
                printf '%s' "$ranking_bytes" | cmp -s - "$game/rkg.s.bak" ||
                fail "$where: rkg.s.bak is not a regular file holding the old ranking"
            ;;
    esac
    if [ "$failures" -gt "$failed_before" ]; then
        { echo "== $where"; head -c 600 "$cell/stderr"; } >>"$work/stderr"
    fi
done <<<"$cases"

echo "planted links under Wine: $n cases run"
finish planted_links "$work/stderr"
