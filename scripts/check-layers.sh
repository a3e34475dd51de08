#!/usr/bin/env bash
# The layer order: host < core < window < sprite < game. A file of a layer includes headers of
# its own layer and of the layers below it; tools/, tests/, bench/ and fuzz/ may include any.
#
# One exception: the image-load policy sprite::DataLoader. The window layer's image readers ask
# it whether to decode pixels or only report the size, the one call that goes up the layers.
# Its class belongs to the sprite engine, so it stays in sprite/, but it is built as a library
# of its own (tess_loadpolicy) that depends on nothing above core: window/ may include
# sprite/DataLoader.h, and sprite/DataLoader.h and .cpp may include only host/ and core/.
#
# Usage: check-layers.sh ROOT [FILE...]   (FILEs relative to ROOT; none: every .h and .cpp of
# the layer folders). Prints each upward include and exits 1 when there is one.
set -u # the exit status is the last stage's: no pipefail, since grep finding nothing is fine
root=${1:?usage: check-layers.sh ROOT [FILE...]}
shift
cd "$root" || exit 2
if [ $# -eq 0 ]; then
    mapfile -t files < <(find host core window sprite game \( -name '*.h' -o -name '*.cpp' \) -type f 2>/dev/null | sort)
else
    files=("$@")
fi
[ ${#files[@]} -gt 0 ] || exit 0

printf '%s\n' "${files[@]}" | grep -E '^(host|core|window|sprite|game)/' | tr '\n' '\0' |
    xargs -0 -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](host|core|window|sprite|game)/' |
    awk '
    BEGIN {
        rank["host"] = 0; rank["core"] = 1; rank["window"] = 2; rank["sprite"] = 3; rank["game"] = 4
        policy = "sprite/DataLoader.h"
    }
    {
        split($0, f, ":")
        file = f[1]; line = f[2]
        text = substr($0, length(file) + length(line) + 3)
        match(text, /[<"][^>"]+[>"]/)
        header = substr(text, RSTART + 1, RLENGTH - 2)
        split(file, fp, "/"); split(header, hp, "/")
        own = rank[fp[1]]
        if (file ~ /^sprite\/DataLoader\.(h|cpp)$/)
            own = rank["core"] # the policy library sits below the window layer
        if (rank[hp[1]] <= own)
            next
        if (header == policy && (fp[1] == "window" || fp[1] == "sprite"))
            next
        printf "  %s:%s: includes %s, a layer above %s\n", file, line, header, fp[1]
        bad = 1
    }
    END { exit bad }'
