#pragma once

#include <string>
#include <string_view>

namespace host {

// The program's text is Windows-1252 bytes; the host speaks UTF-8. These convert at that
// boundary. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the C1 controls of the same number, as on Windows, so every byte converts.
class TextEncoding {
public:
    static std::string toUtf8(std::string_view windows1252);
    // False (out emptied) when text is not valid UTF-8 or holds a character that
    // Windows-1252 cannot store. Overlong forms, surrogates and values above U+10FFFF are
    // not valid.
    static bool fromUtf8(std::string_view utf8, std::string& out);
};

} // namespace host
