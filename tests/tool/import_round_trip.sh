#!/usr/bin/env bash
# show --json, then import of what it printed, for every ranking of the case
# tables that loads; and the same with show --csv for those whose names are
# all UTF-8 (a CSV holds a name's text, not its bytes):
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
checked_csv=0
# import of $document (show's output in $format) into a fresh game
# directory $to, through standard input or a file ($how); 1 when refused.
import_into() {
    local to=$1 format=$2 how=$3 document=$4 status=0
    rm -rf "$to"
    mkdir "$to"
    printf 'NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg' >"$to/rkg.s"
    if [ "$how" = stdin ]; then
        (cd "$to" && exec "${command[@]}" import - <"$document" >/dev/null 2>"$work/import_err")
    else
        cp "$document" "$to/document.$format"
        (cd "$to" && exec "${command[@]}" import "document.$format" >/dev/null 2>"$work/import_err")
    fi || status=$?
    [ "$status" -eq 0 ] && return 0
    fail "$ranking: import through $how refused show --$format's document (exit $status):"
    head -c 600 "$work/import_err"
    return 1
}

# The ranking in $to against $ranking: its bytes when $exact, else what
# show --$format prints of it against $document.
same_ranking() {
    local to=$1 format=$2 exact=$3 document=$4
    if $exact; then
        cmp -s "$ranking" "$to/rkg.s" || { fail "$ranking: import of show --$format gave other bytes"; show_difference "$ranking" "$to/rkg.s"; }
    else
        (cd "$to" && tool "${command[@]}" show "--$format" >"$work/again")
        cmp -s "$document" "$work/again" || fail "$ranking: import of show --$format gave another ranking"
    fi
}

round_trip() {
    local ranking=$1 exact=$2 how=$3 from=$work/from to=$work/to
    rm -rf "$from"
    mkdir "$from"
    cp "$ranking" "$from/rkg.s" 2>/dev/null || return 0
    (cd "$from" && "${command[@]}" show --json >"$work/document" 2>"$work/show_err") || return 0
    # import refuses entries that are not best first, which show warns about.
    grep -q "are out of order" "$work/show_err" && return 0
    import_into "$to" json "$how" "$work/document" || return 0
    checked=$((checked + 1))
    same_ranking "$to" json "$exact" "$work/document"
    # A name that is no UTF-8 has its bytes beside its text.
    grep -q '_bytes"' "$work/document" && return 0
    (cd "$from" && "${command[@]}" show --csv >"$work/sheet" 2>/dev/null) || return 0
    import_into "$to" csv "$how" "$work/sheet" || return 0
    checked_csv=$((checked_csv + 1))
    same_ranking "$to" csv "$exact" "$work/sheet"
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
[ "$checked_csv" -ge 20 ] || fail "only $checked_csv rankings were checked through CSV"
finish "import round trip ($checked rankings, $checked_csv of them through CSV too)" "$work/stderr"
