#!/usr/bin/env bash
# The shared library holds no large buffer of its own: its writable data
# (every section loaded and not read-only: .data, .bss, the GOT, ...) stays
# within a limit, 64 KiB unless told, so that a game loading it pays for no
# buffer it does not use.
#
#   check_writable_data.sh LIBRARY NM OBJDUMP [LIMIT_BYTES]
set -u
. "$(dirname "$0")/../shell/helpers.sh"

library=$1
nm=$2
objdump=$3
limit=${4:-65536}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# objdump -h prints each section's line (index, name, size in hex, ...),
# then a line of its flags.
"$objdump" -h "$library" >"$work/sections" || fail "$objdump cannot read $library"
awk '
    $1 ~ /^[0-9]+$/ { name = $2; size = $3; next }
    name != "" {
        if ($0 ~ /ALLOC/ && $0 !~ /READONLY/) print name, size
        name = ""
    }
' "$work/sections" >"$work/writable"

[ -s "$work/writable" ] || fail "no writable section found in $library"
total=0
listed=
while read -r name size; do
    bytes=$((16#$size))
    total=$((total + bytes))
    listed+=" $name $bytes"
done <"$work/writable"
echo "writable data: $total bytes (limit $limit):$listed"
if [ "$total" -gt "$limit" ]; then
    fail "$total bytes of writable data, more than $limit; the largest objects:"
    "$nm" -C -S --size-sort "$library" | grep -i ' [bd] ' | tail -n 5
fi
finish "$(basename "$library")" /dev/null
