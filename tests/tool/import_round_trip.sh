#!/usr/bin/env bash
# show --json, then import of what it printed, for every ranking of the case
# tables that loads:
#
#   import_round_trip.sh CASES_DIR... -- COMMAND...
#
# COMMAND is ranking-tool, with its emulator in front when there is one. A
# ranking that the program wrote itself (an e2e case's expected/rkg.s) must
# come back byte for byte; any other (an input, which need not be in the
# form the program writes) must come back as the same document. A ranking
# whose entries are out of order, which import refuses, is passed over. The document
# goes through standard input once and through a file once.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_dirs=()
while [ "$1" != -- ]; do
    case_dirs+=("$1")
    shift
done
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"

tool() { "$@" 2>>"$work/stderr"; }

checked=0
round_trip() {
    local ranking=$1 exact=$2 how=$3 from=$work/from to=$work/to
    rm -rf "$from" "$to"
    mkdir "$from" "$to"
    cp "$ranking" "$from/rkg.s" 2>/dev/null || return 0
    (cd "$from" && "${command[@]}" show --json >"$work/document" 2>"$work/show_err") || return 0
    # import refuses entries that are not best first, which show warns about.
    grep -q "are out of order" "$work/show_err" && return 0
    printf 'NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg' >"$to/rkg.s"
    local status=0
    if [ "$how" = stdin ]; then
        (cd "$to" && exec "${command[@]}" import - <"$work/document" >/dev/null 2>"$work/import_err")
    else
        cp "$work/document" "$to/document.json"
        (cd "$to" && exec "${command[@]}" import document.json >/dev/null 2>"$work/import_err")
    fi || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$ranking: import through $how refused show --json's document (exit $status):"
        head -c 600 "$work/import_err"
        return 0
    fi
    checked=$((checked + 1))
    if $exact; then
        cmp -s "$ranking" "$to/rkg.s" || { fail "$ranking: import gave other bytes"; show_difference "$ranking" "$to/rkg.s"; }
    else
        (cd "$to" && tool "${command[@]}" show --json >"$work/again")
        cmp -s "$work/document" "$work/again" || fail "$ranking: import gave another ranking"
    fi
}

command=("$@")
how=stdin
for dir in "${case_dirs[@]}"; do
    for ranking in "$dir"/*/expected/rkg.s "$dir"/*/input/rkg.s; do
        [ -f "$ranking" ] || continue
        exact=false
        case $ranking in */e2e/cases/*/expected/rkg.s) exact=true ;; esac
        round_trip "$ranking" "$exact" "$how"
        [ "$how" = stdin ] && how=file || how=stdin
    done
done
[ "$checked" -ge 20 ] || fail "only $checked rankings were checked"
finish "import round trip ($checked rankings)" "$work/stderr"
