#!/usr/bin/env bash
# Fails when a source file includes a project header from a layer above its
# own. Bottom to top: platform, core, textfiles, app, then main, tool and the
# C library (capi) beside each other; core is the data model and includes
# nothing else of the project. Only capi includes the public header
# (ranking/ranking.h).
#
#   check_includes.sh ROOT
#
# Prints each offending line as FILE:LINE: #include "..." and exits 1.
set -u
root=$1

# The folders each layer may include from.
allowed_for() {
    case $1 in
        platform) echo "platform" ;;
        core) echo "core" ;;
        textfiles) echo "platform core textfiles" ;;
        app) echo "platform core textfiles app" ;;
        main | tool) echo "platform core textfiles app $1" ;;
        capi) echo "platform core textfiles app capi ranking" ;;
    esac
}

status=0
for layer in platform core textfiles app main tool capi; do
    [ -d "$root/$layer" ] || continue
    allowed=" $(allowed_for "$layer") "
    while IFS=: read -r file line text; do
        included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
        folder=${included%%/*}
        # A header of the same folder, named without its folder, is its own.
        [ "$folder" = "$included" ] && folder=$layer
        if [[ $allowed != *" $folder "* ]]; then
            echo "${file#"$root"/}:$line: $text  ($layer may include only:$allowed)"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$layer" \
        --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.in')
done
exit $status
