#!/usr/bin/env bash
# Checks that ranking-tool.exe is a console program that needs no DLL beyond
# those every Windows has.
#
#   check_console.sh OBJDUMP EXE
set -u
objdump=$1
exe=$2

headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
status=0
if ! grep -Eq '^Subsystem[[:space:]]+0+3[[:space:]]+\(Windows CUI\)' <<<"$headers"; then
    echo "not a Windows console program:"
    grep -i subsystem <<<"$headers"
    status=1
fi
while read -r dll; do
    case "${dll,,}" in
        kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
        *)
            echo "needs a DLL that is not part of Windows: $dll"
            status=1
            ;;
    esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ "$status" -eq 0 ] && echo "$exe: Windows console, system DLLs only"
exit "$status"
