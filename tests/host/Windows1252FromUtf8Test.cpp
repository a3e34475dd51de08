/*
 * Checks the UTF-8 to Windows-1252 direction of host::Windows1252. It runs a round trip through
 * toUtf8 over bytes 1 to 255, a table of characters whose Windows-1252 byte is not their Latin-1
 * one, and a table of inputs that fromUtf8 must refuse.
 */
#include "host/Windows1252.h"

#include <gtest/gtest.h>

using host::Windows1252;

namespace {

std::string toUtf8(std::string const& bytes) {
    return Windows1252::toUtf8(bytes.data(), bytes.size());
}

} // namespace

TEST(Windows1252FromUtf8, EveryWindows1252ByteSurvivesTheRoundTrip) {
    std::string all;
    // Byte 0 is not part of the round trip, since the loop starts at 1.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    std::string back;
    // ASSERT stops the test on a refused conversion, so the comparison below never runs on a
    // half-filled string.
    ASSERT_TRUE(Windows1252::fromUtf8(toUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(Windows1252FromUtf8, ConvertsTheCharactersThatDifferFromLatin1) {
    struct Case {
        char const* utf8;
        char const* bytes;
    };
    Case const cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC", "\x80"}, // euro sign
        {"\xE2\x84\xA2", "\x99"}, // trade mark sign
        {"\xC5\xB8", "\x9F"},     // Y with diaeresis
        {"\xC2\x81", "\x81"},     // a control that Windows-1252 leaves undefined
        {"", ""},
    };
    for (Case const& c : cases) {
        std::string out;
        ASSERT_TRUE(Windows1252::fromUtf8(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(Windows1252FromUtf8, RefusesWhatIsNotValidUtf8OrHasNoWindows1252Form) {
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
        // The output is seeded with junk so that the empty check below shows a refusal clears the
        // output rather than leaving it untouched.
        std::string out = "junk";
        EXPECT_FALSE(Windows1252::fromUtf8(c.utf8, out)) << c.name;
        EXPECT_EQ(out, "") << c.name;
    }
}
