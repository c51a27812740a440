#!/usr/bin/env bash
# `ranking-tool check` names a user-space file system that holds the game
# directory, and says nothing on the local disk beside it.
#
#   netfs_fuse_mount.sh TOOL
#
# The mount is made with a FUSE program found here (bindfs, or squashfuse
# with mksquashfs): none is installed for this test. Skipped (77) when there
# is none, or when this machine lets no FUSE mount be made.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

tool=$1
work=$(mktemp -d)
mounted=""
unmount() {
    [ -n "$mounted" ] || return 0
    fusermount3 -u "$mounted" 2>/dev/null || fusermount -u "$mounted" 2>/dev/null ||
        umount "$mounted" 2>/dev/null
}
trap 'unmount; rm -rf "$work"' EXIT

mkdir -p "$work/game/data" "$work/mount"
printf 'NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg' >"$work/game/rkg.s"
printf '__ultimaPuntuacion=1&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=x&' \
    >"$work/game/data/dump.s"

# $1: the game directory; $2: what its warning must say, empty for none.
expect_check() {
    local status=0
    "$tool" check "$1" </dev/null >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 0 ] || fail "check $1: exit status $status, expected 0"
    grep -q '^next run: ' "$work/out" || fail "check $1: no prediction"
    if [ -z "$2" ]; then
        ! grep -q 'file system' "$work/out" "$work/err" ||
            fail "check $1: a word on its file system: $(cat "$work/out")"
    else
        grep -qxF "$2" "$work/out" || fail "check $1: not \"$2\" in: $(cat "$work/out")"
    fi
}

# On the local disk, before anything is mounted.
expect_check "$work/game" ""

[ -e /dev/fuse ] || skip "no /dev/fuse: this machine has no FUSE"
if command -v bindfs >/dev/null; then
    program=bindfs
    bindfs "$work/game" "$work/mount" 2>"$work/mount.err" ||
        skip "bindfs cannot mount here: $(head -c 300 "$work/mount.err")"
elif command -v squashfuse >/dev/null && command -v mksquashfs >/dev/null; then
    program=squashfuse
    mksquashfs "$work/game" "$work/game.squashfs" -quiet >/dev/null ||
        skip "mksquashfs cannot make an image here"
    squashfuse "$work/game.squashfs" "$work/mount" 2>"$work/mount.err" ||
        skip "squashfuse cannot mount here: $(head -c 300 "$work/mount.err")"
else
    skip "no FUSE program to mount with (bindfs, or squashfuse and mksquashfs)"
fi
mounted=$work/mount

expect_check "$work/mount" "warning: rkg.s is on a user-space file system ($program): the lock \
holds among runs on this machine only, and a save is only as safe as that file system makes it"

finish netfs_fuse_mount "$work/err"
