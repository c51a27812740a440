#!/usr/bin/env bash
# The last error of ranking_open in the words of `ranking-tool check`: for a
# tool case whose rkg.s is refused, the first line check prints
# ("rkg.s:BYTE: message") is what the C API says.
#
#   refusal_words.sh CASE_DIR CAPI_CLI TOOL
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_dir=$1
cli=$2
tool=$3

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
game=$work/game
mkdir "$game"
cp -a "$case_dir/input/." "$game/"

"$tool" check "$game" >"$work/check" 2>&1
said=$(grep -m 1 -E '^rkg\.s:[0-9]+: ' "$work/check")
"$cli" open "$game" >"$work/open" 2>"$work/stderr"
got=$(head -n 1 "$work/open")
[ "$got" = "status 3 $said" ] || fail "the C API says \"$got\", check says \"$said\""
finish "$(basename "$case_dir")" "$work/stderr"
