#!/usr/bin/env bash
# House checks that a machine can see: formatting, platform libraries only in host/, the layer
# order (scripts/check-layers.sh), none of libc's rand, srand, system or popen, and no clock but
# host::Clock above host/.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' | while read -r f; do [ -f "$f" ] && echo "$f"; done)

if [ ${#sources[@]} -gt 0 ] && ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/tess-format.log; then
    echo "lint: formatting differs from .clang-format (run: clang-format -i <files>):"
    grep -E '^[^ ].*(error|warning):' /tmp/tess-format.log | cut -d: -f1 | sort -u | sed 's/^/  /'
    status=1
fi

platform='#\s*include\s*[<"](SDL|cairo|pixman|fontconfig|ft2build|freetype|xmp\.h|sndfile|sqlite3|X11/|xcb/)'
hits=$(printf '%s\n' "${sources[@]}" | grep -v -E '^(host|tools|tests/host|tests/tools|bench|fuzz)/' | xargs -r grep -n -E "$platform" 2>/dev/null)
if [ -n "$hits" ]; then
    echo "lint: platform libraries are included only in host/:"
    echo "$hits" | sed 's/^/  /'
    status=1
fi

if ! hits=$(scripts/check-layers.sh . "${sources[@]}"); then
    echo "lint: a layer includes only its own headers and those of the layers below (host < core < window < sprite < game):"
    echo "$hits"
    status=1
fi

banned='(^|[^_[:alnum:].:>])(std::)?(rand|srand|system|popen)\s*\('
hits=$(printf '%s\n' "${sources[@]}" | xargs -r grep -n -E "$banned" 2>/dev/null | grep -v -E 'lang::(rand|srand)|//.*(rand|srand|system|popen)' | grep -v -E '^core/CRand\.(h|cpp):')
if [ -n "$hits" ]; then
    echo "lint: libc's rand, srand, system and popen are not used (lang::rand and lang::srand are the program's generator):"
    echo "$hits" | sed 's/^/  /'
    status=1
fi

clocks='(steady_clock|system_clock|high_resolution_clock|sleep_for|sleep_until|SDL_GetTicks|SDL_Delay|clock_gettime|gettimeofday|usleep|nanosleep)\b'
hits=$(printf '%s\n' "${sources[@]}" | grep -E '^(core|window|sprite|game)/' | xargs -r grep -n -E "$clocks" 2>/dev/null | grep -v -E '^[^:]+:[0-9]+:\s*//')
if [ -n "$hits" ]; then
    echo "lint: above host/, time comes from host::Clock (so that a test clock steps it):"
    echo "$hits" | sed 's/^/  /'
    status=1
fi
exit $status
