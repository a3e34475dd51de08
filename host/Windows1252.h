#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The program's text is Windows-1252 bytes; the libraries under the host layer take UTF-8.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// control characters of the same number, as Windows itself maps them.
class Windows1252 {
public:
    static std::string toUtf8(char const* bytes, size_t length);
    // The Unicode code point of one byte.
    static char32_t codePoint(unsigned char byte);
    // The Windows-1252 bytes of UTF-8 text. False (out emptied) when the text is not valid
    // UTF-8 or holds a character that Windows-1252 cannot store; overlong forms, surrogates
    // and values above U+10FFFF are not valid.
    static bool fromUtf8(std::string_view utf8, std::string& out);
};

} // namespace host
