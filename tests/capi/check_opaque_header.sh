#!/usr/bin/env bash
# The public header shares no structure with its callers: the only struct it
# names is the opaque `ranking`, and no struct or union has a body there, so
# that the library can grow without changing what a program was built with.
# The check also runs on a copy of the header with a struct body added, and
# must catch it.
#
#   check_opaque_header.sh HEADER
set -u
. "$(dirname "$0")/../shell/helpers.sh"

header=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The struct and union bodies and foreign struct names of a header, one a
# line, comments left out; nothing when it keeps to the opaque handle.
shared_structures() {
    perl -0777 -ne '
        s{/\*.*?\*/}{ }gs;
        s{//[^\n]*}{}g;
        while (/\b((?:struct|union)\s*\w*\s*\{)/g) { (my $m = $1) =~ s/\s+/ /g; print "body: $m\n"; }
        while (/\b(?:struct|union)\s+(\w+)/g) { print "named: $1\n" if $1 ne "ranking"; }
    ' "$1"
}

[ -s "$header" ] || fail "no header at $header"
shared_structures "$header" >"$work/found"
if [ -s "$work/found" ]; then
    fail "$header shares structures with its callers:"
    cat "$work/found"
fi

# The check itself: a struct body added to a copy is caught.
cp "$header" "$work/grown.h"
printf '%s\n' 'typedef struct ranking_result {' '    int32_t score;' '} ranking_result;' \
    >>"$work/grown.h"
shared_structures "$work/grown.h" | grep -q '^body: struct ranking_result {' ||
    fail "a struct body added to the header is not caught"
# A struct named in a comment is no structure.
printf '%s\n' '/* struct ranking_result { is gone */' >"$work/comment.h"
[ -z "$(shared_structures "$work/comment.h")" ] || fail "a comment is taken for a structure"

finish "$(basename "$header")" /dev/null
