#!/usr/bin/env bash
# Checks that a Windows executable has the subsystem it must have (gui for
# `ranking`, console for `ranking-tool`) and needs no DLL beyond those every
# Windows has.
#
#   check_executable.sh OBJDUMP EXE gui|console
set -u
. "$(dirname "$0")/../shell/helpers.sh"

objdump=$1
exe=$2
case $3 in
    gui) subsystem='0+2[[:space:]]+\(Windows GUI\)' kind="Windows GUI" ;;
    console) subsystem='0+3[[:space:]]+\(Windows CUI\)' kind="Windows console" ;;
    *)
        echo "usage: $0 OBJDUMP EXE gui|console"
        exit 2
        ;;
esac

headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
if ! grep -Eq "^Subsystem[[:space:]]+$subsystem" <<<"$headers"; then
    fail "not a $kind program: $(grep -i subsystem <<<"$headers")"
fi
while read -r dll; do
    case "${dll,,}" in
        kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
        *) fail "needs a DLL that is not part of Windows: $dll" ;;
    esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ "$failures" -eq 0 ] && echo "$exe: $kind, system DLLs only"
finish "$(basename "$exe") $3" /dev/null
