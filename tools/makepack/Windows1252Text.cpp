#include "tools/makepack/Windows1252Text.h"

#include "host/Windows1252.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace makepack {
namespace {

// The length of the UTF-8 sequence that a lead byte starts (1 for a stray byte).
size_t sequenceLength(uint8_t lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point of a well-formed sequence of n bytes (as sequenceLength gives), or -1 when it
// is not one: a stray or missing continuation byte, an overlong form, a surrogate, a value
// above U+10FFFF.
long codePointOf(std::string const& sequence) {
    size_t const n = sequence.size();
    uint8_t const lead = uint8_t(sequence[0]);
    if (n == 1)
        return lead < 0x80 ? long(lead) : -1;
    long cp = lead & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        uint8_t const b = uint8_t(sequence[i]);
        if ((b & 0xC0) != 0x80)
            return -1;
        cp = cp << 6 | (b & 0x3F);
    }
    long const least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (n > 4 || lead > 0xF4 || cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

std::string hexBytes(std::string const& sequence) {
    std::string hex;
    for (char c : sequence) {
        char b[4];
        std::snprintf(b, sizeof b, hex.empty() ? "%02X" : " %02X", unsigned(uint8_t(c)));
        hex += b;
    }
    return hex;
}

// Why the text does not convert: the first sequence that is not UTF-8, with its bytes in
// hexadecimal and its place; else every character that Windows-1252 lacks, once each, as its
// code point and itself.
std::string whyUnstorable(std::string const& utf8, std::string const& what) {
    std::string ignored, listed, seen;
    int count = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = std::min(sequenceLength(uint8_t(utf8[i])), utf8.size() - i);
        std::string const sequence = utf8.substr(i, n);
        if (codePointOf(sequence) < 0 || n < sequenceLength(uint8_t(utf8[i])))
            return what + " is not UTF-8 text: bytes " + hexBytes(sequence) + " at byte " +
                   std::to_string(i);
        if (!host::Windows1252::fromUtf8(sequence, ignored) &&
            seen.find(sequence + "\n") == std::string::npos) {
            seen += sequence + "\n";
            char code[16];
            std::snprintf(code, sizeof code, "U+%04lX", codePointOf(sequence));
            // A control character is named by its code point alone, never sent to the terminal.
            bool const control = codePointOf(sequence) < 0xA0;
            listed += std::string(count++ ? ", " : "") + code +
                      (control ? std::string() : " \"" + sequence + "\"");
        }
        i += n;
    }
    return what + " holds " + (count == 1 ? "a character" : "characters") +
           " that a pack cannot store (pack texts are Windows-1252): " + listed;
}

} // namespace

std::string toWindows1252(std::string const& utf8, std::string const& what) {
    if (utf8.find('\0') != std::string::npos)
        throw std::runtime_error(what + " holds a zero byte, which would end it early");
    std::string out;
    if (!host::Windows1252::fromUtf8(utf8, out))
        throw std::runtime_error(whyUnstorable(utf8, what));
    return out;
}

} // namespace makepack
