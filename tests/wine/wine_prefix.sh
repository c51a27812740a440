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
# A 32-bit loader (an ELF file of class 1) needs a prefix of its own kind:
# Windows as a 32-bit system, where the programs run as they do on one.
if [ "$(od -An -j4 -N1 -tu1 "$loader" 2>/dev/null | tr -d ' ')" = 1 ]; then
    export WINEARCH=win32
fi
# Wine reads the arguments and the names of files in the locale's encoding.
export LC_ALL=C.UTF-8
# No Mono or Gecko install prompts, no menu entries or file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

wineserver=$(dirname "$loader")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

# Makes the prefix on first use, and starts a persistent wineserver when none
# runs: it spares each program Wine's start-up, and it stops by itself a
# while after the last program. Wine's helper processes (services.exe and
# the like) keep the standard error of the program that started them, so a
# program with its output on /dev/null starts them, not a test. Programs
# started at once wait here for each other.
get_ready() {
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        # Wine's processes, which outlive this one, must not hold the lock.
        if [ ! -f "$prefix/ready" ]; then
            "$loader" wineboot -i </dev/null >/dev/null 2>&1 9>&- || exit 1
            "$wineserver" -w </dev/null >/dev/null 2>&1 9>&-
            touch "$prefix/ready"
        fi
        if "$wineserver" -p60 </dev/null >/dev/null 2>&1 9>&-; then
            "$loader" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
        fi
        exit 0
    ) 9>"$prefix.lock"
}

case ${1:-} in
    --start)
        get_ready || { echo "wine_prefix.sh: could not make the Wine prefix $prefix"; exit 1; }
        echo "Wine prefix ready: $prefix"
        ;;
    --stop)
        # Waits for the server to be gone: one still shutting down would turn
        # away the next run's persistent server.
        "$wineserver" -k </dev/null >/dev/null 2>&1
        "$wineserver" -w </dev/null >/dev/null 2>&1
        exit 0
        ;;
    '')
        echo "usage: $0 PREFIX LOADER {PROGRAM [ARGUMENT...] | --start | --stop}" >&2
        exit 2
        ;;
    *)
        get_ready || { echo "wine_prefix.sh: could not make the Wine prefix $prefix" >&2; exit 1; }
        exec "$loader" "$@"
        ;;
esac
