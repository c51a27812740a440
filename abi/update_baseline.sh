#!/usr/bin/env bash
# Records the ABI of a build's shared library as abi/libranking.so.MAJOR.abi,
# the baseline that the abi.compatible test compares every build with. The
# build must be made with -g (the default preset's RelWithDebInfo).
#
#   abi/update_baseline.sh [BUILD_FOLDER]      (build/default unless given)
# Run it once the interface of a new major version is final, or when an
# addition to the interface shall count as part of the baseline.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/abi/abi.sh"

build=$(cd "${1:-$source_dir/build/default}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "$build is not a configured build of ranking" >&2; exit 1; }
major=${version%%.*}
cmake --build "$build" --target ranking_shared
library=$build/capi/libranking.so.$major
if ! objdump -h "$library" | grep -q '[[:space:]]\.debug_info[[:space:]]'; then
    echo "$library has no debug information: configure the build with -g (RelWithDebInfo)" >&2
    exit 1
fi
baseline=$source_dir/abi/libranking.so.$major.abi
abi_dump "$library" "$baseline" "$source_dir/include/ranking" \
    "$build/generated/include/ranking"
if grep -n "='/" "$baseline" >&2; then
    echo "abidw wrote a path of this machine into $baseline" >&2
    exit 1
fi
echo "recorded $(grep -c '<elf-symbol ' "$baseline") functions of libranking $version" \
    "in abi/$(basename "$baseline")"
