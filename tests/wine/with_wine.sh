#!/usr/bin/env bash
# Runs a command with a fresh, private Wine prefix and a running wineserver,
# then shuts Wine down and removes the prefix.
#
#   with_wine.sh COMMAND...
#
# A persistent wineserver, started with its output on /dev/null, keeps every
# test from paying Wine's start-up and keeps Wine's helper processes from
# holding a test's output pipes open.
set -euo pipefail

prefix=$(mktemp -d "${TMPDIR:-/tmp}/ranking-wine.XXXXXX")
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko install prompts
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT

wine_loader=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine_loader=$candidate
        break
    fi
done
if [ -z "$wine_loader" ]; then
    echo "with_wine.sh: no Wine loader found" >&2
    exit 1
fi

echo "with_wine.sh: making a Wine prefix in $prefix"
wineboot -i </dev/null >/dev/null 2>&1
# wineboot's own server lingers a few seconds; a persistent one replaces it.
wineserver -w </dev/null >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1
"$wine_loader" cmd /c exit </dev/null >/dev/null 2>&1 || true

"$@"
