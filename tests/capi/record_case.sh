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
result_table=$(sed -n 's/^data\/dump.s: .*, game type \(standard\|non-standard\), category .*/\1/p' \
    "$work/check")

# What check says, as capi_cli prints a placement. A name is compared only
# where check shows it as capi_cli does: in printable ASCII, control bytes
# as \u00XX.
category_name=
dropped_score=
dropped_player=
table=$result_table
if [[ $next =~ ^next\ run:\ enters\ .*\ at\ rank\ ([0-9]+)\ of\ (.*),\ a\ new\ category\ at\ the\ end\ of\ the\ (standard|non-standard)\ table$ ]]; then
    outcome=new_category rank=${BASH_REMATCH[1]} category_name=${BASH_REMATCH[2]}
    table=${BASH_REMATCH[3]}
elif [[ $next =~ ^next\ run:\ enters\ .*\ at\ rank\ ([0-9]+)\ of\ (.*)\ in\ the\ (standard|non-standard)\ table(\;\ (.*)\ (-?[0-9]+)\ drops\ out)?$ ]]; then
    outcome=entered rank=${BASH_REMATCH[1]} category_name=${BASH_REMATCH[2]}
    table=${BASH_REMATCH[3]}
    dropped_player=${BASH_REMATCH[5]} dropped_score=${BASH_REMATCH[6]}
elif [[ $next =~ ^next\ run:\ the\ (standard|non-standard)\ table\ is\ full: ]]; then
    outcome=no_room rank=0 table=${BASH_REMATCH[1]}
elif [[ $next =~ ^next\ run:\ the\ score\ is\ below\ the\ ten\ in\ (.*):\ nothing\ changes$ ]]; then
    outcome=below_ten rank=0 category_name=${BASH_REMATCH[1]}
else
    fail "check's next run is not understood: \"$next\""
fi

comparable() {
    [[ $1 =~ ^[\ -~]*$ ]]
}

"$cli" record_dump "$game" >"$work/placement" 2>>"$work/stderr"
status=$?
# Names in bytes: what capi_cli prints need not be UTF-8.
LC_ALL=C
[ "$status" -eq 0 ] || fail "record_dump exited $status: $(cat "$work/placement")"
mapfile -t got <"$work/placement"
[ "${got[0]:-}" = "outcome ${outcome:-}" ] || fail "\"${got[0]:-}\", check says \"$next\""
[ "${got[1]:-}" = "table $table" ] || fail "\"${got[1]:-}\", check says \"$next\""
if [ "${outcome:-}" = no_room ]; then
    [ "${got[2]:-}" = "category -1" ] || fail "\"${got[2]:-}\" for a full table"
elif [[ ${got[2]:-} =~ ^category\ [0-9]+\ (.*)$ ]]; then
    got_name=${BASH_REMATCH[1]}
    if comparable "$category_name" && [ "$got_name" != "$category_name" ]; then
        fail "\"${got[2]}\", check says \"$next\""
    fi
else
    fail "\"${got[2]:-}\": no category index and name"
fi
[ "${got[3]:-}" = "rank ${rank:-}" ] || fail "\"${got[3]:-}\", check says \"$next\""
if [ -z "$dropped_score" ]; then
    [ "${got[4]:-}" = "dropped 0" ] || fail "\"${got[4]:-}\", check says \"$next\""
elif comparable "$dropped_player"; then
    [ "${got[4]:-}" = "dropped 1 $dropped_score $dropped_player" ] ||
        fail "\"${got[4]:-}\", check says \"$next\""
else
    [[ ${got[4]:-} == "dropped 1 $dropped_score "* ]] || fail "\"${got[4]:-}\", check says \"$next\""
fi

expected_ranking=$case_dir/expected/rkg.s
[ -f "$expected_ranking" ] || expected_ranking=$case_dir/input/rkg.s
if ! cmp -s "$expected_ranking" "$game/rkg.s"; then
    fail "rkg.s differs from the program's"
    show_difference "$expected_ranking" "$game/rkg.s"
fi
finish "$(basename "$case_dir")" "$work/stderr"
