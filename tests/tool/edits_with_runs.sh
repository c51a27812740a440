#!/usr/bin/env bash
# Runs of the program and edits by ranking-tool, all started together on one
# ranking:
#
#   edits_with_runs.sh PROGRAM TOOL [EMULATOR...]
#
# Natively, every game directory's rkg.s links to one file, so all of them
# share its lock and its rkg.s.bak: eight runs each enter their own winner at
# the top of their own category, four `remove --player` each take out one
# player, and four `merge` each bring in one entry; three rounds. Under an
# emulator (Windows, where the lock goes beside the link, not its target)
# everything runs in one game directory: four runs enter one result, and two
# removals and two merges go with them; one round. Every command must exit
# 0, and the final file must hold every result and every edit.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
emulator=("${@:3}")
linked=true
[ ${#emulator[@]} -gt 0 ] && linked=false

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"

runs=8
edits=4
rounds=3
if ! $linked; then
    runs=4
    edits=2
    rounds=1
fi

# Category i holds Player i; categories 21 to 28 also Extra i, at the end.
first_ranking() {
    awk 'BEGIN {
        n = 40
        printf "NUMCATESTR=%d&", n
        for (i = 0; i < n; i++) {
            printf "REST%d=Category %d$Player %d~%d", i, i, i, i + 1
            if (i >= 21 && i <= 28) printf "$Extra %d~0", i
            printf "&"
        }
        printf "NUMCATDESR=0&ZZ=dfg"
    }'
}

# A directory whose rkg.s is the shared one; with one directory, that one.
game_dir() {
    mkdir -p "$1"
    $linked && ln -s "$work/store/rkg.s" "$1/rkg.s"
    return 0
}
dir_of() {
    if $linked; then echo "$work/$1"; else echo "$work/store"; fi
}

# Waits for the start, then runs the command in directory $2; its exit status
# goes to $work/status.$1.
start_waiting() {
    local name=$1 dir=$2
    shift 2
    (
        while [ ! -e "$work/go" ]; do sleep 0.001; done
        cd "$dir" && "${emulator[@]}" "$@" </dev/null >/dev/null 2>>"$work/stderr"
        echo $? >"$work/status.$name"
    ) &
}

round() {
    rm -rf "$work/store" "$work"/game.* "$work"/edit.* "$work"/other.* "$work/go" "$work"/status.*
    mkdir "$work/store"
    first_ranking >"$work/store/rkg.s"
    local k m winner
    for k in $(seq 1 $runs); do
        winner=$k
        $linked || winner=1
        game_dir "$work/game.$k"
        mkdir -p "$(dir_of "game.$k")/data"
        printf '__ultimaPuntuacion=1000000&__ultimoGanador=Winner %d&__tipoJuego=estandar&' \
            "$winner" >"$(dir_of "game.$k")/data/dump.s"
        printf '__categoriaJuego=category %d&' "$winner" >>"$(dir_of "game.$k")/data/dump.s"
        start_waiting "run.$k" "$(dir_of "game.$k")" "$program"
    done
    for m in $(seq 1 $edits); do
        game_dir "$work/edit.$m"
        start_waiting "remove.$m" "$(dir_of "edit.$m")" "$tool" remove --player "Extra $((20 + m))"
        mkdir "$work/other.$m"
        printf 'NUMCATESTR=1&REST0=Category %d$Merged %d~500&NUMCATDESR=0&ZZ=dfg' \
            $((30 + m)) "$m" >"$work/other.$m/rkg.s"
        start_waiting "merge.$m" "$(dir_of "edit.$m")" "$tool" merge "../other.$m"
    done
    touch "$work/go"
    wait
    for status_file in "$work"/status.*; do
        [ "$(cat "$status_file")" = 0 ] ||
            fail "round $1: ${status_file##*/status.} exited $(cat "$status_file")"
    done
    local final=$work/store/rkg.s
    if $linked; then
        for k in $(seq 1 $runs); do
            grep -qF "=Category $k\$Winner $k~1000000\$Player $k~$((k + 1))&" "$final" ||
                fail "round $1: the result of run $k is not in the final ranking"
        done
    else
        local entered
        entered=$(grep -oF 'Winner 1~1000000' "$final" | wc -l)
        [ "$entered" -eq "$runs" ] || fail "round $1: $entered results of $runs in the final ranking"
    fi
    for m in $(seq 1 $edits); do
        grep -qF "Extra $((20 + m))~" "$final" &&
            fail "round $1: the removal of Extra $((20 + m)) is not in the final ranking"
        grep -qF "Extra $((29 - m))~0&" "$final" ||
            fail "round $1: Extra $((29 - m)), which nobody removed, is gone"
        grep -qF "=Category $((30 + m))\$Merged $m~500\$Player" "$final" ||
            fail "round $1: the merge of Merged $m is not in the final ranking"
    done
    grep -q "^NUMCATESTR=40&" "$final" || fail "round $1: the final ranking lost or gained a category"
    # Beside the target, as the lock file: one for every link.
    [ -f "$work/store/rkg.s.bak" ] || fail "round $1: no rkg.s.bak beside the shared ranking"
    if $linked && ls "$work"/edit.*/rkg.s.bak >/dev/null 2>&1; then
        fail "round $1: an rkg.s.bak went beside a link"
    fi
}

for r in $(seq 1 $rounds); do round "$r"; done
finish "edits with runs" "$work/stderr"
