#!/usr/bin/env bash
# Fails when a source folder includes from a folder above it in the layer
# order, so the static libraries never need to refer back to each other.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
# Folders on one floor never include each other; a folder not listed here
# is refused until it is given its floor.
declare -A level=([platform]=0 [common]=1 [config]=2 [messages]=2 [decoder]=3 [screen]=4
                  [access]=5 [demo]=6 [ui]=7 [print]=8 [clipboard]=8 [archive]=9
                  [telesoftware]=9 [shortdial]=9 [editor]=9 [settings]=10 [macro]=11
                  [app]=12)
bad=0
for dir in "$src"/*/; do
    name=$(basename "$dir")
    mine=${level[$name]:-}
    if [[ -z "$mine" ]]; then
        echo "$dir: folder has no floor in $0"; bad=1; continue
    fi
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
        [[ "$target" == "$name" ]] && continue
        theirs=${level[$target]:-}
        if [[ -z "$theirs" ]]; then
            echo "$file: includes from unknown folder $target"; bad=1
        elif (( theirs >= mine )); then
            echo "$file: $name may not include from $target"; bad=1
        fi
    done < <(grep -HE '^#include "[a-z_]+/' "$dir"*.h "$dir"*.cpp 2>/dev/null || true)
done
exit $bad
