/*
 * Converts between Windows-1252 bytes and UTF-8. Going out, each byte maps to a code point
 * (through a table for 0x80–0x9F, unchanged otherwise), which is encoded in one to three bytes.
 * Coming in, each UTF-8 character is decoded strictly and mapped back to its byte, and any failure
 * empties the output.
 */
#include "host/Windows1252.h"

namespace host {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the set is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        // Three bytes are enough: every code point in the table is below 0x10000, and the largest,
        // 0x2122, takes three.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The Windows-1252 byte of c, or -1.
int byteOf(char32_t c) {
    // ASCII and 0xA0–0xFF map to themselves. A code point from 0x80 to 0x9F reaches the table
    // search and matches only if it is one of the five controls kept there.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 character at text[i], advancing i; false when the bytes there are not
// a valid, shortest-form encoding.
bool decodeOne(std::string_view text, size_t& i, char32_t& out) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    // The lead plus `extra` bytes must fit: with 2 bytes left and a three-byte lead (extra 2), 2
    // <= 2 refuses it.
    if (text.size() - i <= size_t(extra))
        return false;
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    // Example: C0 80 decodes to 0, below its minimum of 0x80, so the overlong NUL is refused.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    out = c;
    i += size_t(extra) + 1;
    return true;
}

} // namespace

char32_t Windows1252::codePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::string Windows1252::toUtf8(char const* bytes, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        appendUtf8(out, codePoint((unsigned char)bytes[i]));
    return out;
}

bool Windows1252::fromUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        int b = decodeOne(utf8, i, c) ? byteOf(c) : -1;
        if (b < 0) {
            out.clear();
            return false;
        }
        out += char(b);
    }
    return true;
}

} // namespace host
