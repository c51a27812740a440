#!/usr/bin/env bash
# The shared library just built serves every program built against the
# baseline recorded in abi/: functions may be added, none removed, none
# changed (a changed type is an incompatible change, unless a person who
# reviewed it records a new baseline with abi/update_baseline.sh).
#
#   check.sh BASELINE LIBRARY OBJDUMP HEADERS_DIR...
# Skipped (77) without abigail-tools, or when the library has no debug
# information (a build without -g); with RANKING_REQUIRE_ABI_CHECK set, as
# CI sets it, either fails instead.
set -u
. "$(dirname "$0")/abi.sh"

baseline=$1
library=$2
objdump=$3
shift 3

if ! command -v abidw >/dev/null || ! command -v abidiff >/dev/null; then
    abi_cannot_check "abidw and abidiff are not installed (Debian package: abigail-tools)"
fi
if ! "$objdump" -h "$library" | grep -q '[[:space:]]\.debug_info[[:space:]]'; then
    abi_cannot_check "$(basename "$library") has no debug information: build it with -g (RelWithDebInfo)"
fi
if [ ! -f "$baseline" ]; then
    echo "FAIL: no baseline $(basename "$baseline"): a new major version records its own" \
        "with abi/update_baseline.sh"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! abi_dump "$library" "$work/built.abi" "$@"; then
    echo "FAIL: abidw could not read $library"
    exit 1
fi
built_architecture=$(abi_architecture "$work/built.abi")
baseline_architecture=$(abi_architecture "$baseline")
if [ "$built_architecture" != "$baseline_architecture" ]; then
    abi_cannot_check "the baseline is for $baseline_architecture, the library for $built_architecture"
fi

status=0
abi_compatible "$baseline" "$work/built.abi" || status=$?
case $status in
    0) echo "$(basename "$library") serves every program built against $(basename "$baseline")" ;;
    1)
        echo "FAIL: $(basename "$library") breaks programs built against $(basename "$baseline")"
        echo "(a deliberate break is a new major version, with its own baseline)"
        exit 1
        ;;
    *)
        echo "FAIL: abidiff could not compare the library with the baseline"
        exit 1
        ;;
esac
