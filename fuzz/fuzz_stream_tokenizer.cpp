// Tokenizes any bytes with the game data file's settings, once with line ends as white space
// and once with line ends as tokens. Every token must consume input, so a run of more tokens
// than bytes is a hang.
#include "core/ByteArrayInputStream.h"
#include "core/StreamTokenizer.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

void tokenize(uint8_t const* data, int size, bool eolSignificant) {
    io::ByteArrayInputStream s(data, size);
    io::StreamTokenizer t(&s);
    t.commentChar(';');
    t.quoteChar('"');
    t.parseNumbers();
    t.eolIsSignificant(eolSignificant);
    for (int tokens = 0; t.nextToken() != io::StreamTokenizer::TT_EOF; ++tokens) {
        if (tokens > size || t.lineNumber < 1)
            __builtin_trap();
        t.toString();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > INT_MAX)
        return 0;
    tokenize(data, int(size), false);
    tokenize(data, int(size), true);
    return 0;
}
