#!/usr/bin/env bash
# The note that a run leaves in rkg.s.lock, with the real program.
#
#   lock_holder_run.sh CASE PROGRAM [TOOL]
#
# - waiting_run: a run that waits for data/dump.s holds the lock, and its
#   note names it meanwhile: "ranking", its process id, the host and when;
#   `ranking-tool check` (with TOOL) says so meanwhile, and nothing once the
#   run is over.
# - stale_note: a note left by a holder that ended does not stop the run,
#   which writes its own in its place.
# - read_only_lock_file: the user may only read rkg.s.lock: the run works
#   and leaves the lock file as it was.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_name=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
tool=
[ -n "${3:-}" ] && tool=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")

work=$(mktemp -d)
cleanup() {
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
game=$work/game
: >"$work/stderr"

old_ranking='NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg'
new_ranking='NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg'
result='__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&'
stale_note=$'ranking-tool repair\t1\tgone-host\t5\n'

seed_game() {
    mkdir -p "$game/data"
    printf '%s' "$old_ranking" >"$game/rkg.s"
}

put_result() {
    printf '%s' "$result" >"$work/dump.s"
    mv "$work/dump.s" "$game/data/dump.s"
}

as_user=()
run_program() {
    (cd "$game" && exec "${as_user[@]}" "$program" </dev/null >/dev/null 2>"$work/stderr")
    status=$?
}

expect_new_ranking() {
    printf '%s' "$new_ranking" | cmp -s - "$game/rkg.s" || fail "rkg.s does not hold the new ranking"
}

# Checks that rkg.s.lock holds the note of a run with process id $1 that
# took the lock no sooner than $2 (seconds since 1970).
expect_note_of() {
    local note host
    note=$(cat "$game/rkg.s.lock")
    host=$(uname -n)
    [ "$(wc -l <"$game/rkg.s.lock")" -eq 1 ] || fail "rkg.s.lock holds no single line"
    awk -F '\t' -v pid="$1" -v host="$host" -v start="$2" -v now="$(date +%s)" '
        NF == 4 && $1 == "ranking" && $2 == pid && $3 == host && $4 ~ /^[0-9]+$/ &&
            $4 >= start && $4 <= now { found = 1 }
        END { exit !found }' "$game/rkg.s.lock" ||
        fail "rkg.s.lock holds \"$note\", expected ranking, pid $1, host $host and a time"
}

case $case_name in
    waiting_run)
        seed_game
        start=$(date +%s)
        (cd "$game" && exec "$program" </dev/null >/dev/null 2>"$work/stderr") &
        run=$!
        # The run takes the lock before it looks for its result.
        for _ in $(seq 50); do
            [ -s "$game/rkg.s.lock" ] && break
            sleep 0.05
        done
        [ -s "$game/rkg.s.lock" ] || fail "no note in rkg.s.lock while the run waits"
        expect_note_of "$run" "$start"
        if [ -n "$tool" ]; then
            said=$("$tool" check "$game" 2>/dev/null)
            grep -qE "^rkg\.s is being written by ranking \(pid $run on $(uname -n)\) for [0-9]+ s$" \
                <<<"$said" || fail "check does not name the run that holds the lock: $said"
        fi
        put_result
        wait "$run"
        if [ -n "$tool" ] && "$tool" check "$game" 2>/dev/null | grep -q "is being written"; then
            fail "check names a holder once the run is over"
        fi
        status=$?
        [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
        expect_new_ranking
        ;;
    stale_note)
        seed_game
        printf '%s' "$stale_note" >"$game/rkg.s.lock"
        put_result
        start=$(date +%s)
        (cd "$game" && exec "$program" </dev/null >/dev/null 2>"$work/stderr") &
        run=$!
        wait "$run"
        status=$?
        [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
        expect_new_ranking
        expect_note_of "$run" "$start"
        ;;
    read_only_lock_file)
        seed_game
        printf '%s' "$stale_note" >"$game/rkg.s.lock"
        chmod 444 "$game/rkg.s.lock"
        if [ "$(id -u)" -eq 0 ]; then
            # Root writes whatever the mode says: run as a user whom it stops.
            need_tool setpriv util-linux
            user=nobody
            group=$(id -g "$user") || skip "there is no user $user"
            chmod 755 "$work"
            cp "$program" "$work/ranking"
            chmod 755 "$work/ranking"
            program=$work/ranking
            chown -R "$user" "$game"
            chown root "$game/rkg.s.lock"
            as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups)
            "${as_user[@]}" test -x "$program" ||
                skip "user $user cannot reach the test's folder; set TMPDIR to one it can"
        fi
        put_result
        run_program
        [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
        expect_new_ranking
        printf '%s' "$stale_note" | cmp -s - "$game/rkg.s.lock" || fail "rkg.s.lock was written"
        ;;
    *)
        echo "unknown case $case_name"
        exit 2
        ;;
esac

finish "$case_name" "$work/stderr"
