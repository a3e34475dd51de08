#!/usr/bin/env bash
# The registry of the program linked as the game holds every class object that the sources
# define (a `lang::ClassOf<X> s_XCLASS` in a layer's source file), under the name that X declares
# (the first argument of TESS_CLASS in X.h), and nothing else.
# Usage: class-registry-test.sh <program that writes its registry> <repository root>
set -euo pipefail
program=$1
root=$2

expected=$(
    for source in "$root"/{core,window,sprite,game}/*.cpp; do
        { grep -oE '^\s*(lang::)?ClassOf<[A-Za-z0-9_]+> +s_[A-Za-z0-9_]+CLASS\b' "$source" || true; } |
            sed -E 's/.*ClassOf<([A-Za-z0-9_]+)>.*/\1/' |
            while read -r class; do
                header=$(dirname "$source")/$class.h
                name=$(grep -ohE '^\s*TESS_CLASS\(\s*[A-Za-z0-9_]+' "$header" 2>/dev/null |
                    sed -E 's/.*\(\s*//' | head -n 1 || true)
                if [ -z "$name" ]; then
                    echo "no TESS_CLASS line in $header for the class object in $source" >&2
                    echo "?$class"
                else
                    echo "$name"
                fi
            done
    done | LC_ALL=C sort
)
if [ -z "$expected" ]; then
    echo "no class object found in the sources under $root"
    exit 1
fi
actual=$("$program" | LC_ALL=C sort) || {
    echo "$program failed"
    exit 1
}

status=0
while read -r name; do
    [ -n "$name" ] || continue
    echo "missing from the program's registry: $name"
    status=1
done < <(LC_ALL=C comm -23 <(echo "$expected") <(echo "$actual"))
while read -r name; do
    [ -n "$name" ] || continue
    echo "in the program's registry but defined nowhere in the sources: $name"
    status=1
done < <(LC_ALL=C comm -13 <(echo "$expected") <(echo "$actual"))
if [ $status -eq 0 ]; then
    echo "the registry holds all $(echo "$expected" | wc -l) classes: $(echo "$expected" | tr '\n' ' ')"
fi
exit $status
