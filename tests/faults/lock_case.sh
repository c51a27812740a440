#!/usr/bin/env bash
# Runs one case of the lock around a run: many runs sharing one ranking, or a
# lock that the test itself holds.
#
#   lock_case.sh CASE PROGRAM [TOOL]
#
# shared_ranking, shared_ranking_in_place: 16 game directories whose rkg.s
# links to one file; 16 runs start together, each entering its own winner at
# the top of its own category. Every run must exit 0 and every result must be
# in the final file. In place, the directory of the file refuses new files
# (the runs are another user), so rkg.s itself is locked and rewritten.
#
# lock_held_past_limit, lock_released_while_waiting, lock_file_read_only: the
# test holds rkg.s.lock with flock; the run gives up after the limit, or
# waits and then saves, also when the lock file opens only for reading.
#
# tool_init_waits_for_lock: `ranking-tool init` (TOOL) takes the same lock
# before it tests for rkg.s, so it waits for the holder too.
#
# Exit 77 (skipped) only when a tool or the root rights a case needs are
# missing.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_name=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
tool=${3:-}

work=$(mktemp -d)
cleanup() {
    exec 9>&- 2>/dev/null
    wait
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
: >"$work/stderr"

runs=16
# The entries of the categories, one on a line: "Category i$Player i~i", with
# winner k (for k up to $1) first in category k.
ranking_with_winners() {
    awk -v winners="$1" 'BEGIN {
        n = 1000
        printf "NUMCATESTR=%d&", n
        for (i = 0; i < n; i++) {
            printf "REST%d=Category %d", i, i
            if (i >= 1 && i <= winners) printf "$Winner %d~1000000", i
            printf "$Player %d~%d&", i, i
        }
        printf "NUMCATDESR=0&ZZ=dfg"
    }'
}
result_for() {
    printf '__ultimaPuntuacion=1000000&__ultimoGanador=Winner %d&__tipoJuego=estandar&' "$1"
    printf '__categoriaJuego=category %d&' "$1"
}

inode_of() { stat -c %i "$1"; }

# The program as user nobody, from a copy that user can reach.
as_nobody=()
become_nobody() {
    need_tool setpriv util-linux
    need_root "run the program as another user"
    user=nobody
    group=$(id -g "$user") || { echo "FAIL: there is no user $user"; exit 1; }
    chmod 755 "$work"
    cp "$program" "$work/ranking"
    chmod 755 "$work/ranking"
    program=$work/ranking
    as_nobody=(setpriv --reuid="$user" --regid="$group" --clear-groups)
    "${as_nobody[@]}" test -x "$program" ||
        { echo "FAIL: user $user cannot reach $work; set TMPDIR to a folder it can"; exit 1; }
}

# Runs all the games at once: each waits on a line of the start pipe, and
# all the lines go in together. Exit statuses go to $work/status.K.
run_together() {
    mkfifo "$work/start"
    exec 8<>"$work/start"
    local k
    for k in $(seq "$runs"); do
        (
            read -r _ <"$work/start"
            cd "$work/games/$k" &&
                "${as_nobody[@]}" "$program" </dev/null >/dev/null 2>"$work/stderr.$k" 8>&-
            echo $? >"$work/status.$k"
        ) &
    done
    printf 'go\n%.0s' $(seq "$runs") >&8
    wait
    exec 8>&-
}

shared_ranking() {
    local in_place=$1 k
    store=$work/store
    mkdir "$store"
    ranking_with_winners 0 >"$store/rkg.s"
    ranking_with_winners "$runs" >"$work/expected"
    for k in $(seq "$runs"); do
        mkdir -p "$work/games/$k/data"
        ln -s ../../store/rkg.s "$work/games/$k/rkg.s"
        result_for "$k" >"$work/games/$k/data/dump.s"
    done
    if [ "$in_place" = yes ]; then
        become_nobody
        chmod -R a+rX "$work/games"
        chown "$user" "$store/rkg.s"
        chmod 555 "$store"
        expected_store='f ./rkg.s'
    else
        expected_store=$'f ./rkg.s\nf ./rkg.s.lock'
    fi
    inode=$(inode_of "$store/rkg.s")
    list_files "$work/games" >"$work/games_before"

    run_together

    for k in $(seq "$runs"); do
        status=$(cat "$work/status.$k")
        [ "$status" -eq 0 ] || fail "run $k exited $status"
        [ -s "$work/stderr.$k" ] && fail "run $k wrote to standard error"
    done
    if ! cmp -s "$work/expected" "$store/rkg.s"; then
        lost=0
        for k in $(seq "$runs"); do
            grep -q "Winner $k~" "$store/rkg.s" || lost=$((lost + 1))
        done
        fail "rkg.s is not the ranking with every winner: $lost of $runs results missing"
    fi
    [ "$(list_files "$store")" = "$expected_store" ] ||
        fail "the store holds: $(list_files "$store" | tr '\n' ' ')"
    list_files "$work/games" | cmp -s "$work/games_before" - || fail "a game directory changed"
    if [ "$in_place" = yes ] && [ "$(inode_of "$store/rkg.s")" != "$inode" ]; then
        fail "rkg.s was replaced, not rewritten"
    fi
}

# One game directory with the old ranking; winner 1 goes into category 1.
seed_game() {
    game=$work/game
    mkdir -p "$game/data"
    ranking_with_winners 0 >"$game/rkg.s"
    cp "$game/rkg.s" "$work/old"
    ranking_with_winners 1 >"$work/new"
    result_for 1 >"$game/data/dump.s"
}

run_in_game() {
    (cd "$game" && exec "${as_nobody[@]}" "$program" </dev/null >/dev/null 2>"$work/stderr" 9>&-)
    status=$?
}

# Holds the lock from a background process until $1 seconds have passed, then
# notes the time, just before the lock goes with the process.
hold_lock_for() {
    rm -f "$work/held" "$work/released"
    (
        exec 9<"$game/rkg.s.lock"
        flock -x 9
        touch "$work/held"
        sleep "$1"
        date +%s.%N >"$work/released"
    ) &
    for _ in $(seq 500); do
        [ -f "$work/held" ] && return
        sleep 0.01
    done
    fail "the test never got the lock"
}

# The run waited for the holder: it ended after the lock was released.
expect_waited() {
    [ -f "$work/released" ] && awk -v r="$(cat "$work/released")" -v e="$1" \
        'BEGIN { exit !(e >= r) }' || fail "the run did not wait for the lock"
}

case $case_name in
    shared_ranking) shared_ranking no ;;
    shared_ranking_in_place) shared_ranking yes ;;
    lock_held_past_limit)
        need_tool flock util-linux
        seed_game
        exec 9>"$game/rkg.s.lock"
        flock -x 9
        start=$(date +%s.%N)
        run_in_game
        end=$(date +%s.%N)
        exec 9>&-
        [ "$status" -eq 255 ] || fail "exit status $status, expected 255"
        cmp -s "$work/old" "$game/rkg.s" || fail "rkg.s changed"
        awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s >= 30) }' ||
            fail "the run gave up before the 30 seconds"
        # Its result waits for `ranking-tool repair`.
        { result_for 1; echo; } | cmp -s - "$game/rkg.s.pending" ||
            fail "rkg.s.pending does not hold the result"
        ;;
    lock_released_while_waiting | lock_file_read_only)
        need_tool flock util-linux
        seed_game
        : >"$game/rkg.s.lock"
        if [ "$case_name" = lock_file_read_only ]; then
            # The user may replace rkg.s, but open the lock file only for
            # reading: it must still lock it rather than fall back to rkg.s.
            become_nobody
            chmod 444 "$game/rkg.s.lock"
            chown "$user" "$game" "$game/rkg.s"
            chmod -R a+rX "$game"
        fi
        hold_lock_for 2
        run_in_game
        end=$(date +%s.%N)
        wait
        [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
        cmp -s "$work/new" "$game/rkg.s" || fail "rkg.s does not hold the new ranking"
        expect_waited "$end"
        ;;
    tool_init_waits_for_lock)
        need_tool flock util-linux
        [ -n "$tool" ] || skip "the build has no ranking-tool"
        game=$work/game
        mkdir -p "$game"
        : >"$game/rkg.s.lock"
        hold_lock_for 2
        "$tool" init "$game" </dev/null >/dev/null 2>"$work/stderr" 9>&-
        status=$?
        end=$(date +%s.%N)
        wait
        [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
        [ "$(cat "$game/rkg.s")" = "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg" ] ||
            fail "rkg.s does not hold the empty ranking"
        expect_waited "$end"
        ;;
    *)
        echo "unknown case $case_name"
        exit 2
        ;;
esac

finish "$case_name" "$work/stderr"
