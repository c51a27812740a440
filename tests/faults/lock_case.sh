#!/usr/bin/env bash
# Runs one case of the lock around a run: many runs sharing one ranking, or a
# lock that the test itself holds.
#
#   lock_case.sh CASE PROGRAM HOLD_LOCK [TOOL]
#
# HOLD_LOCK is tests/wine/hold_lock.cpp built natively: it holds the lock of
# a ranking as a run does.
#
# shared_ranking and its variants: 16 game directories whose rkg.s links to
# one file; 16 runs start together, each entering its own winner at the top
# of its own category. Every run must exit 0 and every result must be in the
# final file.
# - shared_ranking_in_place: the directory of the file refuses new files (the
#   runs are another user), so no lock file can be made and rkg.s is
#   rewritten in place.
# - shared_ranking_lock_directory: a directory stands at rkg.s.lock.
# - shared_ranking_private_lock: rkg.s.lock is another user's, mode 0600, and
#   that user holds the lock for two seconds from a third process as the
#   runs start: no run may end before it lets go.
# - shared_ranking_group: a ranking shared by a group (mode 0664), the runs
#   by two members of the group, in turn, with umask 077; the lock file is
#   made by the first and must be open to the others: mode 0664, the group's.
#   A member holds the lock for two seconds as the runs start.
#
# lock_held_past_limit, lock_released_while_waiting, lock_file_read_only: the
# test holds the lock with HOLD_LOCK; the run gives up after the limit, or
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
hold_lock=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
tool=${4:-}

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
    cp "$hold_lock" "$work/hold_lock"
    chmod 755 "$work/ranking" "$work/hold_lock"
    program=$work/ranking
    hold_lock=$work/hold_lock
    as_nobody=(setpriv --reuid="$user" --regid="$group" --clear-groups)
    "${as_nobody[@]}" test -x "$program" ||
        { echo "FAIL: user $user cannot reach $work; set TMPDIR to a folder it can"; exit 1; }
}

# The command words before run K's program: none, or another user's.
run_umask=022
run_as() {
    if [ "${#group_members[@]}" -gt 0 ]; then
        echo "setpriv --reuid=${group_members[$(($1 % 2))]} --regid=$shared_group --groups=$shared_group"
    else
        echo "${as_nobody[*]}"
    fi
}
group_members=()
hold_options=

# Holds the lock of $1 from a background process, as the user of the
# command words given after it, until $work/release exists; returns once it
# is held.
hold_in_background() {
    local path=$1
    shift
    local signals=$work/signals
    rm -rf "$signals" "$work/released"
    mkdir -m 1777 "$signals"
    (
        "$@" "$hold_lock" $hold_options "$path" "$signals/held" "$signals/release" \
            </dev/null >/dev/null 2>&1 9>&-
        echo $? >"$work/holder_status"
    ) &
    for _ in $(seq 500); do
        [ -f "$signals/held" ] && return
        sleep 0.01
    done
    fail "the test never got the lock"
}

# Lets go of the lock after $1 seconds, noting the time just before.
release_after() {
    (sleep "$1" && date +%s.%N >"$work/released" && touch "$work/signals/release") &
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
            cd "$work/games/$k" && umask "$run_umask" &&
                $(run_as "$k") "$program" </dev/null >/dev/null 2>"$work/stderr.$k" 8>&-
            echo $? >"$work/status.$k"
            date +%s.%N >"$work/end.$k"
        ) &
    done
    printf 'go\n%.0s' $(seq "$runs") >&8
    wait
    exec 8>&-
}

shared_ranking() {
    local variant=$1 k
    store=$work/store
    mkdir "$store"
    ranking_with_winners 0 >"$store/rkg.s"
    ranking_with_winners "$runs" >"$work/expected"
    for k in $(seq "$runs"); do
        mkdir -p "$work/games/$k/data"
        ln -s ../../store/rkg.s "$work/games/$k/rkg.s"
        result_for "$k" >"$work/games/$k/data/dump.s"
    done
    expected_store=$'f ./rkg.s\nf ./rkg.s.lock'
    case $variant in
        in_place)
            become_nobody
            chmod -R a+rX "$work/games"
            chown "$user" "$store/rkg.s"
            chmod 555 "$store"
            expected_store='f ./rkg.s'
            ;;
        lock_directory)
            mkdir "$store/rkg.s.lock"
            expected_store=$'d ./rkg.s.lock\nf ./rkg.s'
            ;;
        private_lock)
            become_nobody
            chmod -R a+rX "$work/games"
            chown "$user" "$store" "$store/rkg.s"
            : >"$store/rkg.s.lock"
            chmod 600 "$store/rkg.s.lock"
            ;;
        group)
            need_tool setpriv util-linux
            need_root "run the program as two members of a group"
            shared_group=65534
            group_members=(65533 65532)
            chmod 755 "$work"
            cp "$program" "$work/ranking"
            cp "$hold_lock" "$work/hold_lock"
            chmod 755 "$work/ranking" "$work/hold_lock"
            program=$work/ranking
            hold_lock=$work/hold_lock
            chmod -R a+rX "$work/games"
            chown -R "65533:$shared_group" "$store"
            chmod 2775 "$store"
            chmod 664 "$store/rkg.s"
            run_umask=077
            ;;
    esac
    inode=$(inode_of "$store/rkg.s")
    list_files "$work/games" >"$work/games_before"

    case $variant in
        private_lock) hold_in_background "$store/rkg.s" ;;
        group) hold_in_background "$store/rkg.s" \
            setpriv --reuid=65532 --regid=$shared_group --groups=$shared_group ;;
    esac
    case $variant in
        private_lock | group) release_after 2 ;;
    esac
    run_together
    wait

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
    if [ "$variant" = in_place ] && [ "$(inode_of "$store/rkg.s")" != "$inode" ]; then
        fail "rkg.s was replaced, not rewritten"
    fi
    if [ -f "$work/released" ]; then
        [ "$(cat "$work/holder_status")" = 0 ] || fail "the holder exited $(cat "$work/holder_status")"
        for k in $(seq "$runs"); do
            awk -v r="$(cat "$work/released")" -v e="$(cat "$work/end.$k")" \
                'BEGIN { exit !(e >= r) }' || fail "run $k ended while the lock was held"
        done
    fi
    if [ "$variant" = group ]; then
        local lock_mode
        lock_mode=$(stat -c %a:%g "$store/rkg.s.lock")
        [ "$lock_mode" = "664:$shared_group" ] ||
            fail "rkg.s.lock is $lock_mode (mode:group), expected 664:$shared_group"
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

# Holds the lock of the game's rkg.s from a background process until $1
# seconds have passed, then notes the time, just before the lock goes.
hold_lock_for() {
    hold_in_background "$game/rkg.s"
    release_after "$1"
}

# The run waited for the holder: it ended after the lock was released.
expect_waited() {
    [ -f "$work/released" ] && awk -v r="$(cat "$work/released")" -v e="$1" \
        'BEGIN { exit !(e >= r) }' || fail "the run did not wait for the lock"
}

case $case_name in
    shared_ranking) shared_ranking plain ;;
    shared_ranking_in_place) shared_ranking in_place ;;
    shared_ranking_lock_directory) shared_ranking lock_directory ;;
    shared_ranking_private_lock) shared_ranking private_lock ;;
    shared_ranking_group) shared_ranking group ;;
    lock_held_past_limit)
        seed_game
        hold_in_background "$game/rkg.s"
        start=$(date +%s.%N)
        run_in_game
        end=$(date +%s.%N)
        touch "$work/signals/release"
        wait
        [ "$status" -eq 255 ] || fail "exit status $status, expected 255"
        cmp -s "$work/old" "$game/rkg.s" || fail "rkg.s changed"
        awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s >= 30) }' ||
            fail "the run gave up before the 30 seconds"
        # Its result waits for `ranking-tool repair`.
        { result_for 1; echo; } | cmp -s - "$game/rkg.s.pending" ||
            fail "rkg.s.pending does not hold the result"
        ;;
    lock_released_while_waiting | lock_file_read_only)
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
        [ -n "$tool" ] || skip "the build has no ranking-tool"
        game=$work/game
        mkdir -p "$game"
        hold_options=--new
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
