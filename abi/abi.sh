# shellcheck shell=bash
# What the ABI check, its own test and the baseline share: how the shared
# library's ABI is dumped and how two dumps compare. Source it; it needs
# abidw and abidiff (Debian package abigail-tools).

# Skips the test (77, ctest's SKIP_RETURN_CODE) for want of a tool or of
# debug information; fails it instead where RANKING_REQUIRE_ABI_CHECK is
# set, as in CI, which must not pass without the check.
abi_cannot_check() {
    if [ -n "${RANKING_REQUIRE_ABI_CHECK:-}" ]; then
        echo "FAIL: $* (RANKING_REQUIRE_ABI_CHECK is set)"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}

# Dumps what the public headers declare (the functions the library exports
# and the types they reach), with no path or line of the machine that built
# it: a dump made in any folder compares with the baseline, and the
# baseline changes only with the interface.
#   abi_dump LIBRARY OUT HEADERS_DIR...
abi_dump() {
    local library=$1 out=$2 dir
    shift 2
    local options=(--no-corpus-path --no-comp-dir-path --no-show-locs --short-locs
        --no-elf-needed --drop-private-types --exported-interfaces-only)
    for dir in "$@"; do
        options+=(--headers-dir "$dir")
    done
    abidw "${options[@]}" --out-file "$out" "$library"
}

# The architecture a dump was made for, as abidw names it.
abi_architecture() {
    sed -n "1s/.* architecture='\([^']*\)'.*/\1/p" "$1"
}

# Whether NEW serves every program built against OLD, with abidiff's report:
# 0 yes, 1 no, 2 abidiff failed. abidiff's status is a bit field: 1 error,
# 2 usage error, 4 an ABI change, 8 a change known to be incompatible (a
# removed function). A changed type sets 4 alone, and so does an added
# function: 4 passes only when it goes once added symbols are left out.
#   abi_compatible OLD NEW
abi_compatible() {
    local status=0
    abidiff "$1" "$2" || status=$?
    ((status & 1)) && return 2
    ((status & 8)) && return 1
    ((status & 4)) || return 0
    status=0
    abidiff --no-added-syms "$1" "$2" >/dev/null || status=$?
    ((status & 1)) && return 2
    ((status == 0)) || return 1
    echo "(only additions)"
    return 0
}
