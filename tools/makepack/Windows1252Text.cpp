#include "tools/makepack/Windows1252Text.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace makepack {
namespace {

// Code points of the bytes 0x80 to 0x9F. The five bytes that Windows-1252 leaves undefined
// stand for the control characters of the same number, as the game reads them.
constexpr char32_t kHighBytes[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte for a code point, or -1 when Windows-1252 has none.
int byteFor(char32_t c) {
    for (int i = 0; i < 32; ++i)
        if (kHighBytes[i] == c)
            return 0x80 + i;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    return -1;
}

// Decodes one UTF-8 sequence at text[i], advancing i; -1 for a malformed one (overlong forms,
// surrogates and code points above U+10FFFF included).
long nextCodePoint(std::string const& text, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(text[k]); };
    uint8_t lead = byte(i++);
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4 || i + size_t(extra) > text.size())
        return -1;
    long c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if ((byte(i) & 0xC0) != 0x80)
            return -1;
        c = c << 6 | (byte(i++) & 0x3F);
    }
    constexpr long kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    return c;
}

} // namespace

std::string toWindows1252(std::string const& utf8, std::string const& what) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        size_t at = i;
        long c = nextCodePoint(utf8, i);
        if (c < 0)
            throw std::runtime_error(what + " is not valid UTF-8 (at byte " + std::to_string(at) +
                                     ")");
        if (c == 0)
            throw std::runtime_error(what + " holds a zero byte, which would end it early");
        int b = byteFor(char32_t(c));
        if (b < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04lX", c);
            throw std::runtime_error(what + " holds the character " + code + " (\"" +
                                     utf8.substr(at, i - at) +
                                     "\"), which a pack cannot store: pack texts are "
                                     "Windows-1252");
        }
        out += char(b);
    }
    return out;
}

} // namespace makepack
