#!/usr/bin/env bash
# Kills ranking-tool at each system call that it makes while it holds the
# run's lock, for each command that writes:
#
#   kill_during_edit.sh TOOL
#
# After every kill rkg.s holds its old bytes or its new ones, and so does
# rkg.s.bak; and rkg.s is new only once rkg.s.bak is (the old ranking is
# kept before it is replaced). undo keeps rkg.s in rkg.s.undoing first, and
# the next command settles it (check_undo_kill). A first traced run lists the calls; each
# following run is killed at one of them with strace's fault injection.
set -u
. "$(dirname "$0")/../shell/helpers.sh"
need_tool strace strace

tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# A sanitizer build's leak check cannot run under strace (ptrace).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"

old='NUMCATESTR=2&REST0=Facil$Zoe~150$Luis~120&REST1=Medio$Zoe~80&NUMCATDESR=1&RDES0=Torneo$Eva~5&ZZ=dfg'
kept='NUMCATESTR=1&REST0=Facil$Ana~1&NUMCATDESR=0&ZZ=dfg'
other='NUMCATESTR=1&REST0=Facil$Ana~200$Zoe~150&NUMCATDESR=1&RDES0=Nuevo$Eva~9&ZZ=dfg'
document='{"standard": [{"name": "Copa", "entries": [{"player": "Eva", "score": 3}]}], "non_standard": []}'

seed() {
    rm -rf "$1"
    mkdir -p "$1/other"
    printf '%s' "$old" >"$1/rkg.s"
    printf '%s' "$kept" >"$1/rkg.s.bak"
    printf '%s' "$other" >"$1/other/rkg.s"
    printf '%s' "$document" >"$1/document.json"
}

# The shell's own "Killed" notice goes nowhere.
run_tool() {
    { (cd "$1" && shift && exec "$@" </dev/null >/dev/null 2>>"$work/stderr"); } 2>/dev/null
}

# The calls made under the lock, as NAME:ORDINAL, ORDINAL counting the calls
# of that name from the start.
calls_under_lock() {
    awk '{ sub(/^[0-9]+ +/, "") }
        /^[a-z_0-9]+\(/ {
            name = substr($0, 1, index($0, "(") - 1)
            count[name]++
            if (name == "flock" && /LOCK_UN/) locked = 0
            if (name == "fcntl" && /F_OFD_SETLK/ && /F_UNLCK/) locked = 0
            if (locked) print name ":" count[name]
            if (name == "flock" && /LOCK_EX/ && / = 0$/) locked = 1
            if (name == "fcntl" && /F_OFD_SETLK/ && /F_WRLCK/ && / = 0$/) locked = 1
        }' "$1"
}

# An undo swaps the two rankings: killed anywhere, both must be on disk
# (in rkg.s, rkg.s.bak or rkg.s.undoing), and once the next holder of the
# lock has settled, in rkg.s and rkg.s.bak, one each, with no journal left.
check_undo_kill() {
    local game=$1 step=$2 name found
    for name in old_ranking old_backup; do
        found=false
        for file in rkg.s rkg.s.bak rkg.s.undoing; do
            [ -f "$game/$file" ] && cmp -s "$work/$name" "$game/$file" && found=true
        done
        $found || fail "undo, $step: the ranking of $name is on disk no more"
    done
    # An edit that refuses once the lock is had and the journal settled.
    run_tool "$game" "$tool" reset --table non-standard --category none
    if { cmp -s "$work/old_ranking" "$game/rkg.s" && cmp -s "$work/old_backup" "$game/rkg.s.bak"; } ||
        { cmp -s "$work/old_backup" "$game/rkg.s" && cmp -s "$work/old_ranking" "$game/rkg.s.bak"; }; then
        :
    else
        fail "undo, $step: once settled, rkg.s and rkg.s.bak are not the two rankings"
    fi
    [ -e "$game/rkg.s.undoing" ] && fail "undo, $step: rkg.s.undoing is left once settled"
}

check_command() {
    local label=$1
    shift
    local game=$work/game
    seed "$game"
    run_tool "$game" "$tool" "$@" || { fail "$label: the command failed untraced"; return; }
    cp "$game/rkg.s" "$work/new_ranking"
    cp "$game/rkg.s.bak" "$work/new_backup"
    printf '%s' "$old" >"$work/old_ranking"
    printf '%s' "$kept" >"$work/old_backup"
    seed "$game"
    run_tool "$game" strace -f -o "$work/probe" "$tool" "$@"
    local steps
    steps=$(calls_under_lock "$work/probe")
    [ -n "$steps" ] || { fail "$label: no call was made under the lock"; return; }
    local step call when ranking backup count=0 status
    for step in $steps; do
        IFS=: read -r call when <<<"$step"
        seed "$game"
        run_tool "$game" strace -f -o "$work/strace" -e trace="$call" \
            -e inject="$call:signal=SIGKILL:when=$when" "$tool" "$@"
        status=$?
        # The calls a run makes can vary (as under a sanitizer): a point past
        # the end of this run had nothing to stop.
        if [ "$status" -ne 137 ] && [ "$(grep -c "^[0-9 ]*$call(" "$work/strace")" -lt "$when" ]; then
            continue
        fi
        [ "$status" -eq 137 ] || { fail "$label, $step: exit status $status, expected a kill"; continue; }
        count=$((count + 1))
        for file in ranking backup; do
            local path=$game/rkg.s
            [ $file = backup ] && path=$game/rkg.s.bak
            if cmp -s "$work/old_$file" "$path"; then
                eval "$file=old"
            elif cmp -s "$work/new_$file" "$path"; then
                eval "$file=new"
            else
                eval "$file=neither"
                fail "$label, $step: $(basename "$path") holds neither its old nor its new bytes"
            fi
        done
        if [ "$label" = undo ]; then
            check_undo_kill "$game" "$step"
        elif [ "$ranking" = new ] && [ "$backup" != new ]; then
            fail "$label, $step: rkg.s was replaced before rkg.s.bak kept the old ranking"
        fi
    done
    echo "$label: killed at $count calls"
}

check_command remove remove --player Zoe
check_command merge merge other
check_command import import document.json
check_command rename rename --table standard --category facil --to Easy
check_command init init --force
check_command undo undo
finish "kills during the edits" "$work/stderr"
