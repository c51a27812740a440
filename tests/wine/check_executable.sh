#!/usr/bin/env bash
# Checks that the Windows executable is a GUI-subsystem program that needs no
# DLL beyond those every Windows has.
#
#   check_executable.sh OBJDUMP EXE
set -u
objdump=$1
exe=$2

headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
status=0
if ! grep -Eq '^Subsystem[[:space:]]+0+2[[:space:]]+\(Windows GUI\)' <<<"$headers"; then
    echo "not a Windows GUI program:"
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
[ "$status" -eq 0 ] && echo "$exe: Windows GUI, system DLLs only"
exit "$status"
