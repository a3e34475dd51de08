#include "host/Windows1252.h"

#include <gtest/gtest.h>

#include <string>

using host::Windows1252;

TEST(Windows1252, BytesBecomeTheirUtf8Characters) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    Case const cases[] = {
        {"Abc", "Abc"},
        {"\xE9", "\xC3\xA9"},             // e acute
        {"\x80", "\xE2\x82\xAC"},         // euro sign
        {"\x85", "\xE2\x80\xA6"},         // ellipsis, which text sprites append
        {"\x9F", "\xC5\xB8"},             // Y diaeresis, the last of the 0x80 row
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"}, // Latin-1 from 0xA0 on
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined bytes
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Windows1252::toUtf8(c.bytes.data(), c.bytes.size()), c.utf8)
            << "bytes of length " << c.bytes.size();
}

TEST(Windows1252, EveryByteHasACodePointOutsideTheSurrogates) {
    for (int b = 0; b < 256; ++b) {
        char32_t cp = Windows1252::codePoint((unsigned char)b);
        EXPECT_TRUE(cp < 0xD800 || cp > 0xDFFF) << b;
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(cp, char32_t(b));
        }
    }
}
