#!/usr/bin/env bash
# Checks that a release archive, or an install folder, holds exactly the
# given files: none missing, none more. An archive must hold them in one top
# folder named like the archive itself.
#
#   check_contents.sh ARCHIVE|FOLDER FILE...     (FILE relative to the top)
set -u
where=$1
shift

if [ -d "$where" ]; then
    top=
    listing=$(cd "$where" && find . -type f -o -type l | sed 's|^\./||') || exit 1
else
    name=$(basename "$where")
    name=${name%.tar.gz}
    name=${name%.zip}
    top=$name/
    listing=$(cmake -E tar tf "$where") || { echo "cannot list $where"; exit 1; }
    # Directories are listed with a trailing /.
    listing=$(grep -v '/$' <<<"$listing")
fi
actual=$(LC_ALL=C sort <<<"$listing")
expected=$(printf "$top%s\n" "$@" | LC_ALL=C sort)

if [ "$actual" != "$expected" ]; then
    echo "$where does not hold the expected files:"
    diff <(echo "$expected") <(echo "$actual") | sed -n 's/^</  missing:   /p; s/^>/  unexpected:/p'
    exit 1
fi
echo "$where: the $# expected files"
