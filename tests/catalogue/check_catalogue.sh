#!/usr/bin/env bash
# The Spanish catalogue against the code: every message the code marks
# (translated, say, to_translate) has a translation, and no translation is
# left of a message the code no longer says.
#
#   check_catalogue.sh SOURCE_DIR
set -u
. "$(dirname "$0")/../shell/helpers.sh"

source_dir=$1
for program in xgettext msgmerge msgattrib; do
    command -v "$program" >/dev/null || skip "$program (gettext) is not installed"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$source_dir" || exit 1
find platform core textfiles app tool capi -name '*.cpp' -o -name '*.h' | sort >"$work/files"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=translated:2 \
    --keyword=say:2 --keyword=to_translate:1 --no-location --omit-header \
    --files-from="$work/files" -o "$work/ranking.pot" || fail "xgettext failed"
[ -f "$work/ranking.pot" ] || fail "xgettext found no message"
msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$work/merged.po" po/es.po \
    "$work/ranking.pot" || fail "msgmerge failed"

untranslated=$(msgattrib --untranslated --no-obsolete --no-wrap "$work/merged.po" |
    grep '^msgid ' | grep -v '^msgid ""$')
[ -z "$untranslated" ] || fail "messages without a Spanish translation:
$untranslated"
obsolete=$(msgattrib --only-obsolete --no-wrap "$work/merged.po" | grep '^#~ msgid ' |
    grep -v '^#~ msgid ""$')
[ -z "$obsolete" ] || fail "translations of messages the code no longer has:
$obsolete"
finish catalogue /dev/null
