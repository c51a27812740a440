#!/usr/bin/env bash
# Runs Windows programs under Wine in a prefix of their own, so that tests
# never touch the user's Wine setup (~/.wine, menus, file associations) and
# print none of Wine's messages.
#
#   wine_prefix.sh PREFIX LOADER PROGRAM [ARGUMENT...]   run a program
#   wine_prefix.sh PREFIX LOADER --start                 make the prefix, start Wine
#   wine_prefix.sh PREFIX LOADER --stop                  shut Wine down
#
# The build uses the first form as its emulator. The prefix is made on first
# use and kept (it is large and slow to make); remove it to start afresh.
set -u

prefix=$1
loader=$2
shift 2

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko install prompts, no menu entries or file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

wineserver=$(dirname "$loader")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

# A persistent wineserver, started with its output on /dev/null, spares each
# program Wine's start-up and keeps Wine's helper processes from holding a
# test's output pipes open. It stops by itself a while after the last program.
start_server() {
    "$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
}

# Programs started at once wait for the one that makes the prefix.
make_prefix() {
    [ -f "$prefix/ready" ] && return 0
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/ready" ]; then
            if "$loader" wineboot -i </dev/null >/dev/null 2>&1; then
                "$wineserver" -w </dev/null >/dev/null 2>&1
                touch "$prefix/ready"
            fi
        fi
    ) 9>"$prefix.lock"
}

case ${1:-} in
    --start)
        make_prefix
        start_server
        [ -f "$prefix/ready" ] || { echo "wine_prefix.sh: could not make $prefix"; exit 1; }
        echo "Wine prefix ready: $prefix"
        ;;
    --stop)
        "$wineserver" -k </dev/null >/dev/null 2>&1 || true
        ;;
    '')
        echo "usage: $0 PREFIX LOADER {PROGRAM [ARGUMENT...] | --start | --stop}" >&2
        exit 2
        ;;
    *)
        make_prefix
        start_server
        exec "$loader" "$@"
        ;;
esac
