#!/usr/bin/env bash
# A disk that is full for the history alone, for whole processes: the write
# or the sync of the history file fails with ENOSPC (strace's injection, at
# that call only) in a run of the program, a record through the library and
# an edit by the tool. Each still makes its change and exits 0, the history
# keeps its old lines as they were and rkg.s.history.missed is made; the next
# run's line says "lines_missing": true, starts from the rkg.s the change
# left, and the marker is gone.
#
#   history_full_disk.sh PROGRAM [TOOL] [CAPI_CLI]
set -u
. "$(dirname "$0")/traced_setup.sh"

template=$work/template
mkdir -p "$template/data"
printf 'NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg' >"$template/rkg.s"
printf '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
    >"$template/data/dump.s"
: >"$template/rkg.s.history"
(cd "$template" && "$program" </dev/null >/dev/null 2>>"$work/stderr") || fail "the first run failed"

changes=("run|$program")
[ -n "$capi_cli" ] && changes+=("record|$capi_cli record . Zoe 130 estandar facil")
[ -n "$tool" ] && changes+=("rename|$tool rename --table standard --category Facil --to Easy .")

game=$work/game
# The ordinal among the calls $1 of the change $2 of the first one on the
# history file's descriptor, in a traced copy of the game.
ordinal_on_history() {
    rm -rf "$game"
    cp -a "$template" "$game"
    (cd "$game" && strace -o "$work/probe" -e trace="openat,$1" $2 </dev/null >/dev/null 2>&1)
    awk -v call="$1(" '
        /^openat\(/ { if ($0 ~ /"([^"]*\/)?rkg[.]s[.]history"/) fd = $NF; else if ($NF == fd) fd = ""; next }
        index($0, call) == 1 {
            n++
            arg = substr($0, length(call) + 1)
            sub(/[,)].*/, "", arg)
            if (fd != "" && arg == fd) { print n; exit }
        }' "$work/probe"
}

for change in "${changes[@]}"; do
    IFS='|' read -r name command <<<"$change"
    for call in write fsync; do
        what="$name, the history's $call failing with ENOSPC"
        when=$(ordinal_on_history "$call" "$command")
        [ -n "$when" ] || { fail "$what: the traced change showed no $call of the history"; continue; }
        rm -rf "$game"
        cp -a "$template" "$game"
        (cd "$game" && strace -o "$work/strace" -e trace="$call" \
            -e inject="$call:error=ENOSPC:when=$when" $command </dev/null >/dev/null 2>>"$work/stderr")
        status=$?
        grep -q INJECTED "$work/strace" || fail "$what: no call was failed"
        [ "$status" -eq 0 ] || fail "$what: exit status $status, expected 0"
        cmp -s "$template/rkg.s" "$game/rkg.s" && fail "$what: the change is not in rkg.s"
        cmp -s "$template/rkg.s.history" "$game/rkg.s.history" ||
            fail "$what: the history's lines are not as they were"
        [ -f "$game/rkg.s.history.missed" ] || fail "$what: no rkg.s.history.missed"
        cp "$game/rkg.s" "$work/changed"
        (cd "$game" && "$program" </dev/null >/dev/null 2>>"$work/stderr") ||
            fail "$what: the next run failed"
        [ -e "$game/rkg.s.history.missed" ] && fail "$what: the next line left the marker"
        echo "$what, then a run:"
        python3 "$check" chain "$game/rkg.s.history" "$game/rkg.s" --breaks-at "2=$work/changed" \
            --lines-missing-at 2 --count ranking=2 || failures=$((failures + 1))
    done
done

finish history_full_disk "$work/stderr"
