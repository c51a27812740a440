#!/usr/bin/env bash
# Native runs and Windows runs under Wine, started together on one ranking
# with the history on (as lock_mixed_runs.sh starts them, the result
# appearing a second in): the history must have one line for each run that
# exited 0, each line starting from the rkg.s the line before left (the
# first from the rkg.s before), the last one's the rkg.s there now. Every
# second round has a directory at rkg.s.lock, where both worlds lock rkg.s
# itself.
#
#   history_mixed_runs.sh ROUNDS NATIVE_PROGRAM -- WINDOWS_COMMAND...
#
# Exit 77 when Wine or the Windows program is not there.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

rounds=$1
native=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
[ "${1:-}" = -- ] && shift
windows=("$@")
check=$(cd "$(dirname "$0")/../history" && pwd)/history_check.py
[ ${#windows[@]} -gt 0 ] || skip "no Windows command given"
[ -e "${windows[${#windows[@]} - 1]}" ] || skip "the Windows program ${windows[${#windows[@]} - 1]} is not there"
command -v wine >/dev/null || [ -x /usr/lib/wine/wine64 ] || skip "Wine is not installed (Debian package: wine64)"
need_tool python3 python3

work=$(mktemp -d)
trap 'wait; rm -rf "$work"' EXIT
game=$work/game
mkdir -p "$game/data"
printf '__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&' \
    >"$work/dump.s"

# Large, so that the runs overlap.
big_ranking() {
    awk 'BEGIN {
        printf "NUMCATESTR=1000&REST0=Facil$Luis~120&"
        for (i = 1; i < 1000; i++) printf "REST%d=Category %d$Player %d~%d&", i, i, i, i
        printf "NUMCATDESR=0&ZZ=dfg"
    }'
}

per_world=4
for round in $(seq "$rounds"); do
    rm -rf "$work"/status.* "$game/data/dump.s" "$game/rkg.s.lock"
    big_ranking >"$game/rkg.s"
    cp "$game/rkg.s" "$work/before"
    : >"$game/rkg.s.history"
    lock="file"
    if [ $((round % 2)) -eq 0 ]; then
        mkdir "$game/rkg.s.lock"
        lock=directory
    fi
    mkfifo "$work/start"
    exec 8<>"$work/start"
    for k in $(seq "$per_world"); do
        for world in native windows; do
            (
                read -r _ <"$work/start"
                if [ "$world" = native ]; then
                    command=("$native")
                else
                    command=("${windows[@]}")
                fi
                (cd "$game" && exec "${command[@]}" </dev/null >/dev/null 2>&1 8>&-)
                echo $? >"$work/status.$world.$k"
            ) &
        done
    done
    printf 'go\n%.0s' $(seq $((2 * per_world))) >&8
    sleep 1
    cp "$work/dump.s" "$work/dump.s.new"
    mv "$work/dump.s.new" "$game/data/dump.s"
    wait
    exec 8>&-
    rm -f "$work/start"
    succeeded=0
    for file in "$work"/status.*; do
        [ "$(cat "$file")" -eq 0 ] && succeeded=$((succeeded + 1))
    done
    entries=$(grep -o 'Ana~150' "$game/rkg.s" | wc -l)
    [ "$entries" -eq "$succeeded" ] ||
        fail "round $round: $entries entries in rkg.s for $succeeded runs that exited 0"
    echo "round $round (lock $lock): $succeeded of $((2 * per_world)) runs exited 0:"
    python3 "$check" chain "$game/rkg.s.history" "$game/rkg.s" --start "$work/before" \
        --count "ranking=$succeeded" || failures=$((failures + 1))
done
finish history_mixed_runs /dev/null
