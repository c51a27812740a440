#!/usr/bin/env bash
# An edit of the C API against ranking-tool's: one tool case of remove,
# rename or reset, run by the tool and by capi_cli on two copies of its
# input. Both must succeed or fail alike; the two game directories must end
# byte for byte the same (rkg.s, rkg.s.bak, ...); a failure must be told in
# the tool's words (see below).
#
#   edit_case.sh CASE_DIR CAPI_CLI TOOL
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_dir=$1
cli=$2
tool=$3

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/tool" "$work/capi"
cp -a "$case_dir/input/." "$work/tool/"
cp -a "$case_dir/input/." "$work/capi/"
: >"$work/stderr"

mapfile -t args <"$case_dir/args"
(cd "$work/tool" && exec "$tool" "${args[@]}" </dev/null >/dev/null 2>"$work/tool_stderr")
tool_status=$?

# The tool's arguments as capi_cli takes them.
command=${args[0]}
table='' category='' rank='' player='' new_name='' dir=$work/capi
for ((i = 1; i < ${#args[@]}; i++)); do
    case ${args[i]} in
        --table) table=${args[++i]} ;;
        --category) category=${args[++i]} ;;
        --rank) rank=${args[++i]} ;;
        --player) player=${args[++i]} ;;
        --to) new_name=${args[++i]} ;;
        *) dir=$work/capi/${args[i]} ;;
    esac
done
case $command in
    remove)
        if [ -n "$rank" ]; then
            words=(remove_entry "$dir" "$table" "$category" "$((10#$rank))")
        else
            words=(remove_player "$dir" "${table:-both}" "$category" "$player")
        fi
        ;;
    rename) words=(rename "$dir" "$table" "$category" "$new_name") ;;
    reset) words=(reset "$dir" "$table" ${category:+"$category"}) ;;
    *) fail "no C call for ranking-tool $command" ;;
esac
"$cli" "${words[@]}" >"$work/capi_out" 2>>"$work/stderr"
capi_status=$?

[ "$capi_status" -eq "$tool_status" ] ||
    fail "capi_cli exited $capi_status, ranking-tool $tool_status: $(cat "$work/capi_out")"
# rkg.s.lock holds each holder's own note: only that it is there counts.
has_lock_file() { [ -e "$1/rkg.s.lock" ] && echo yes || echo no; }
if ! diff -r --no-dereference -x rkg.s.lock "$work/tool" "$work/capi" >"$work/changes" 2>&1 ||
    [ "$(has_lock_file "$work/tool")" != "$(has_lock_file "$work/capi")" ]; then
    fail "the game directories differ:"
    head -n 20 "$work/changes"
fi
# A failure in the tool's words: "ranking-tool: WHY; nothing changed" for
# an edit that does not apply, whose WHY is the C API's message; "rkg.s:
# MESSAGE" or "rkg.s:BYTE: MESSAGE" for an rkg.s that does not load, as the
# C API's file, byte and message say it, the game directory named GAME.
# (Another file that cannot be written is named where the C API keeps the
# path: only the failure is compared.)
if [ "$tool_status" -ne 0 ]; then
    said=$(head -n 1 "$work/tool_stderr")
    said=${said//"$work/tool"/GAME}
    line=$(head -n 1 "$work/capi_out")
    line=${line//"$work/capi"/GAME}
    if [[ ! $line =~ ^status\ [0-9]+\ ([^:]*):([0-9]+):\ (.*)$ ]]; then
        fail "not a failure capi_cli prints: \"$line\""
    elif [[ $said == "ranking-tool: "* ]]; then
        said=${said#ranking-tool: }
        said=${said%; nothing changed}
        [ "${BASH_REMATCH[3]}" = "$said" ] ||
            fail "the C API says \"${BASH_REMATCH[3]}\", ranking-tool \"$said\""
    elif [[ $said == rkg.s:* ]]; then
        message="${BASH_REMATCH[1]}:${BASH_REMATCH[2]}: ${BASH_REMATCH[3]}"
        [ "${BASH_REMATCH[2]}" != 0 ] || message="${BASH_REMATCH[1]}: ${BASH_REMATCH[3]}"
        [ "$message" = "$said" ] || fail "the C API says \"$message\", ranking-tool \"$said\""
    fi
fi
finish "$(basename "$case_dir")" "$work/stderr"
