#!/usr/bin/env bash
# The sizes import and merge take: the show --json of the largest ranking
# (every name at full length, as many bytes as possible written \u00XX, its
# _bytes beside it) imports; a document of kMaxImportSize bytes is read, one
# byte more is refused from a file and from standard input without changing
# rkg.s; an other rkg.s past kMaxRankingFileSize is refused by merge.
#
#   input_limits.sh TOOL
set -u
. "$(dirname "$0")/../shell/helpers.sh"
tool=$1
max_import=16777216     # kMaxImportSize
max_ranking=2011174     # kMaxRankingFileSize
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/stderr"
empty='NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg'
mkdir "$work/game" "$work/largest" "$work/other"
printf '%s' "$empty" >"$work/game/rkg.s"

python3 - "$work/largest/rkg.s" <<'PY'
import sys
LONG = [c for c in range(1, 0x20) if c not in (0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A)]
def name(size, index):
    digits = []
    for _ in range(3):
        digits.append(LONG[index % len(LONG)])
        index //= len(LONG)
    body = bytes([0x80] + digits)  # 0x80: not UTF-8, so its _bytes go beside it
    return body + bytes([0x01]) * (size - len(body))
def table(key, short):
    parts = [b"NUMCAT%s=1024" % key]
    for i in range(1024):
        entries = b"".join(b"$" + name(39, j) + b"~-2147483648" for j in range(10))
        parts.append(b"R%s%d=" % (short, i) + name(31, i) + entries)
    return b"&".join(parts)
with open(sys.argv[1], "wb") as f:
    f.write(table(b"ESTR", b"EST") + b"&" + table(b"DESR", b"DES") + b"&ZZ=dfg")
PY
"$tool" show --json "$work/largest" >"$work/largest.json" 2>>"$work/stderr" || fail "show --json of the largest ranking"
size=$(wc -c <"$work/largest.json")
[ "$size" -le "$max_import" ] || fail "the largest ranking's document takes $size bytes, past $max_import"
"$tool" import "$work/largest.json" "$work/game" >/dev/null 2>>"$work/stderr" ||
    fail "import refused the largest ranking's document"
cmp -s "$work/largest/rkg.s" "$work/game/rkg.s" || fail "import of the largest ranking gave other bytes"

# A document padded with spaces to `size` bytes.
padded() {
    python3 -c 'import sys; d = b"{\"standard\": [], \"non_standard\": []}"; sys.stdout.buffer.write(d + b" " * (int(sys.argv[1]) - len(d)))' "$1"
}
padded "$max_import" >"$work/at_limit.json"
padded $((max_import + 1)) >"$work/past_limit.json"
printf '%s' "$empty" >"$work/game/rkg.s"
"$tool" import "$work/at_limit.json" "$work/game" >/dev/null 2>>"$work/stderr" ||
    fail "import refused a document of $max_import bytes"
printf 'NUMCATESTR=1&REST0=Facil$Zoe~150&NUMCATDESR=0&ZZ=dfg' >"$work/game/rkg.s"
cp "$work/game/rkg.s" "$work/before"
for how in file stdin; do
    status=0
    if [ "$how" = file ]; then
        "$tool" import "$work/past_limit.json" "$work/game" >/dev/null 2>"$work/out" || status=$?
        shown=$work/past_limit.json
    else
        "$tool" import - "$work/game" <"$work/past_limit.json" >/dev/null 2>"$work/out" || status=$?
        shown="standard input"
    fi
    [ "$status" -eq 1 ] || fail "import through $how of $((max_import + 1)) bytes: exit $status, expected 1"
    grep -qF "import: $shown: larger than $max_import bytes" "$work/out" ||
        { fail "import through $how: no word of the size:"; cat "$work/out"; }
    cmp -s "$work/before" "$work/game/rkg.s" || fail "import through $how changed rkg.s"
done

# An other ranking that loads, with bytes after its end mark up to one past the largest.
loads='NUMCATESTR=1&REST0=Facil$Eva~90&NUMCATDESR=0&ZZ=dfg'
(printf '%s' "$loads"
 head -c $((max_ranking + 1 - ${#loads})) /dev/zero) >"$work/other/rkg.s"
[ "$(wc -c <"$work/other/rkg.s")" -eq $((max_ranking + 1)) ] || fail "the other rkg.s is not $((max_ranking + 1)) bytes"
status=0
"$tool" merge "$work/other" "$work/game" >/dev/null 2>"$work/out" || status=$?
[ "$status" -eq 1 ] || fail "merge of an rkg.s past $max_ranking bytes: exit $status, expected 1"
grep -qF "more than the $max_ranking of the largest ranking" "$work/out" ||
    { fail "merge: no word of the size:"; cat "$work/out"; }
cmp -s "$work/before" "$work/game/rkg.s" || fail "merge changed rkg.s"
finish "input limits" "$work/stderr"
