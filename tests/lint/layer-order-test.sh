#!/usr/bin/env bash
# Tries the lint's layer check (scripts/check-layers.sh) on scratch trees: each case is one
# file with one include line, and whether the check must accept or refuse it.
# Usage: layer-order-test.sh CHECK-SCRIPT [REPOSITORY]  (with REPOSITORY, its own tree must pass)
set -u
check=${1:?usage: layer-order-test.sh CHECK-SCRIPT [REPOSITORY]}
repository=${2:-}
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
failures=0

# file | include line | expected
cases='
core/Buffer.cpp|#include "window/Image.h"|refused
host/Clock.cpp|#include "core/String.h"|refused
window/Pane.h|#include <sprite/Sprite.h>|refused
sprite/Sprite.cpp|#include "game/JigInfo.h"|refused
window/Pane.cpp|   #  include "game/JigInfo.h"|refused
core/Policy.cpp|#include "sprite/DataLoader.h"|refused
sprite/DataLoader.cpp|#include "window/Image.h"|refused
sprite/DataLoader.h|#include "sprite/Sprite.h"|refused
window/GifReader.cpp|#include "sprite/DataLoader.h"|accepted
window/PNGReader.cpp|#include <sprite/DataLoader.h>|accepted
sprite/DataLoader.cpp|#include "sprite/DataLoader.h"|accepted
sprite/DataLoader.cpp|#include "core/Object.h"|accepted
window/Pane.cpp|#include "window/Image.h"|accepted
window/Pane.cpp|#include "host/EventLoop.h"|accepted
sprite/Sprite.cpp|#include "window/Image.h"|accepted
game/Board.cpp|#include "sprite/Sprite.h"|accepted
game/Board.cpp|#include "game/JigInfo.h"|accepted
game/Board.cpp|#include <vector>|accepted
core/Buffer.cpp|// #include "game/JigInfo.h" in a comment|accepted
tools/makepack/main.cpp|#include "game/JigInfo.h"|accepted
tests/core/RefTest.cpp|#include "game/JigInfo.h"|accepted
bench/blitter.cpp|#include "sprite/Sprite.h"|accepted
fuzz/PackFuzzer.cpp|#include "game/JigInfo.h"|accepted
'

while IFS='|' read -r file line expected; do
    [ -n "$file" ] || continue
    tree="$scratch/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$line" >"$tree/$file"
    output=$("$check" "$tree" 2>&1)
    status=$?
    if [ "$expected" = refused ]; then
        if [ $status -ne 1 ] || ! grep -q -F "$file:1: includes" <<<"$output"; then
            echo "FAIL: $file with '$line' must be refused, naming the file and line; got status $status:"
            echo "$output"
            failures=$((failures + 1))
        fi
    elif [ $status -ne 0 ]; then
        echo "FAIL: $file with '$line' must be accepted; got status $status:"
        echo "$output"
        failures=$((failures + 1))
    fi
done <<<"$cases"

# Files given by name: only those are read.
tree="$scratch/named"
mkdir -p "$tree/core"
echo '#include "game/JigInfo.h"' >"$tree/core/Bad.cpp"
echo '#include "core/Object.h"' >"$tree/core/Good.cpp"
if ! "$check" "$tree" core/Good.cpp >/dev/null; then
    echo "FAIL: a file list without the upward include must be accepted"
    failures=$((failures + 1))
fi
if "$check" "$tree" core/Good.cpp core/Bad.cpp >/dev/null; then
    echo "FAIL: a file list holding the upward include must be refused"
    failures=$((failures + 1))
fi

if [ -n "$repository" ]; then
    if ! output=$("$check" "$repository"); then
        echo "FAIL: the repository breaks the layer order:"
        echo "$output"
        failures=$((failures + 1))
    fi
fi

[ $failures -eq 0 ] && echo "layer order check: all cases pass"
exit $((failures > 0))
