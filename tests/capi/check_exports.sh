#!/usr/bin/env bash
# The shared library exports the C API and nothing else: every function the
# header declares, and no symbol without the ranking_ prefix; an ELF library
# under its major version's symbol versions. A DLL also
# needs no DLL beyond those every Windows has.
#
#   check_exports.sh LIBRARY HEADER NM OBJDUMP
# ELF: nm -D; a Windows DLL: the export table objdump prints.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

library=$1
header=$2
nm=$3
objdump=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $library == *.dll ]]; then
    while read -r dll; do
        case "${dll,,}" in
            kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
            *) fail "needs a DLL that is not part of Windows: $dll" ;;
        esac
    done < <("$objdump" -p "$library" | sed -n 's/^[[:space:]]*DLL Name: //p')
    # The name table follows "[Ordinal/Name Pointer] Table"; its lines read
    # "[ n] name" (or "[n] +base[ n] name").
    "$objdump" -p "$library" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | tail -n +2 |
        sed -n 's/^.*\] \([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p' >"$work/exported"
else
    # Version nodes (type A) name no code. Every function is under a node of
    # the SONAME's major version (libranking.so.2: RANKING_2, or RANKING_2.1
    # and on for what a minor version added).
    "$nm" -D --defined-only "$library" | awk '$2 != "A" { print $3 }' >"$work/versioned"
    soname=$("$objdump" -p "$library" | awk '$1 == "SONAME" { print $2 }')
    node=RANKING_${soname##*.so.}
    [[ $soname == *.so.[0-9]* ]] || fail "no versioned SONAME: '$soname'"
    if grep -Ev "@@$node(\.[0-9]+)?\$" "$work/versioned" >"$work/unversioned"; then
        fail "not under a node of $node: $(tr '\n' ' ' <"$work/unversioned")"
    fi
    sed 's/@.*//' "$work/versioned" >"$work/exported"
fi
LC_ALL=C sort -u -o "$work/exported" "$work/exported"
# What the header declares under "#ifdef _WIN32" only a DLL exports.
dll=0
[[ $library == *.dll ]] && dll=1
awk -v dll="$dll" '/^#ifdef _WIN32/ { windows = 1 } /^#endif/ { windows = 0 } dll || !windows' \
    "$header" | sed -n 's/^RANKING_API [^(]*[ *]\(ranking_[a-z_]*\)(.*/\1/p' |
    LC_ALL=C sort -u >"$work/declared"

[ -s "$work/declared" ] || fail "no function found in $header"
if grep -v '^ranking_' "$work/exported" >"$work/foreign"; then
    fail "exported without the ranking_ prefix: $(tr '\n' ' ' <"$work/foreign")"
fi
if ! cmp -s "$work/declared" "$work/exported"; then
    fail "the exports are not the header's functions:"
    diff "$work/declared" "$work/exported"
fi
echo "$(wc -l <"$work/exported") functions exported"
finish "$(basename "$library")" /dev/null
