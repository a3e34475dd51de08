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

// Where the conversion fails: the first sequence that does not convert on its own, quoted,
// with its bytes in hexadecimal and its place.
std::string firstUnstorable(std::string const& utf8) {
    std::string ignored;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = std::min(sequenceLength(uint8_t(utf8[i])), utf8.size() - i);
        std::string sequence = utf8.substr(i, n);
        if (!host::Windows1252::fromUtf8(sequence, ignored)) {
            std::string hex;
            for (char c : sequence) {
                char b[4];
                std::snprintf(b, sizeof b, hex.empty() ? "%02X" : " %02X", unsigned(uint8_t(c)));
                hex += b;
            }
            return "\"" + sequence + "\" (bytes " + hex + " at byte " + std::to_string(i) + ")";
        }
        i += n;
    }
    return "text";
}

} // namespace

std::string toWindows1252(std::string const& utf8, std::string const& what) {
    if (utf8.find('\0') != std::string::npos)
        throw std::runtime_error(what + " holds a zero byte, which would end it early");
    std::string out;
    if (!host::Windows1252::fromUtf8(utf8, out))
        throw std::runtime_error(what + " holds " + firstUnstorable(utf8) +
                                 ", which is not UTF-8 text that a pack can store: pack texts "
                                 "are Windows-1252");
    return out;
}

} // namespace makepack
