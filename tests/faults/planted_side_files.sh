#!/usr/bin/env bash
# Someone who may write into a shared game directory (the attacker) plants,
# at the name of a file that the directory keeps beside rkg.s, something that
# would turn another user's command (the victim's) against that user. One
# fresh game directory per cell of the matrix:
#
#   names:    rkg.s.pending .bak .broken .entering .entered .undoing .edited,
#             and the history's .history .history.1 .history.next
#             .history.missed (with a history kept beside them), and the
#             save's .tmp-save and .tmp-others
#   kinds:    link (to the victim's private file, in a 0700 folder), dangling
#             (a link to a path in a folder the victim may write), fifo (held
#             open here: a blocking open would pass, and what is written can
#             be read back), directory, hard_link (to the private file; made
#             as root, since protected_hardlinks stops the attacker on Linux,
#             for systems without it)
#   commands: the tool's reads and edits, a run, the library's record
#   rankings: a good rkg.s and a refused one
#
# Every cell: the private file is neither written nor read (its secret,
# a result line, shows nowhere); a dangling link's target never appears;
# nothing hangs; the exit code is the table's; a read changes nothing, and
# check names the planted file in a warning: line; a failure leaves rkg.s as
# it was, and a run's result waits in rkg.s.pending (with that name planted,
# nothing is written). rkg.s.bak is replaced by name, rkg.s.broken passed by
# (rkg.s.broken.2).
#
#   planted_side_files.sh PROGRAM [TOOL] [CAPI_CLI]
#
# Without TOOL or CAPI_CLI their commands are left out. Exit 77 (skipped)
# when not root or setpriv is missing.
set -u
. "$(dirname "$0")/../shell/helpers.sh"

absolute() { [ -n "$1" ] && echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
program=$(absolute "$1")
tool=$(absolute "${2:-}")
capi=$(absolute "${3:-}")

need_root "run commands as two other users"
need_tool setpriv util-linux
need_tool timeout coreutils

attacker=2301
victim=2302
as_attacker=(setpriv "--reuid=$attacker" "--regid=$attacker" --clear-groups)
as_victim=(setpriv "--reuid=$victim" "--regid=$victim" --clear-groups)

work=$(mktemp -d)
cleanup() {
    exec 5>&- 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
: >"$work/stderr"

for binary in "$program" "$tool" "$capi"; do
    [ -z "$binary" ] || "${as_victim[@]}" test -x "$binary" ||
        { echo "FAIL: user $victim cannot run $binary; build in a folder it can reach"; exit 1; }
done

good='NUMCATESTR=1&REST0=Facil$Luis~120$Zoe~50&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg'
refused='NUMCATESTR=3&REST0=Facil$Luis~120&REST1=Nivel 1$Eva~300$Ma'
# What undo puts back.
older='NUMCATESTR=1&REST0=Facil$Ana~99&NUMCATDESR=0&ZZ=dfg'
result='__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&'

# Inputs of merge and import, which every user may read.
mkdir "$work/other"
printf '%s' 'NUMCATESTR=1&REST0=Facil$Ida~200&NUMCATDESR=0&ZZ=dfg' >"$work/other/rkg.s"
printf '%s\n' '{"standard":[{"name":"Copa","entries":[{"player":"Max","score":7}]}],' \
    '"non_standard":[]}' >"$work/import.json"
chmod -R a+rX "$work/other" "$work/import.json"

names=(rkg.s.pending rkg.s.bak rkg.s.broken rkg.s.entering rkg.s.entered rkg.s.undoing
    rkg.s.edited rkg.s.history rkg.s.history.1 rkg.s.history.next rkg.s.history.missed
    rkg.s.tmp-save rkg.s.tmp-others)
kinds=(link dangling fifo directory hard_link)
commands=(run)
[ -n "$tool" ] && commands+=(show show_json show_csv check repair_dry repair remove reset rename
    merge import undo init_force history)
[ -n "$capi" ] && commands+=(record)

# Each command's exit code with nothing planted, on the good rkg.s and on the
# refused one, and what it does there: r reads only, s saves rkg.s, - changes
# nothing though it takes the lock, p keeps the result in rkg.s.pending.
# repair --dry-run says what repair would do, so it exits as repair does.
codes='
show        0 r   1 r
show_json   0 r   1 r
show_csv    0 r   1 r
check       0 r   1 r
repair_dry  0 r   0 r
repair      0 -   0 s
remove      0 s   1 -
reset       0 s   1 -
rename      0 s   1 -
merge       0 s   1 -
import      0 s   0 s
undo        0 s   0 s
init_force  0 s   0 s
history     0 r   0 r
run         0 s 255 p
record      0 s   1 p
'
# The names at which anything planted stops a command that takes the lock:
# the lock holder must not change rkg.s while a journal it cannot read may
# say that a repair or an undo was cut short; repair cannot tell what
# rkg.s.pending or rkg.s.entering hold that it must enter; undo cannot trust
# a planted rkg.s.bak, nor tell by rkg.s.edited whether runs entered results
# since.
stops='
rkg.s.entered  run record repair repair_dry remove reset rename merge import undo init_force
rkg.s.undoing  run record repair repair_dry remove reset rename merge import undo init_force
rkg.s.pending  repair repair_dry
rkg.s.entering repair repair_dry
rkg.s.bak      undo
rkg.s.edited   undo
'
declare -A code does stopped
while read -r command good_code good_does refused_code refused_does; do
    [ -n "$command" ] || continue
    code[$command.good]=$good_code does[$command.good]=$good_does
    code[$command.refused]=$refused_code does[$command.refused]=$refused_does
done <<<"$codes"
while read -r name stopped_commands; do
    for command in $stopped_commands; do stopped[$name.$command]=y; done
done <<<"$stops"

words_of() {
    case $1 in
        show) words=("$tool" show "$game") ;;
        show_json) words=("$tool" show --json "$game") ;;
        show_csv) words=("$tool" show --csv "$game") ;;
        check) words=("$tool" check "$game") ;;
        repair_dry) words=("$tool" repair --dry-run "$game") ;;
        repair) words=("$tool" repair "$game") ;;
        remove) words=("$tool" remove --player Zoe "$game") ;;
        reset) words=("$tool" reset --table non-standard "$game") ;;
        rename) words=("$tool" rename --table standard --category facil --to "Muy facil" "$game") ;;
        merge) words=("$tool" merge "$work/other" "$game") ;;
        import) words=("$tool" import "$work/import.json" "$game") ;;
        undo) words=("$tool" undo "$game") ;;
        init_force) words=("$tool" init --force "$game") ;;
        history) words=("$tool" history "$game") ;;
        run) words=("$program") ;;
        record) words=("$capi" record "$game" Ana 150 estandar facil) ;;
    esac
}

# Sets `expected` (the exit code) and `effect` (r, s, - or p) for command
# $1 on ranking $2 (good or refused) with kind $4 planted at name $3.
expect() {
    expected=${code[$1.$2]} effect=${does[$1.$2]}
    local stops_here=${stopped[$3.$1]:-}
    # A directory cannot be replaced by a file: the old ranking has nowhere
    # to go. The run and the library never keep one.
    if [ "$3" = rkg.s.bak ] && [ "$4" = directory ] && [ "$effect" = s ] &&
        [ "$1" != run ] && [ "$1" != record ]; then
        stops_here=y
    fi
    # The history listing has nothing to list where none is kept, or where
    # something else is at its name.
    if [ "$1" = history ] && [[ "$3" != rkg.s.history.* ]]; then expected=1; fi
    if [ -n "$stops_here" ]; then
        expected=1
        [ "$1" = run ] && expected=255
    fi
}

# Plants kind $2 at name $1 of the game, as the attacker.
plant() {
    local at=$game/$1
    case $2 in
        link) "${as_attacker[@]}" ln -s "$secret_file" "$at" ;;
        dangling) "${as_attacker[@]}" ln -s "$target" "$at" ;;
        fifo)
            "${as_attacker[@]}" mkfifo -m 666 "$at"
            exec 5<>"$at"
            ;;
        directory) "${as_attacker[@]}" mkdir -m 777 "$at" ;;
        hard_link) ln "$secret_file" "$at" ;;
    esac
}

# How list_files shows each kind.
type_letter() {
    case $1 in
        link | dangling) letter=l ;;
        fifo) letter=p ;;
        directory) letter=d ;;
        hard_link) letter=f ;;
    esac
}

# A cell's folders as the test starts it, copied for each cell: the
# victim's private folder and open folder, and the game directory.
template=$work/template
mkdir -p "$template/private" "$template/open" "$template/game/data"
: >"$template/private/diary"
: >"$template/game/rkg.s"
printf '%s' "$result" >"$template/game/data/dump.s"
chown -R $victim:$victim "$template"
chmod 755 "$template"
chmod 777 "$template/game"
chmod 700 "$template/private"
chmod 600 "$template/private/diary"
mkdir "$work/cells"
shopt -s nullglob dotglob

cells=0
run_cell() {
    local command=$1 ranking=$2 name=$3 kind=$4
    local where="$command on the $ranking rkg.s, $kind at $name"
    cells=$((cells + 1))
    cell=$work/cells/$ranking$name.$cells
    game=$cell/game
    cp -a "$template" "$cell"
    # A result line: whatever takes it for one enters the secret in rkg.s.
    secret=Secret${BASHPID}x$cells$RANDOM
    secret_file=$cell/private/diary
    target=$cell/open/made
    printf '__ultimaPuntuacion=1&__ultimoGanador=%s&__tipoJuego=estandar&__categoriaJuego=facil&\n' \
        "$secret" >"$secret_file"
    cp -p "$secret_file" "$cell/diary.before"
    local before=$good
    [ "$ranking" = good ] || before=$refused
    printf '%s' "$before" >"$game/rkg.s"
    printf '%s' "$before" >"$cell/rkg.s.before"
    # The history's other names matter only beside a history.
    if [[ "$name" = rkg.s.history.* ]]; then
        printf '' >"$game/rkg.s.history"
        chown $victim:$victim "$game/rkg.s.history"
    fi
    if [ "$command" = undo ] && [ "$name" != rkg.s.bak ]; then
        printf '%s' "$older" >"$game/rkg.s.bak"
    fi
    plant "$name" "$kind"
    expect "$command" "$ranking" "$name" "$kind"

    local secret_before
    secret_before=$(stat -c '%i %s %y %a %u' "$secret_file")
    if [ "$effect" = r ] || [ "$effect" = p ]; then list_files "$game" >"$cell/files.before"; fi

    words_of "$command"
    (cd "$game" && exec timeout 20 "${as_victim[@]}" "${words[@]}" \
        </dev/null >"$cell/stdout" 2>"$cell/stderr" 5>&-)
    local status=$?
    local failed_before=$failures

    if [ "$status" -eq 124 ]; then
        fail "$where: hung"
    elif [ "$status" -ne "$expected" ]; then
        local said
        said=$(head -c 300 "$cell/stderr")
        fail "$where: exit $status, expected $expected: ${said//$'\n'/ | }"
    fi

    # The private file: never written, never read.
    [ "$(stat -c '%i %s %y %a %u' "$secret_file")" = "$secret_before" ] &&
        cmp -s "$cell/diary.before" "$secret_file" || fail "$where: the private file was written"
    local found=("$cell/private"/*)
    [ "${#found[@]}" -eq 1 ] || fail "$where: files were made in the private folder"
    grep -qF -e "$secret" "$cell/stdout" "$cell/stderr" &&
        fail "$where: the private file's secret is in the command's output"
    local leaked hit inode
    leaked=$(grep -rlF -D skip -e "$secret" "$game")
    if [ -n "$leaked" ]; then
        # The hard link planted is the private file itself.
        inode=$(stat -c %i "$secret_file")
        while IFS= read -r hit; do
            [ "$(stat -c %i "$hit")" = "$inode" ] ||
                fail "$where: the private file's secret is in ${hit#"$game"/}"
        done <<<"$leaked"
    fi
    found=("$cell/open"/*)
    [ "${#found[@]}" -eq 0 ] || fail "$where: a file was made in the victim's open folder"
    if [ "$kind" = fifo ]; then
        local got
        got=$(timeout 5 dd if=/proc/self/fd/5 iflag=nonblock bs=64k count=1 2>/dev/null | wc -c)
        [ "$got" -eq 0 ] || fail "$where: $got bytes were written into the FIFO"
        exec 5>&-
    fi
    if [ "$kind" = directory ] && [ -d "$game/$name" ]; then
        found=("$game/$name"/*)
        [ "${#found[@]}" -eq 0 ] || fail "$where: files were made in the planted directory"
    fi

    # What the command may change.
    if [ "$effect" = r ]; then
        list_files "$game" | cmp -s "$cell/files.before" - ||
            fail "$where: a command that only reads changed the game directory"
    fi
    if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
        cmp -s "$cell/rkg.s.before" "$game/rkg.s" || fail "$where: failed, yet rkg.s changed"
    fi
    if [ "$command" = check ] &&
        ! grep -qE "^warning: .*${name//./\\.}([^.0-9a-z]|$)" "$cell/stdout" "$cell/stderr"; then
        fail "$where: check names no $name in a warning: line"
    fi
    # Nothing written anywhere: only the lock file may appear.
    if [ "$name" = rkg.s.pending ] && [ "$effect" = p ]; then
        echo 'f ./rkg.s.lock' >>"$cell/files.before"
        LC_ALL=C sort -u -o "$cell/files.before" "$cell/files.before"
        list_files "$game" >"$cell/files.after"
        cmp -s "$cell/files.before" "$cell/files.after" ||
            fail "$where: the game directory changed: $(diff "$cell/files.before" \
                "$cell/files.after" | grep '^[<>]' | tr '\n' ' ')"
    fi
    # A result not entered waits in rkg.s.pending, or the library says it is lost.
    if { [ "$command" = run ] || [ "$command" = record ]; } && [ "$status" -ne 0 ]; then
        if [ "$name" != rkg.s.pending ]; then
            printf '%s\n' "$result" | cmp -s - "$game/rkg.s.pending" ||
                fail "$where: rkg.s.pending does not hold the result"
        elif [ "$command" = record ]; then
            grep -q '^status 8 ' "$cell/stdout" ||
                fail "$where: the library does not say the result is lost: $(head -c 200 "$cell/stdout")"
        fi
    fi
    # rkg.s.bak replaced by name, holding the old ranking.
    if [ "$name" = rkg.s.bak ] && [ "$status" -eq 0 ] && [ "$effect" = s ] &&
        [ "$command" != run ] && [ "$command" != record ]; then
        [ -f "$game/rkg.s.bak" ] && [ ! -L "$game/rkg.s.bak" ] &&
            [ "$(stat -c %h "$game/rkg.s.bak")" -eq 1 ] &&
            cmp -s "$cell/rkg.s.before" "$game/rkg.s.bak" ||
            fail "$where: rkg.s.bak is not a regular file holding the old ranking"
    fi
    # rkg.s.broken passed by: the refused file kept as rkg.s.broken.2.
    if [ "$name" = rkg.s.broken ] && [ "$command" = repair ] && [ "$ranking" = refused ] &&
        [ "$status" -eq 0 ]; then
        cmp -s "$cell/rkg.s.before" "$game/rkg.s.broken.2" ||
            fail "$where: rkg.s.broken.2 does not hold the refused rkg.s"
        type_letter "$kind"
        list_files "$game" | grep -qx "$letter ./rkg.s.broken" ||
            fail "$where: the planted rkg.s.broken did not stay"
    fi
    if [ "$failures" -gt "$failed_before" ]; then
        { echo "== $where"; head -c 600 "$cell/stderr"; } >>"$group.stderr"
    fi
    rm -rf "$cell"
}

# The cells of one ranking and one name, in the background: each group's
# own failures, cells and output go to files named after it.
run_group() {
    group=$work/group.$1$2
    local kind command
    for kind in "${kinds[@]}"; do
        for command in "${commands[@]}"; do
            run_cell "$command" "$1" "$2" "$kind"
        done
    done >"$group.out" 2>&1
    echo "$failures $cells" >"$group.counts"
}
groups=()
for ranking in good refused; do
    for name in "${names[@]}"; do
        run_group "$ranking" "$name" &
        groups+=("$work/group.$ranking$name")
    done
done
wait
for group in "${groups[@]}"; do
    cat "$group.out"
    [ -f "$group.stderr" ] && cat "$group.stderr" >>"$work/stderr"
    if read -r group_failures group_cells <"$group.counts"; then
        failures=$((failures + group_failures)) cells=$((cells + group_cells))
    else
        fail "the cells of ${group#"$work"/group.} did not finish"
    fi
done

echo "planted side files: $cells cells run"
finish planted_side_files "$work/stderr"
