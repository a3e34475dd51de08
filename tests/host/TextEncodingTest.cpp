/*
 * Checks TextEncoding's conversion between Windows-1252 bytes and UTF-8. Every byte from 1 to 255
 * must survive a round trip, and the bytes where Windows-1252 differs from Latin-1 must map to
 * their own characters. fromUtf8 must refuse malformed UTF-8 and characters with no Windows-1252
 * form, and leave its output empty when it does.
 */
#include "host/TextEncoding.h"

#include <gtest/gtest.h>

using host::TextEncoding;

TEST(TextEncoding, EveryWindows1252ByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    std::string back;
    // fromUtf8 answers whether the conversion succeeded and writes the bytes into `back`.
    ASSERT_TRUE(TextEncoding::fromUtf8(TextEncoding::toUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(TextEncoding, ConvertsTheCharactersThatDifferFromLatin1) {
    // é (0xE9) is the same as in Latin-1, while the euro sign and the curly quotes come from the
    // range where Windows-1252 differs.
    EXPECT_EQ(TextEncoding::toUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(TextEncoding::toUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(TextEncoding::toUtf8("\x93q\x94"), "\xE2\x80\x9Cq\xE2\x80\x9D");
    std::string out;
    ASSERT_TRUE(TextEncoding::fromUtf8("\xE2\x84\xA2", out)); // trade mark sign
    EXPECT_EQ(out, "\x99");
}

TEST(TextEncoding, RefusesWhatIsNotValidUtf8OrHasNoWindows1252Form) {
    struct Case {
        char const* name;
        std::string utf8;
    };
    Case const cases[] = {
        {"lone continuation byte", "a\x80"},
        {"truncated sequence at the end", "caf\xC3"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three-byte form", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid lead byte", "\xFF"},
        {"Greek alpha has no Windows-1252 form", "\xCE\xB1"},
        {"emoji has no Windows-1252 form", "\xF0\x9F\x98\x80"},
    };
    for (Case const& c : cases) {
        // The output is filled beforehand, so the test shows that a failed conversion clears it
        // rather than leaving it as it was.
        std::string out = "junk";
        EXPECT_FALSE(TextEncoding::fromUtf8(c.utf8, out)) << c.name;
        EXPECT_EQ(out, "") << c.name;
    }
}
