#!/usr/bin/env bash
# Checks that a Windows executable carries what its Properties tab and the
# loader read: the version resource, with the project's version in both its
# numbers and its strings, and the application manifest (declared for
# Windows 10 and 11, with the execution level LEVEL: asInvoker, or none for
# a manifest without requestedExecutionLevel).
#
#   check_resources.sh OBJDUMP OBJCOPY EXE VERSION LEVEL
set -u
. "$(dirname "$0")/../shell/helpers.sh"

objdump=$1
objcopy=$2
exe=$3
version=$4
level=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$objcopy" -O binary --only-section=.rsrc "$exe" "$work/rsrc" || [ ! -s "$work/rsrc" ]; then
    echo "$exe: no resource section"
    exit 1
fi

# Bytes as " xx xx ...", so that a pattern can only match whole bytes.
hex_of() { od -An -v -tx1 | tr '\n' ' ' | tr -s ' ' | sed 's/ $//'; }
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | hex_of; }
le16() { printf ' %02x %02x' $(($1 & 255)) $(($1 >> 8)); }
resources=$(hex_of <"$work/rsrc")

IFS=. read -r major minor patch tweak <<<"$version"
numbers="$(le16 "$minor")$(le16 "$major")$(le16 "${tweak:-0}")$(le16 "$patch")"
# VS_FIXEDFILEINFO: signature, layout version, file version, product version.
grep -q " bd 04 ef fe 00 00 01 00$numbers$numbers" <<<"$resources" ||
    fail "no fixed version $version"

# A string entry is its key, a NUL, padding to four bytes, then its value.
has_string() {
    local value_pattern=$2
    [ -n "$value_pattern" ] || value_pattern=' [0-9a-f]{2} 00'
    grep -Eq "$(utf16 "$1") 00 00( 00 00)?$value_pattern" <<<"$resources"
}
name=$(basename "$exe")
has_string FileVersion "$(utf16 "$version") 00 00" || fail "FileVersion is not $version"
has_string ProductVersion "$(utf16 "$version") 00 00" || fail "ProductVersion is not $version"
has_string OriginalFilename "$(utf16 "$name") 00 00" || fail "OriginalFilename is not $name"
has_string InternalName "$(utf16 "${name%.exe}") 00 00" || fail "InternalName is not ${name%.exe}"
has_string ProductName "$(utf16 ranking) 00 00" || fail "ProductName is not ranking"
for key in FileDescription CompanyName LegalCopyright; do
    has_string "$key" "" || fail "no $key"
done
# Windows shows the strings of the language and code page that Translation names.
grep -q "$(utf16 040904B0)" <<<"$resources" || fail "no string table for U.S. English, Unicode"
has_string Translation " 09 04 b0 04" || fail "Translation is not U.S. English, Unicode"

# The loader reads the manifest of type 24 (RT_MANIFEST) with ID 1.
manifest_id=$("$objdump" -p "$exe" |
    awk '/Entry: ID: 0x000018,/ { found = 1; next } found && /Entry: ID:/ { print $4; exit }')
[ "$manifest_id" = "0x000001," ] || fail "no manifest resource with ID 1"
if [ "$level" = none ]; then
    ! grep -q "$(printf '%s' 'requestedExecutionLevel' | hex_of)" <<<"$resources" ||
        fail "the manifest asks for an execution level"
else
    grep -q "$(printf '%s' "level=\"$level\"" | hex_of)" <<<"$resources" ||
        fail "the manifest does not ask for $level"
fi
grep -q "$(printf '%s' '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' | hex_of)" <<<"$resources" ||
    fail "the manifest does not declare Windows 10 and 11"

[ "$failures" -eq 0 ] && echo "$name: version resource $version and manifest (level: $level)"
finish "resources of $name" /dev/null
