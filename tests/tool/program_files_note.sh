#!/usr/bin/env bash
# `ranking-tool check` on Windows names a game directory under "Program
# Files" that cannot be written, and no other: not one under "Program Files"
# that can, nor one elsewhere that cannot. Wine redirects nothing to a
# VirtualStore, so the 32-bit build says it there too.
#
#   program_files_note.sh WINE_PREFIX COMMAND...   (the tool under its emulator)
#
# A directory is made unwritable with chmod, or as root (who may write
# anywhere) with chattr +i; skipped (77) when neither holds.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

prefix=$1
shift
tool=("$@")

work=$(mktemp -d)
program_files="$prefix/drive_c/Program Files"
mkdir -p "$program_files"
inside=$(mktemp -d "$program_files/ranking-test.XXXXXX")
locked=()
unlock() {
    local dir
    for dir in "${locked[@]}"; do
        chattr -i "$dir" 2>/dev/null
        chmod u+w "$dir"
    done
}
trap 'unlock; rm -rf "$work" "$inside"' EXIT

# A game directory $1 with both files.
make_game() {
    mkdir -p "$1/data"
    printf 'NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg' >"$1/rkg.s"
    printf '__ultimaPuntuacion=1&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=x&' \
        >"$1/data/dump.s"
}

# Makes the directory $1 refuse new files.
lock_dir() {
    locked+=("$1")
    if [ "$(id -u)" -eq 0 ]; then
        chattr +i "$1" 2>/dev/null || skip "chattr +i does not hold here"
    else
        chmod a-w "$1"
    fi
    ! touch "$1/probe" 2>/dev/null || skip "$1 cannot be made unwritable"
}

make_game "$inside/Game"
make_game "$inside/Open game"
make_game "$work/Elsewhere"
lock_dir "$inside/Game"
lock_dir "$work/Elsewhere"

name=$(basename "$inside")
cases=(
    "C:\\Program Files\\$name\\Game|yes"
    "C:\\Program Files\\$name\\Open game|no"
    "Z:${work//\//\\}\\Elsewhere|no"
)
for entry in "${cases[@]}"; do
    dir=${entry%|*}
    want=${entry##*|}
    status=0
    "${tool[@]}" check "$dir" </dev/null >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 0 ] || fail "check $dir: exit status $status, expected 0"
    grep -q 'next run: ' "$work/out" || fail "check $dir: no prediction"
    if [ "$want" = yes ]; then
        grep -qF "$dir: cannot be written, and it lies under \"Program Files\"" "$work/out" ||
            fail "check $dir: no word on Program Files: $(cat "$work/out")"
    elif grep -q "Program Files" "$work/out"; then
        fail "check $dir: a word on Program Files: $(cat "$work/out")"
    fi
    [ -z "$(find "$work" "$inside" -name 'rkg.s.probe-*')" ] ||
        fail "check $dir: left its probe behind"
done

finish program_files_note "$work/err"
