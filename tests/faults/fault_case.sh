#!/usr/bin/env bash
# Runs one fault case: the program runs in a fresh game directory while its
# save, its standard output or the directory itself misbehaves.
#
#   fault_case.sh CASE PROGRAM [TOOL]
#
# Every case checks the exit status, the bytes of rkg.s afterwards (the old
# ones, or the new ranking where the run must succeed) and that the game
# directory holds exactly the files it held before, and the lock file
# rkg.s.lock, which stays (none where rkg.s was no file, or the directory
# refuses new files: rkg.s itself is locked there). Exit 77 (skipped) only
# when a tool or the root rights a case needs are missing; the message says
# which.
#
# The save's system calls are failed with strace's fault injection. Where only
# one call of a kind must fail, a first traced run in a copy of the game
# directory finds its ordinal among the calls of that kind, and the second run
# fails just that one (`when=N`); the log must show the call as INJECTED.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_name=$1
# Absolute: the program runs inside the game directory.
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
tool=${3:-}

# A sanitizer build's leak check cannot run under strace (ptrace).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
mounted=
cleanup() {
    if [ -n "$mounted" ]; then umount "$mounted"; fi
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
game=$work/game

# The ranking: many categories, so that the trace passes the program's 64 KiB
# trace buffer and goes out in several writes, some of them while files are
# open. $1 holds the entries of the first category.
ranking_with_first() {
    awk -v first="$1" 'BEGIN {
        n = 1000
        printf "NUMCATESTR=%d&REST0=Facil%s&", n, first
        for (i = 1; i < n; i++) printf "REST%d=Category %d$Player %d~%d&", i, i, i, i
        printf "NUMCATDESR=0&ZZ=dfg"
    }'
}
ranking_with_first '$Luis~120' >"$work/old_ranking"
ranking_with_first '$Ana~150$Luis~120' >"$work/new_ranking"
result='__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&'

seed_game() {
    mkdir -p "$1/data"
    cp "$work/old_ranking" "$1/rkg.s"
    printf '%s' "$result" >"$1/data/dump.s"
}

# Runs the program in the game directory, after the command words given
# (strace, setpriv, ...); its output goes to $stdout_to.
stdout_to=$work/stdout
status=
run_program() {
    (cd "$game" && exec "$@" </dev/null >"$stdout_to" 2>"$work/stderr")
    status=$?
}

expect_exit() {
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# $1: old or new.
expect_ranking() {
    cmp -s "$work/${1}_ranking" "${2:-$game/rkg.s}" || fail "rkg.s does not hold the $1 ranking"
}

# A file the run must leave, $1 as list_files names it: the lock file, which
# is kept for the next run.
expect_new_file() {
    echo "f ./$1" >>"$work/files_before"
    LC_ALL=C sort -o "$work/files_before" "$work/files_before"
}

expect_same_files() {
    list_files "$game" >"$work/files_after"
    if ! cmp -s "$work/files_before" "$work/files_after"; then
        fail "the game directory's files changed:"
        diff "$work/files_before" "$work/files_after"
    fi
}

inode_of() { stat -c %i "$1"; }

# --- strace faults ---

# Traces a clean run in a copy of the game directory; the log is $work/probe.
probe() {
    seed_game "$work/probe_game"
    (cd "$work/probe_game" && exec strace -f -o "$work/probe" -e trace="$1" "$program" \
        </dev/null >/dev/null 2>&1)
}

# The ordinal among the probe's openat calls of the temporary file's creation.
ordinal_of_temp_creation() {
    probe openat
    awk '{ sub(/^[0-9]+ +/, "") }
        /^openat\(/ { n++ }
        /^openat\(/ && /rkg[.]s[.]tmp-/ && /O_CREAT/ { print n; exit }' "$work/probe"
}

# The ordinal among the probe's $1 calls of the first one on the descriptor
# that the openat matching $2 returned.
ordinal_on_descriptor() {
    probe "openat,$1"
    awk -v call="$1(" -v opened="$2" '{ sub(/^[0-9]+ +/, "") }
        /^openat\(/ { if ($0 ~ opened) fd = $NF; else if ($NF == fd) fd = ""; next }
        index($0, call) == 1 {
            n++
            arg = substr($0, length(call) + 1)
            sub(/[,)].*/, "", arg)
            if (fd != "" && arg == fd) { print n; exit }
        }' "$work/probe"
}

# The rename call the binary uses: rename, renameat or renameat2.
rename_call() {
    probe '/^rename'
    awk '{ sub(/^[0-9]+ +/, ""); sub(/\(.*/, ""); print; exit }' "$work/probe"
}

# Fails call $1 with errno $2, only its $3-th invocation when $3 is given.
run_with_fault() {
    local call=$1 error=$2 when=${3-}
    if [ -z "$call" ] || { [ "$#" -ge 3 ] && [ -z "$when" ]; }; then
        fail "the traced run did not show the call to fail"
        return
    fi
    run_program strace -f -o "$work/strace" -e trace="$call" \
        -e inject="$call:error=$error${when:+:when=$when}" "$program"
    if grep -q INJECTED "$work/strace"; then
        echo "failed: $(grep -m 1 INJECTED "$work/strace")"
    else
        fail "no $call call was failed"
    fi
}

temp_file='rkg[.]s[.]tmp-.*O_CREAT'

# The run must end in bounded time: a hang is killed and reported. The trace
# is dropped: a run reading /dev/zero would trace gigabytes.
run_bounded() {
    stdout_to=/dev/null
    run_program timeout 20 "$@"
    [ "$status" -ne 124 ] || fail "the run hung"
}

# Every file the run opened, from an strace log $1.
opened_files() {
    awk '/open(at)?\(/ { sub(/^[^"]*"/, ""); sub(/".*/, ""); print }' "$1"
}

# A ranking whose size is a whole number of pages while the same ranking with
# Ana's new entry needs one page more: a category padded to fit. Writes both
# as the old and new rankings.
rankings_on_a_page_boundary() {
    local n pad size
    page_ranking() {
        awk -v first="$1" -v n="$2" -v pad="$3" 'BEGIN {
            printf "NUMCATESTR=%d&REST0=Facil%s&", n, first
            for (i = 1; i < n; i++) printf "REST%d=Category %d$Player %d~%d&", i, i, i, i
            printf "NUMCATDESR=1&RDES0=Pad$"
            for (i = 0; i < pad; i++) printf "p"
            printf "~1&ZZ=dfg"
        }'
    }
    for n in $(seq 1000 -1 900); do
        size=$(page_ranking '$Luis~120' "$n" 1 | wc -c)
        pad=$(((4096 - size % 4096) % 4096 + 1))
        [ "$pad" -le 39 ] && break
    done
    page_ranking '$Luis~120' "$n" "$pad" >"$work/old_ranking"
    page_ranking '$Ana~150$Luis~120' "$n" "$pad" >"$work/new_ranking"
    [ $(($(wc -c <"$work/old_ranking") % 4096)) -eq 0 ] || fail "no ranking fits the pages"
}

# Mounts a small tmpfs at $work/disk and moves the game directory onto it.
game_on_small_disk() {
    need_root "mount a small tmpfs"
    mkdir "$work/disk"
    if ! mount -t tmpfs -o size=256k,mode=0755 tmpfs "$work/disk"; then
        fail "could not mount a tmpfs"
        return 1
    fi
    mounted=$work/disk
    game=$work/disk/game
    seed_game "$game"
    list_files "$game" >"$work/files_before"
    expect_new_file rkg.s.lock
}

# --- the cases ---

seed_game "$game"
list_files "$game" >"$work/files_before"
expect_new_file rkg.s.lock

case $case_name in
    create_temp_enospc | create_temp_eacces | write_enospc | fsync_eio | close_eio | \
        rename_exdev | rename_eio | directory_sync_eio | in_place_reserve_enospc | \
        in_place_disk_full | planted_temporary | kill_during_save | init_killed_at_every_call | \
        ranking_fifo | \
        ranking_fifo_with_writer | ranking_device)
        need_tool strace strace ;;
esac

case $case_name in
    create_temp_enospc)
        run_with_fault openat ENOSPC "$(ordinal_of_temp_creation)"
        expect_exit 255
        expect_ranking old
        ;;
    create_temp_eacces)
        # A directory that refuses new files: rkg.s is rewritten in place.
        inode=$(inode_of "$game/rkg.s")
        run_with_fault openat EACCES "$(ordinal_of_temp_creation)"
        expect_exit 0
        expect_ranking new
        [ "$(inode_of "$game/rkg.s")" = "$inode" ] || fail "rkg.s was replaced, not rewritten"
        ;;
    write_enospc)
        # Every write fails, the trace's too.
        run_with_fault write ENOSPC
        expect_exit 255
        expect_ranking old
        ;;
    fsync_eio)
        run_with_fault fsync EIO "$(ordinal_on_descriptor fsync "$temp_file")"
        expect_exit 255
        expect_ranking old
        ;;
    close_eio)
        # The temporary file is closed after its move, its bytes synced: a
        # failed close changes nothing.
        run_with_fault close EIO "$(ordinal_on_descriptor close "$temp_file")"
        expect_exit 0
        expect_ranking new
        ;;
    rename_exdev)
        run_with_fault "$(rename_call)" EXDEV
        expect_exit 255
        expect_ranking old
        ;;
    rename_eio)
        run_with_fault "$(rename_call)" EIO
        expect_exit 255
        expect_ranking old
        ;;
    directory_sync_eio)
        # After the rename the new ranking is in place: the run has succeeded.
        run_with_fault fsync EIO "$(ordinal_on_descriptor fsync O_DIRECTORY)"
        expect_exit 0
        expect_ranking new
        ;;
    disk_full)
        need_root "mount a small tmpfs"
        mkdir "$work/disk"
        if mount -t tmpfs -o size=256k,mode=0755 tmpfs "$work/disk"; then
            mounted=$work/disk
            game=$work/disk/game
            seed_game "$game"
            list_files "$game" >"$work/files_before"
            expect_new_file rkg.s.lock
            # Two pages stay free: the new ranking's first write gets part of
            # its bytes in, the next one meets the full disk.
            cat /dev/zero >"$work/disk/filler" 2>/dev/null
            truncate -s -8192 "$work/disk/filler"
            run_program "$program"
            expect_exit 255
            expect_ranking old
        else
            fail "could not mount a tmpfs"
        fi
        ;;
    group_kept_for_group_member)
        # A ranking shared through its group, saved by another member of that
        # group: the owner cannot be kept, the group and the mode are.
        need_tool setpriv util-linux
        need_root "run the program as another user"
        chmod 755 "$work"
        cp "$program" "$work/ranking"
        chmod 755 "$work/ranking"
        chown 65534:65534 "$game" "$game/rkg.s"
        chmod 775 "$game"
        chmod 664 "$game/rkg.s"
        run_program setpriv --reuid=65533 --regid=65533 --groups=65534 "$work/ranking"
        expect_exit 0
        expect_ranking new
        owner=$(stat -c %u:%g:%a "$game/rkg.s")
        [ "$owner" = 65533:65534:664 ] || fail "rkg.s is $owner (owner:group:mode), expected 65533:65534:664"
        ;;
    directory_not_writable | ranking_not_writable)
        need_tool setpriv util-linux
        need_root "run the program as another user"
        user=nobody
        if ! group=$(id -g "$user"); then
            echo "FAIL: there is no user $user"
            exit 1
        fi
        chmod 755 "$work"
        cp "$program" "$work/ranking"
        chmod 755 "$work/ranking"
        as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups)
        if ! "${as_user[@]}" test -x "$work/ranking"; then
            echo "FAIL: user $user cannot reach $work; set TMPDIR to a folder it can"
            exit 1
        fi
        if [ "$case_name" = directory_not_writable ]; then
            # rkg.s is the user's, the directory is not: rewritten in place,
            # with rkg.s itself locked, as no lock file can be made.
            list_files "$game" >"$work/files_before"
            chown "$user" "$game/rkg.s"
            chmod 555 "$game"
        else
            chown "$user" "$game"
        fi
        inode=$(inode_of "$game/rkg.s")
        run_program "${as_user[@]}" "$work/ranking"
        if [ "$case_name" = directory_not_writable ]; then
            expect_exit 0
            expect_ranking new
            [ "$(inode_of "$game/rkg.s")" = "$inode" ] || fail "rkg.s was replaced, not rewritten"
        else
            expect_exit 255
            expect_ranking old
        fi
        ;;
    owner_and_mode_kept)
        need_root "chown rkg.s"
        chmod 640 "$game/rkg.s"
        chown 65534:65534 "$game/rkg.s"
        inode=$(inode_of "$game/rkg.s")
        run_program "$program"
        expect_exit 0
        expect_ranking new
        [ "$(inode_of "$game/rkg.s")" != "$inode" ] || fail "rkg.s was not replaced"
        mode=$(stat -c %a "$game/rkg.s")
        [ "$mode" = 640 ] || fail "rkg.s has mode $mode, expected 640"
        owner=$(stat -c %u:%g "$game/rkg.s")
        [ "$owner" = 65534:65534 ] || fail "rkg.s is owned by $owner, expected 65534:65534"
        ;;
    symlink)
        mkdir "$game/store"
        mv "$game/rkg.s" "$game/store/ranking"
        ln -s store/ranking "$game/rkg.s"
        list_files "$game" >"$work/files_before"
        # Beside the target, named after the link: every link shares it.
        expect_new_file store/rkg.s.lock
        run_program "$program"
        expect_exit 0
        [ -L "$game/rkg.s" ] && [ "$(readlink "$game/rkg.s")" = store/ranking ] ||
            fail "rkg.s is no longer the link to store/ranking"
        expect_ranking new "$game/store/ranking"
        ;;
    stdout_full)
        stdout_to=/dev/full
        run_program "$program"
        expect_exit 0
        expect_ranking new
        ;;
    stdout_reader_gone)
        # A pipe whose reader has already closed it: every write fails with
        # EPIPE, with no race against a reader that exits.
        mkfifo "$work/pipe"
        exec 3<>"$work/pipe"
        exec 4>"$work/pipe"
        exec 3<&-
        (cd "$game" && exec "$program" </dev/null >&4 4>&- 2>"$work/stderr")
        status=$?
        exec 4>&-
        expect_exit 0
        expect_ranking new
        ;;
    stdout_closed)
        # The files then get descriptor 1; the trace must never reach them.
        (cd "$game" && exec "$program" </dev/null >&- 2>"$work/stderr")
        status=$?
        expect_exit 0
        expect_ranking new
        ;;
    result_appears_late)
        mv "$game/data/dump.s" "$work/dump.s"
        # Appears whole (a rename) about a second in, during a pause.
        (sleep 1 && mv "$work/dump.s" "$game/data/dump.s") &
        start=$(date +%s.%N)
        run_program "$program"
        end=$(date +%s.%N)
        wait
        expect_exit 0
        expect_ranking new
        awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s >= 1) }' ||
            fail "the run took less than the second before the result appeared"
        ;;
    in_place_reserve_enospc)
        # The room for the longer file cannot be had: the old bytes stay.
        inode=$(inode_of "$game/rkg.s")
        creation=$(ordinal_of_temp_creation)
        run_program strace -f -o "$work/strace" -e trace=openat,fallocate \
            -e inject=openat:error=EACCES:when="$creation" -e inject=fallocate:error=ENOSPC \
            "$program"
        grep -q 'fallocate(.*INJECTED' "$work/strace" || fail "no reservation was failed"
        expect_exit 255
        expect_ranking old
        [ "$(inode_of "$game/rkg.s")" = "$inode" ] || fail "rkg.s was replaced, not rewritten"
        ;;
    in_place_disk_full)
        # A rewrite in place that needs one page more than a full disk has.
        rankings_on_a_page_boundary
        creation=$(ordinal_of_temp_creation)
        if game_on_small_disk; then
            cat /dev/zero >"$work/disk/filler" 2>/dev/null
            run_program strace -f -o "$work/strace" -e trace=openat \
                -e inject=openat:error=EACCES:when="$creation" "$program"
            expect_exit 255
            expect_ranking old
        fi
        ;;
    stale_temporary)
        # A killed run's leftover is replaced, and gone after the save.
        head -c 100000 /dev/zero >"$game/rkg.s.tmp"
        run_program "$program"
        expect_exit 0
        expect_ranking new
        ;;
    planted_temporary)
        # A link planted under the older versions' temporary name: nothing
        # follows it, nothing proves it a leftover, and the save goes on.
        printf 'victim' >"$work/victim"
        ln -s "$work/victim" "$game/rkg.s.tmp"
        list_files "$game" >"$work/files_before"
        expect_new_file rkg.s.lock
        run_program "$program"
        expect_exit 0
        expect_ranking new
        [ "$(cat "$work/victim")" = victim ] || fail "the link's target was written"
        ;;
    kill_during_save)
        # Killed at each step of the save: rkg.s is whole, old or new; at
        # most the temporary file is left, and the next run removes it.
        ranking_with_first '$Ana~150$Ana~150$Luis~120' >"$work/newer_ranking"
        # Each step as CALL:ORDINAL:LEFT, LEFT telling whether the temporary
        # file exists when the call is made.
        steps="openat:$(ordinal_of_temp_creation):no
            write:$(ordinal_on_descriptor write "$temp_file"):yes
            fsync:$(ordinal_on_descriptor fsync "$temp_file"):yes
            $(rename_call):1:yes close:$(ordinal_on_descriptor close "$temp_file"):no
            fsync:$(ordinal_on_descriptor fsync O_DIRECTORY):no"
        for step in $steps; do
            IFS=: read -r call when left <<<"$step"
            [ -n "$when" ] || { fail "the traced run did not show $call"; continue; }
            rm -rf "$game"
            seed_game "$game"
            run_program strace -f -o "$work/strace" -e trace="$call" \
                -e inject="$call:signal=SIGKILL:when=$when" "$program"
            [ "$status" -eq 137 ] || fail "$step: exit status $status, expected a kill (137)"
            if cmp -s "$work/old_ranking" "$game/rkg.s"; then
                after=new
            elif cmp -s "$work/new_ranking" "$game/rkg.s"; then
                after=newer
            else
                fail "$step: rkg.s is neither the old nor the new ranking"
                after=new
            fi
            leftovers=$(list_files "$game" | grep -c '^f ./rkg[.]s[.]tmp-')
            if [ "$left" = yes ] && [ "$leftovers" -ne 1 ]; then
                fail "$step: $leftovers temporary files left, expected the one to remove"
            fi
            list_files "$game" | grep -v '^f ./rkg[.]s[.]tmp-' >"$work/files_killed"
            cmp -s "$work/files_before" "$work/files_killed" ||
                fail "$step: files other than a temporary file left: $(cat "$work/files_killed")"
            run_program "$program"
            [ "$status" -eq 0 ] || fail "$step: the next run exited $status"
            expect_ranking "$after"
            expect_same_files
        done
        ;;
    init_killed_at_every_call)
        # `ranking-tool init` killed at each of its system calls, one after
        # the other: rkg.s is then missing or the whole empty ranking, never
        # an empty file; init again succeeds where it is missing, and leaves
        # no temporary file.
        [ -n "$tool" ] || skip "the build has no ranking-tool"
        list_files "$game" >"$work/files_before"
        empty='NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg'
        mkdir "$work/init_probe"
        strace -f -o "$work/probe" "$tool" init "$work/init_probe" </dev/null >/dev/null 2>&1
        # Each call as NAME:ORDINAL, its ordinal among the calls of its name.
        steps=$(awk '{ sub(/^[0-9]+ +/, "") }
            /^(<|\+\+\+|---)/ || !/^[a-z_0-9]+\(/ { next }
            { name = $0; sub(/\(.*/, "", name); if (name == "exit_group" || name == "execve") next
              print name ":" ++seen[name] }' "$work/probe")
        [ -n "$steps" ] || fail "the traced init showed no calls"
        count=0
        for step in $steps; do
            IFS=: read -r call when <<<"$step"
            rm -rf "$work/init_game"
            mkdir "$work/init_game"
            strace -f -o "$work/init_trace" -e trace="$call" \
                -e inject="$call:signal=SIGKILL:when=$when" \
                "$tool" init "$work/init_game" </dev/null >/dev/null 2>&1
            status=$?
            # The calls a run makes can vary (as under a sanitizer): a point
            # past the end of this very run had nothing to stop.
            if [ "$status" -ne 137 ] &&
                [ "$(grep -c "^[0-9 ]*$call(" "$work/init_trace")" -lt "$when" ]; then
                continue
            fi
            [ "$status" -eq 137 ] || { fail "$step: exit status $status, expected a kill (137)"; continue; }
            count=$((count + 1))
            ranking=$work/init_game/rkg.s
            if [ -e "$ranking" ]; then
                [ "$(cat "$ranking")" = "$empty" ] || fail "$step: rkg.s holds '$(head -c 80 "$ranking")'"
                "$tool" init "$work/init_game" </dev/null >/dev/null 2>&1
                [ $? -eq 1 ] || fail "$step: init over the whole rkg.s did not refuse"
            else
                "$tool" init "$work/init_game" </dev/null >/dev/null 2>&1 ||
                    fail "$step: init again failed"
                [ "$(cat "$ranking" 2>/dev/null)" = "$empty" ] ||
                    fail "$step: init again did not make the empty ranking"
            fi
            left=$(list_files "$work/init_game" | grep -c 'rkg[.]s[.]tmp')
            [ "$left" -eq 0 ] || fail "$step: $left temporary files left after init again"
        done
        echo "init killed at each of $count system calls"
        ;;
    ranking_fifo | ranking_fifo_with_writer | ranking_device)
        # Refused at once, before the result file is looked at, and with no
        # lock file made.
        rm "$game/rkg.s"
        if [ "$case_name" = ranking_device ]; then
            ln -s /dev/zero "$game/rkg.s"
        else
            mkfifo "$game/rkg.s"
        fi
        list_files "$game" >"$work/files_before"
        if [ "$case_name" = ranking_fifo_with_writer ]; then
            exec 5<>"$game/rkg.s"
            printf 'NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg' >&5
        fi
        run_bounded strace -f -o "$work/strace" -e trace=open,openat "$program"
        exec 5>&-
        expect_exit 255
        if opened_files "$work/strace" | grep -q dump; then
            fail "the result file was opened after the ranking was refused"
        fi
        ;;
    result_fifo | result_fifo_with_writer | result_device)
        # The usual tries and pauses, then -1; the ranking stays as it was.
        rm "$game/data/dump.s"
        if [ "$case_name" = result_device ]; then
            ln -s /dev/zero "$game/data/dump.s"
        else
            mkfifo "$game/data/dump.s"
        fi
        list_files "$game" >"$work/files_before"
        expect_new_file rkg.s.lock
        if [ "$case_name" = result_fifo_with_writer ]; then
            exec 5<>"$game/data/dump.s"
            printf '%s' "$result" >&5
        fi
        start=$(date +%s.%N)
        run_bounded "$program"
        end=$(date +%s.%N)
        exec 5>&-
        expect_exit 255
        expect_ranking old
        awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s >= 2) }' ||
            fail "the run ended before its two pauses"
        ;;
    *)
        echo "unknown case $case_name"
        exit 2
        ;;
esac

# A run whose save failed keeps its result in rkg.s.pending; on a full disk
# it may not get it in. Nothing else may be there.
case $case_name in
    create_temp_enospc | fsync_eio | rename_exdev | rename_eio | \
        ranking_not_writable | in_place_reserve_enospc)
        pending=required ;;
    disk_full | in_place_disk_full) pending=allowed ;;
    *) pending=none ;;
esac
if [ "$pending" = required ] && [ ! -f "$game/rkg.s.pending" ]; then
    fail "the failed save kept no result in rkg.s.pending"
fi
if [ "$pending" != none ] && [ -f "$game/rkg.s.pending" ]; then
    printf '%s\n' "$result" | cmp -s - "$game/rkg.s.pending" ||
        fail "rkg.s.pending does not hold the result: $(cat "$game/rkg.s.pending")"
    expect_new_file rkg.s.pending
fi

expect_same_files

finish "$case_name" "$work/stderr"
