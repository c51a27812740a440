#!/usr/bin/env bash
# ranking_record while runs of the program enter theirs, where the save
# fails, or where memory runs out:
#
#   record_faults.sh CASE CAPI_CLI PROGRAM
#
# record_while_running: runs of the program and records through the C API
#   on one ranking at the same time; every result of both must be in it.
# save_failed: every rename fails (strace): RANKING_SAVE_FAILED, rkg.s
#   unchanged, the result kept in rkg.s.pending.
# edit_save_failed: the same for an edit: RANKING_SAVE_FAILED, rkg.s
#   unchanged, nothing kept.
# out_of_memory: the address space is limited (ulimit -v), more each time
#   from below what the program needs to start: the first record that gets
#   to say anything says RANKING_OUT_OF_MEMORY, and rkg.s is unchanged.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

case_name=$1
cli=$2
program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")

work=$(mktemp -d)
trap 'wait; rm -rf "$work"' EXIT
game=$work/game
mkdir -p "$game/data"
printf 'NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg' >"$game/rkg.s"
cp "$game/rkg.s" "$work/before"
: >"$work/stderr"

unchanged() {
    cmp -s "$work/before" "$game/rkg.s" || fail "rkg.s changed"
}

case $case_name in
record_while_running)
    # Five runs enter Run 1 to Run 5, five records Lib 1 to Lib 5, each in a
    # category of its own, all started together.
    for i in 1 2 3 4 5; do
        mkdir -p "$work/run$i/data"
        ln -s "$game/rkg.s" "$work/run$i/rkg.s"
        printf '__ultimaPuntuacion=%d&__ultimoGanador=Run %d&__tipoJuego=estandar&__categoriaJuego=R%d&' \
            "$i" "$i" "$i" >"$work/run$i/data/dump.s"
    done
    pids=()
    for i in 1 2 3 4 5; do
        (cd "$work/run$i" && exec "$program" </dev/null >/dev/null 2>>"$work/stderr") &
        pids+=($!)
        "$cli" record "$game" "Lib $i" "$i" estandar "L$i" >"$work/record$i" 2>>"$work/stderr" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || fail "a run or a record failed (pid $pid)"
    done
    "$cli" open "$game" >"$work/table"
    for i in 1 2 3 4 5; do
        grep -q "^standard	R$i	1	Run $i	$i\$" "$work/table" || fail "Run $i was lost"
        grep -q "^standard	L$i	1	Lib $i	$i\$" "$work/table" || fail "Lib $i was lost"
    done
    [ "$(wc -l <"$work/table")" -eq 10 ] || fail "not ten entries: $(cat "$work/table")"
    ;;
save_failed)
    need_tool strace strace
    # LeakSanitizer cannot run under ptrace.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    strace -f -o /dev/null -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:error=EIO \
        "$cli" record "$game" Ana 1 estandar Facil >"$work/out"
    grep -q '^status 5 ' "$work/out" || fail "not RANKING_SAVE_FAILED: $(cat "$work/out")"
    unchanged
    ! compgen -G "$game/rkg.s.tmp*" >/dev/null || fail "a temporary file remained"
    grep -qx '__ultimaPuntuacion=1&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=Facil&' \
        "$game/rkg.s.pending" 2>/dev/null || fail "the result is not in rkg.s.pending"
    ;;
edit_save_failed)
    need_tool strace strace
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    printf 'NUMCATESTR=1&REST0=Facil$Ana~1&NUMCATDESR=0&ZZ=dfg' >"$game/rkg.s"
    cp "$game/rkg.s" "$work/before"
    strace -f -o /dev/null -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:error=EIO \
        "$cli" reset "$game" standard >"$work/out"
    grep -q '^status 5 ' "$work/out" || fail "not RANKING_SAVE_FAILED: $(cat "$work/out")"
    unchanged
    ! compgen -G "$game/rkg.s.tmp*" >/dev/null || fail "a temporary file remained"
    [ ! -e "$game/rkg.s.pending" ] || fail "an edit kept something in rkg.s.pending"
    ;;
out_of_memory)
    said=
    for ((kb = 2000; kb <= 64000; kb += 250)); do
        said=$( (ulimit -v "$kb" && exec "$cli" record "$game" Ana 1 estandar Facil) 2>/dev/null)
        [[ $said == "status "* || $said == "outcome "* ]] && break
    done
    [[ $said == "status 7 :0: out of memory" ]] ||
        fail "the first record that ran said \"$said\" (at $kb KB)"
    unchanged
    ;;
*)
    fail "no case $case_name"
    ;;
esac
finish "$case_name" "$work/stderr"
