#!/usr/bin/env bash
# Builds the program and runs it once on a copy of the example game directory,
# showing the ranking file before and after, the exit code and the trace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

cmake --preset default >/dev/null
cmake --build --preset default --target ranking >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -a "$root/examples/game" "$scratch/game"

echo "rkg.s before:"
cat "$scratch/game/rkg.s"
echo
echo "data/dump.s:"
cat "$scratch/game/data/dump.s"
echo

status=0
(cd "$scratch/game" && "$root/build/default/ranking" >"$scratch/trace.txt") || status=$?

echo "rkg.s after:"
cat "$scratch/game/rkg.s"
echo
echo "exit code: $status"
echo "trace ($(wc -c <"$scratch/trace.txt") bytes, CR LF line ends), first lines:"
head -n 3 "$scratch/trace.txt" | tr -d '\r'
