#!/usr/bin/env bash
# ranking_record against the program on one end-to-end case that enters its
# result: the case's data/dump.s recorded through the C API must leave the
# rkg.s the program leaves, and the placement must be the one that
# `ranking-tool check` announces as the next run.
#
#   record_case.sh CASE_DIR CAPI_CLI TOOL
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_dir=$1
cli=$2
tool=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=$work/game
mkdir "$game"
cp -a "$case_dir/input/." "$game/"

"$tool" check "$game" >"$work/check" 2>"$work/stderr"
next=$(grep '^next run: ' "$work/check")
table=$(sed -n 's/^data\/dump.s: .*, game type \(standard\|non-standard\), category .*/\1/p' \
    "$work/check")
rank=$(sed -n 's/.* at rank \([0-9][0-9]*\) of .*/\1/p' <<<"$next")
new=0
[[ $next == *", a new category at the end of the "*" table" ]] && new=1
expected="rank ${rank:-0} table $table new $new dropped"
if [[ $next == *" drops out" ]]; then
    expected+=" 1 $(sed -n 's/.* \(-\{0,1\}[0-9][0-9]*\) drops out$/\1/p' <<<"$next")"
else
    expected+=" 0"
fi

"$cli" record_dump "$game" >"$work/placement" 2>>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "record_dump exited $status: $(cat "$work/placement")"
placement=$(cat "$work/placement")
[ "$placement" = "$expected" ] || fail "placement \"$placement\", check says \"$next\" ($expected)"

expected_ranking=$case_dir/expected/rkg.s
[ -f "$expected_ranking" ] || expected_ranking=$case_dir/input/rkg.s
if ! cmp -s "$expected_ranking" "$game/rkg.s"; then
    fail "rkg.s differs from the program's"
    show_difference "$expected_ranking" "$game/rkg.s"
fi
finish "$(basename "$case_dir")" "$work/stderr"
