#!/usr/bin/env bash
# Builds the program (the user's build, `release` preset), installs it into a
# scratch folder and runs it once on a copy of the example game directory,
# showing the ranking file before and after, the exit code and the trace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install build/release --prefix "$scratch/install" >/dev/null
cp -a "$root/examples/game" "$scratch/game"

echo "rkg.s before:"
cat "$scratch/game/rkg.s"
echo
echo "data/dump.s:"
cat "$scratch/game/data/dump.s"
echo

status=0
(cd "$scratch/game" && "$scratch/install/bin/ranking" >"$scratch/trace.txt") || status=$?

echo "rkg.s after:"
cat "$scratch/game/rkg.s"
echo
echo "exit code: $status"
echo "trace ($(wc -c <"$scratch/trace.txt") bytes, CR LF line ends), first lines:"
head -n 3 "$scratch/trace.txt" | tr -d '\r'
