#!/usr/bin/env bash
# Runs one case of the pending file, rkg.s.pending: a run whose rkg.s is
# refused keeps its result there, unless something else stands at that name
# or the disk or the file is full.
#
#   pending_case.sh CASE PROGRAM [TOOL]
#
# symlink_to_file, dangling_symlink, fifo, directory, hard_link: planted at
#   the name by someone who wants the run to write elsewhere. The run ends
#   (-1) in bounded time, nothing is written anywhere, and what was planted
#   is left as it was.
# disk_full: a small tmpfs with no free page, the file's last page almost
#   full: the write gets part of the record in, then fails. The file must be
#   byte for byte as before. Needs root (skipped otherwise).
# full: the file is 1 MiB but for less than a record: the run keeps nothing
#   and changes nothing, and `ranking-tool check` warns that it is full.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_name=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
tool=${3:-}

work=$(mktemp -d)
mounted=
cleanup() {
    exec 5>&- 2>/dev/null
    if [ -n "$mounted" ]; then umount "$mounted"; fi
    rm -rf "$work"
}
trap cleanup EXIT
game=$work/game
record='__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&'

seed_game() {
    mkdir -p "$1/data"
    printf 'NUMCATESTR=0&NUMCATDESR=-1&ZZ=dfg' >"$1/rkg.s"
    printf '%s' "$record" >"$1/data/dump.s"
}

status=
run_program() {
    (cd "$game" && exec timeout 20 "$program" </dev/null >/dev/null 2>"$work/stderr")
    status=$?
    [ "$status" -ne 124 ] || fail "the run hung"
    [ "$status" -eq 255 ] || fail "exit status $status, expected 255"
}

expect_same_files() {
    list_files "$game" >"$work/files_after"
    if ! cmp -s "$work/files_before" "$work/files_after"; then
        fail "the game directory's files changed:"
        diff "$work/files_before" "$work/files_after"
    fi
}

victim_text='export PATH=.:$PATH'
expect_victim() {
    if [ "$1" = none ]; then
        [ ! -e "$work/victim" ] || fail "the link's target was made: $(head -c 200 "$work/victim")"
    else
        [ "$(cat "$work/victim")" = "$victim_text" ] ||
            fail "the victim was written: $(head -c 200 "$work/victim")"
    fi
}

# $1 records of the run's own form, in a file of its own.
records_file() {
    awk -v n="$1" -v r="$record" 'BEGIN { for (i = 0; i < n; i++) print r }' >"$2"
}

if [ "$case_name" = disk_full ]; then
    need_root "mount a small tmpfs"
    mkdir "$work/disk"
    mount -t tmpfs -o size=256k,mode=0755 tmpfs "$work/disk" ||
        skip "could not mount a tmpfs"
    mounted=$work/disk
    game=$work/disk/game
fi
seed_game "$game"

case $case_name in
    symlink_to_file | dangling_symlink)
        [ "$case_name" = symlink_to_file ] && printf '%s' "$victim_text" >"$work/victim"
        ln -s "$work/victim" "$game/rkg.s.pending"
        list_files "$game" >"$work/files_before"
        run_program
        [ "$(readlink "$game/rkg.s.pending")" = "$work/victim" ] || fail "the link was replaced"
        expect_victim "$([ "$case_name" = symlink_to_file ] && echo kept || echo none)"
        ;;
    hard_link)
        printf '%s' "$victim_text" >"$work/victim"
        ln "$work/victim" "$game/rkg.s.pending"
        list_files "$game" >"$work/files_before"
        run_program
        expect_victim kept
        ;;
    fifo)
        # Held open for reading and writing, so that an open for writing
        # would go through and whatever was written could be read here.
        mkfifo "$game/rkg.s.pending"
        exec 5<>"$game/rkg.s.pending"
        list_files "$game" >"$work/files_before"
        run_program
        got=$(timeout 5 dd if="$game/rkg.s.pending" iflag=nonblock bs=4096 count=1 2>/dev/null |
            wc -c)
        [ "$got" -eq 0 ] || fail "$got bytes were written into the FIFO"
        ;;
    directory)
        mkdir "$game/rkg.s.pending"
        list_files "$game" >"$work/files_before"
        run_program
        ;;
    disk_full)
        # Whole records up to 30 bytes short of a page: the next record's
        # first 30 bytes fit, the rest needs a page the disk does not have.
        records_file 45 "$game/rkg.s.pending"
        printf '%*s\n' $((4096 - 30 - $(wc -c <"$game/rkg.s.pending") - 1)) '' |
            tr ' ' x >>"$game/rkg.s.pending"
        [ "$(wc -c <"$game/rkg.s.pending")" -eq 4066 ] || fail "the seed is not 4066 bytes"
        cp "$game/rkg.s.pending" "$work/pending_before"
        cat /dev/zero >"$work/disk/filler" 2>/dev/null
        list_files "$game" >"$work/files_before"
        run_program
        if ! cmp -s "$work/pending_before" "$game/rkg.s.pending"; then
            fail "rkg.s.pending changed on the full disk"
            show_difference "$work/pending_before" "$game/rkg.s.pending"
        fi
        ;;
    full)
        [ -n "$tool" ] || skip "the build has no ranking-tool"
        # 11915 records of 88 bytes: 1048520 bytes, 56 short of 1 MiB.
        records_file 11915 "$game/rkg.s.pending"
        cp "$game/rkg.s.pending" "$work/pending_before"
        list_files "$game" >"$work/files_before"
        run_program
        cmp -s "$work/pending_before" "$game/rkg.s.pending" || fail "rkg.s.pending changed"
        "$tool" check "$game" >"$work/check" 2>&1
        expected='warning: rkg.s.pending: full (1048520 bytes of at most 1048576): results that runs cannot enter may be lost; ranking-tool repair enters those it holds and empties it'
        grep -qxF "$expected" "$work/check" ||
            fail "check does not warn that the file is full: $(grep -m 3 pending "$work/check")"
        # With room for the longest record, no such warning.
        records_file 11800 "$game/rkg.s.pending"
        "$tool" check "$game" >"$work/check" 2>&1
        ! grep -q 'rkg.s.pending: full' "$work/check" || fail "check warns of a file with room"
        ;;
    *)
        echo "unknown case $case_name"
        exit 2
        ;;
esac

# The lock file is the only one a run may add.
echo "f ./rkg.s.lock" >>"$work/files_before"
LC_ALL=C sort -o "$work/files_before" "$work/files_before"
expect_same_files

finish "$case_name" "$work/stderr"
