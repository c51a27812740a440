#!/usr/bin/env bash
# The comparison of abi.sh tells a break from an addition: copies of the
# baseline with one function removed, or one type changed, must fail it;
# the baseline against itself, or with a function added, must pass.
#
#   catches_breaks.sh BASELINE
# Skipped (77) without abidiff, unless RANKING_REQUIRE_ABI_CHECK is set.
set -u
. "$(dirname "$0")/../tests/shell/helpers.sh"
. "$(dirname "$0")/abi.sh"

baseline=$1
if ! command -v abidiff >/dev/null; then
    abi_cannot_check "abidiff is not installed (Debian package: abigail-tools)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The altered copies, made from whatever the baseline holds: its first
# function, its int and its first pointer type.
function=$(sed -n "s/.*<elf-symbol name='\([^']*\)'.*/\1/p" "$baseline" | head -n 1)
int=$(sed -n "s/.*<type-decl name='int' .* id='\([^']*\)'.*/\1/p" "$baseline" | head -n 1)
pointer=$(sed -n "s/.*<pointer-type-def .* id='\([^']*\)'.*/\1/p" "$baseline" | head -n 1)
if [ -z "$function" ] || [ -z "$int" ] || [ -z "$pointer" ]; then
    echo "FAIL: the baseline has no function, no int or no pointer type"
    exit 1
fi

sed -e "/<elf-symbol name='$function'/d" \
    -e "/<function-decl name='$function'/,/<\/function-decl>/d" "$baseline" >"$work/removed.abi"
sed "0,/<return type-id='$int'/ s//<return type-id='$pointer'/" "$baseline" >"$work/return.abi"
sed "0,/<parameter type-id='$int'/ s//<parameter type-id='$pointer'/" "$baseline" \
    >"$work/parameter.abi"
sed "0,/<parameter /{/<parameter /d}" "$baseline" >"$work/fewer.abi"
for altered in removed return parameter fewer; do
    cmp -s "$baseline" "$work/$altered.abi" && fail "the baseline gave no $altered copy"
done

#   expect VERDICT WHAT OLD NEW      (VERDICT: 0 compatible, 1 incompatible)
expect() {
    local status=0
    abi_compatible "$3" "$4" >"$work/report" || status=$?
    if [ "$status" != "$1" ]; then
        fail "$2: comparison gave $status, not $1; abidiff said:"
        cat "$work/report"
    fi
}
expect 0 "unchanged" "$baseline" "$baseline"
expect 0 "$function added" "$work/removed.abi" "$baseline"
expect 1 "$function removed" "$baseline" "$work/removed.abi"
expect 1 "a return type changed from int to a pointer" "$baseline" "$work/return.abi"
expect 1 "a parameter changed from int to a pointer" "$baseline" "$work/parameter.abi"
expect 1 "a parameter removed" "$baseline" "$work/fewer.abi"
finish "abi comparison" /dev/null
