/*
 * Checks lang::String: how owned buffers are sized and reused, number texts, the hash, comparison
 * and search, parts and trimming, in-place changes, borrowed text and the high-score character
 * test. Most tests are tables of inputs and expected results. text() reads a String by its length
 * rather than up to a zero byte, so embedded zeros show up in the comparisons. Many cases pin down
 * the edges: out-of-range positions, null C texts and strings without a buffer give empty or
 * unchanged results.
 */
#include "core/String.h"
#include "core/Integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using lang::String;

namespace {

// Copies exactly length() bytes, so a zero byte inside a String stays in the result.
std::string text(String const& s) {
    return std::string(static_cast<char const*>(s), size_t(s.length()));
}

} // namespace

// Capacity is the smallest multiple of 16 strictly above the length, which leaves room for the
// terminating zero: 15 takes 16, 16 needs 17 bytes and takes 32, and 65536 takes 65552.
// Construction, copying and assignment into a fresh String all follow this rule.
TEST(StringCapacity, OwnedBuffersTakeTheSmallestMultipleOf16AboveTheLength) {
    std::pair<int, int> cases[] = {{0, 16},  {1, 16},  {15, 16}, {16, 32},
                                   {17, 32}, {31, 32}, {32, 48}, {65536, 65552}};
    for (auto [length, capacity] : cases) {
        std::string bytes(size_t(length), 'x');
        String made(bytes.c_str());
        EXPECT_EQ(made.capacity(), capacity) << "constructed, length " << length;
        EXPECT_EQ(made.length(), length);
        String copy(made);
        EXPECT_EQ(copy.capacity(), capacity) << "copied, length " << length;
        String assigned;
        assigned = bytes.c_str();
        EXPECT_EQ(assigned.capacity(), capacity) << "assigned, length " << length;
    }
}

// A minimum raises the capacity to itself rounded up to 16, but never below the length rule. abc
// with a minimum of 17 takes 32, with 40 takes 48, and a negative minimum leaves 16. The 20-byte
// text with minimum 20 takes 32 from the length rule alone.
TEST(StringCapacity, AMinimumAboveTheRuleIsRoundedUpTo16) {
    struct Case {
        char const* text;
        int minimum;
        int capacity;
    };
    Case cases[] = {{"abc", 0, 16},  {"abc", 16, 16}, {"abc", 17, 32},
                    {"abc", 40, 48}, {"", -5, 16},    {"0123456789abcdef0123", 20, 32}};
    for (Case const& c : cases) {
        String s(c.text);
        String byRef(s, c.minimum);
        String byPtr(&s, c.minimum);
        EXPECT_EQ(byRef.capacity(), c.capacity) << c.text << " min " << c.minimum;
        EXPECT_EQ(byPtr.capacity(), c.capacity) << c.text << " min " << c.minimum;
        EXPECT_EQ(text(byRef), c.text);
        EXPECT_EQ(text(byPtr), c.text);
    }
    // The one-byte constructor with a minimum follows the same rounding while holding just q.
    std::pair<int, int> characterCases[] = {{0, 16}, {16, 16}, {17, 32}, {33, 48}};
    for (auto [minimum, capacity] : characterCases) {
        String c('q', minimum);
        EXPECT_EQ(c.capacity(), capacity) << minimum;
        EXPECT_EQ(text(c), "q");
    }
}

TEST(StringCapacity, AppendingByteByByteReallocatesEvery16Bytes) {
    // The first append gives a default String its 16-byte buffer. After that, a new buffer comes
    // only when the length reaches 15 and then 31, because each buffer keeps one byte for the
    // terminating zero.
    String s;
    std::vector<std::pair<int, int>> changes; // length before the append, new capacity
    for (int i = 0; i < 40; ++i) {
        int before = s.capacity();
        s.append(char('a' + i % 26));
        if (s.capacity() != before)
            changes.push_back({i, s.capacity()});
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 16}, {15, 32}, {31, 48}}));
    EXPECT_EQ(text(s), "abcdefghijklmnopqrstuvwxyzabcdefghijklmn");
}

TEST(StringCapacity, AssignmentReusesABufferThatIsLargeEnough) {
    // 33 bytes take a 48-byte buffer. Assigning shorter text, or null, keeps that buffer at the
    // same address; null leaves an empty text.
    String s("a text of more than sixteen bytes");
    EXPECT_EQ(s.capacity(), 48);
    char const* buffer = s;
    s = "short";
    EXPECT_EQ(s.capacity(), 48);
    EXPECT_EQ(static_cast<char const*>(s), buffer);
    s = static_cast<char const*>(nullptr);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.capacity(), 48);
    EXPECT_STREQ(s, "");
    String grown("abc");
    // 3 + 12 is 15, the most a 16-byte buffer holds beside its zero byte.
    grown.append("0123456789ab"); // length 15: still fits
    EXPECT_EQ(grown.capacity(), 16);
    grown.append("c"); // length 16 needs a 17th byte
    EXPECT_EQ(grown.capacity(), 32);
}

TEST(StringNumbers, DecimalTextsIncludingTheExtremes) {
    // INT_MIN is included because negating it overflows int; its expected text has all ten digits
    // and the sign.
    std::pair<int, char const*> cases[] = {{0, "0"},
                                           {7, "7"},
                                           {-42, "-42"},
                                           {1000, "1000"},
                                           {INT_MAX, "2147483647"},
                                           {INT_MIN, "-2147483648"}};
    for (auto [n, expected] : cases) {
        // The constructor, assignment, += and + must each produce the same decimal text.
        EXPECT_EQ(text(String(n)), expected);
        String assigned("old");
        assigned = n;
        EXPECT_EQ(text(assigned), expected);
        String appended("x");
        appended += n;
        EXPECT_EQ(text(appended), std::string("x") + expected);
        EXPECT_EQ(text(String("y") + n), std::string("y") + expected);
    }
}

TEST(StringHash, BytesAreSignExtendedAndShiftedBy0To24) {
    // Byte i is sign-extended and shifted left by 8 times (i modulo 4), and the values combine as
    // a bitwise OR does. In abcde, e (0x65) lands at shift 0 over a (0x61), giving 0x65. 0x80
    // extends to 0xFFFFFF80, whose high ones cover later bytes, so 0xFF followed by a stays
    // 0xFFFFFFFF.
    std::pair<char const*, unsigned> cases[] = {
        {"", 0},
        {"ab", 0x6261},
        {"\x80", 0xFFFFFF80},
        {"abcd", 0x64636261},
        {"abcde", 0x64636265}, // the fifth byte is shifted by 0 again
        {"a\x80", 0xFFFF8061},
        {"\xff"
         "a",
         0xFFFFFFFF},
    };
    for (auto [bytes, hash] : cases)
        EXPECT_EQ(unsigned(String(bytes).hashValue()), hash) << bytes;
    // A String with no text hashes to 0, like the empty one.
    EXPECT_EQ(String().hashValue(), 0);
}

TEST(StringCompare, CompareToFoldsAsciiLettersAndPutsHighBytesFirst) {
    struct Case {
        char const* a;
        char const* b;
        int expected;
    };
    // ASCII letters are folded to lower case, then bytes compare as signed values. High bytes are
    // negative, so they sort before everything, even before the end of an empty text: empty
    // against 0x80 gives 1. A proper prefix sorts first. High letters are not folded, so 0xC9
    // stays below 0xE9. Each expected result here is -1, 0 or 1.
    Case cases[] = {
        {"apple", "APPLE", 0}, {"a", "b", -1},      {"b", "a", 1},     {"\xE9", "a", -1},
        {"a", "\xE9", 1},      {"", "", 0},         {"ab", "abc", -1}, {"abc", "ab", 1},
        {"Zebra", "apple", 1}, {"[", "A", -1}, // A compares as a (97), above [ (91)
        {"\xC9", "\xE9", -1},  {"\xE9", "\xE9", 0}, {"", "\x80", 1},   {"A1", "a2", -1},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(String(c.a).compareTo(String(c.b)), c.expected) << c.a << " vs " << c.b;
        // strcmpi gives the same order on C texts, and equalsIgnoreCase is true exactly when the
        // comparison gives 0.
        EXPECT_EQ(strcmpi(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(String(c.a).equalsIgnoreCase(c.b), c.expected == 0) << c.a << " vs " << c.b;
    }
    // A null C text compares as an empty one.
    EXPECT_EQ(strcmpi(nullptr, ""), 0);
    EXPECT_EQ(strcmpi(nullptr, "a"), -1);
    EXPECT_EQ(String().compareTo(String("")), 0);
}

TEST(StringCompare, EqualsIsByteEqualityAndOnlyWithStrings) {
    String abc("abc");
    // equals compares bytes without folding. Against an Object it is true only for another String
    // with the same bytes, so Integer 5 differs from the text 5. A String without text equals the
    // empty text and null.
    EXPECT_TRUE(abc.equals("abc"));
    EXPECT_FALSE(abc.equals("ABC"));
    EXPECT_FALSE(abc.equals("ab"));
    EXPECT_TRUE(abc.equals(String("abc")));
    String other("abc");
    lang::Object& asObject = other;
    EXPECT_TRUE(abc.equals(asObject));
    lang::Integer number(5);
    EXPECT_FALSE(String("5").equals(static_cast<lang::Object&>(number)));
    EXPECT_TRUE(String().equals(""));
    EXPECT_TRUE(String().equals(static_cast<char const*>(nullptr)));
    EXPECT_TRUE(String().equals(String("")));
}

TEST(StringSearch, IndexOfAByte) {
    struct Case {
        char const* text;
        char c;
        int from;
        int expected;
    };
    // A start past the last match, or past the end, gives -1.
    Case cases[] = {
        {"hello", 'l', 0, 2},  {"hello", 'l', 3, 3}, {"hello", 'l', 4, -1},
        {"hello", 'h', -3, 0}, // a negative start counts as 0
        {"hello", 'x', 0, -1}, {"abc", 'a', 10, -1}, {"", 'a', 0, -1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(String(c.text).indexOf(c.c, c.from), c.expected)
            << c.text << " " << c.c << " from " << c.from;
    EXPECT_EQ(String().indexOf('a', 0), -1);
}

TEST(StringSearch, IndexOfAPattern) {
    struct Case {
        char const* text;
        char const* pattern;
        int from;
        int expected;
    };
    // An empty or null pattern gives 0 whatever the start, even one past the end. Matches may
    // overlap, so aa is found in aaa from 1. A String without text finds nothing.
    Case cases[] = {
        {"hello", "", 5, 0},        {"hello", "", 99, 0},   {"hello", "ll", 0, 2},
        {"hello", "ll", 3, -1},     {"hello", "lo", 3, 3},  {"hello", "hello", 0, 0},
        {"hello", "hello!", 0, -1}, {"hello", "he", -2, 0}, {"aaa", "aa", 1, 1},
        {"aaa", "aa", 2, -1},       {"", "a", 0, -1},       {"hello", nullptr, 3, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(String(c.text).indexOf(c.pattern, c.from), c.expected)
            << c.text << " / " << (c.pattern ? c.pattern : "null") << " from " << c.from;
    EXPECT_EQ(String().indexOf("a", 0), -1);
}

TEST(StringSearch, LastIndexOfAByte) {
    std::tuple<char const*, char, int> cases[] = {
        {"hello", 'l', 3}, {"hello", 'h', 0}, {"hello", 'o', 4}, {"hello", 'z', -1}, {"", 'a', -1}};
    for (auto [s, c, expected] : cases)
        EXPECT_EQ(String(s).lastIndexOf(c), expected) << s << " " << c;
    EXPECT_EQ(String().lastIndexOf('a'), -1);
}

TEST(StringSearch, StartsWithAndEndsWith) {
    struct Case {
        char const* text; // null: a string without buffer
        char const* p;
        bool starts;
        bool ends;
    };
    // An empty or null prefix or suffix matches any string, including one without a buffer; a
    // longer or shifted pattern never matches.
    Case cases[] = {
        {"hello", "he", true, false},      {"hello", "lo", false, true},
        {"hello", "", true, true},         {"hello", nullptr, true, true},
        {"hello", "hello", true, true},    {"hello", "hello!", false, false},
        {"hello", "xhello", false, false}, {"hello", "el", false, false},
        {nullptr, "", true, true},         {nullptr, nullptr, true, true},
        {nullptr, "a", false, false},
    };
    for (Case const& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.startsWith(c.p), c.starts) << (c.text ? c.text : "none") << " / " << c.p;
        EXPECT_EQ(s.endsWith(c.p), c.ends) << (c.text ? c.text : "none") << " / " << c.p;
    }
}

TEST(StringParts, RangesGiveOnlyWhatExists) {
    struct Case {
        int from;
        int to;
        char const* expected;
    };
    // Ranges are held to the text: a negative start counts as 0, an end past the length as the
    // length, and a start after the end gives an empty part. INT_MIN..INT_MAX gives the whole
    // text. The C-text, String and substring forms must all agree.
    Case cases[] = {{1, 3, "el"},  {0, 5, "hello"}, {3, 1, ""},
                    {-2, 2, "he"}, {2, 100, "llo"}, {10, 20, ""},
                    {0, 0, ""},    {5, 5, ""},      {INT_MIN, INT_MAX, "hello"}};
    String hello("hello");
    for (Case const& c : cases) {
        EXPECT_EQ(text(String("hello", c.from, c.to)), c.expected) << c.from << ".." << c.to;
        EXPECT_EQ(text(String(hello, c.from, c.to)), c.expected) << c.from << ".." << c.to;
        EXPECT_EQ(text(hello.substring(c.from, c.to)), c.expected) << c.from << ".." << c.to;
    }
    // A null C text with a range makes an empty String that still reads as an empty C text.
    String none(static_cast<char const*>(nullptr), 0, 3);
    EXPECT_EQ(none.length(), 0);
    EXPECT_STREQ(none, "");

    // The one-argument substring holds its start to the text the same way.
    std::pair<int, char const*> tails[] = {{0, "hello"}, {2, "llo"},    {5, ""},
                                           {9, ""},      {-1, "hello"}, {INT_MIN, "hello"}};
    for (auto [begin, expected] : tails)
        EXPECT_EQ(text(hello.substring(begin)), expected) << begin;
    EXPECT_EQ(text(String().substring(0)), "");
}

TEST(StringParts, TrimDropsBytesBelow33AndHighBytesAtBothEnds) {
    // Bytes 0..32 and high bytes 128..255 are both trimmed, but only at the ends. ! is byte 33 and
    // stays, the blank inside a b stays, and 0xE9 on both sides of t is cut, leaving t.
    std::pair<char const*, char const*> cases[] = {
        {"  hi  ", "hi"}, {"\t\nhi\r", "hi"}, {"hi", "hi"},         {"   ", ""},        {"", ""},
        {" a b ", "a b"}, {"!", "!"},         {"\x80hi\xff", "hi"}, {"\xe9t\xe9", "t"},
    };
    for (auto [s, expected] : cases)
        EXPECT_EQ(text(String(s).trim()), expected) << s;
    EXPECT_EQ(text(String().trim()), "");
}

// A zero byte appended inside a string is text like any other: the parts of the string follow
// its length, as copies and assignments do; only a C text ends at its first zero byte.
TEST(StringParts, PartsFollowTheLengthPastAZeroByte) {
    String withZero("a");
    withZero.append('\0');
    withZero.append('b');
    ASSERT_EQ(withZero.length(), 3);
    std::string const all("a\0b", 3);
    // trim cuts the zero byte at the end of the two-byte part, since 0 is below 33, but not the
    // one inside the three-byte text.
    struct Case {
        char const* what;
        String part;
        std::string expected;
    } const cases[] = {
        {"substring(0)", withZero.substring(0), all},
        {"substring(1)", withZero.substring(1), std::string("\0b", 2)},
        {"substring(0, 3)", withZero.substring(0, 3), all},
        {"substring(1, 99)", withZero.substring(1, 99), std::string("\0b", 2)},
        {"range of the string", String(withZero, 0, 3), all},
        {"copy", String(withZero), all},
        {"trim", withZero.trim(), all},
        {"trim of blanks around it", (String(" ") + withZero + " ").trim(), all},
        {"trim of a zero byte at the end", withZero.substring(0, 2).trim(), "a"},
        {"range of the C text", String(static_cast<char const*>(withZero), 0, 3), "a"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(text(c.part), c.expected) << c.what;
        EXPECT_EQ(static_cast<char const*>(c.part)[c.part.length()], 0)
            << c.what << ": the text stays NUL-ended";
    }
}

TEST(StringParts, CharAtAnswers0OutsideTheText) {
    String abc("abc");
    // Any position outside 0..length-1, INT_MIN included, gives byte 0, and so does a String
    // without text.
    std::pair<int, char> cases[] = {{0, 'a'}, {2, 'c'}, {3, 0}, {-1, 0}, {100, 0}, {INT_MIN, 0}};
    for (auto [i, expected] : cases)
        EXPECT_EQ(abc.charAt(i), expected) << i;
    EXPECT_EQ(String().charAt(0), 0);
}

TEST(StringChanges, TruncateAndSetCharAtIgnorePositionsOutsideTheText) {
    // truncate only shortens: a length at or above the current one, or a negative one, leaves the
    // text as it is.
    std::pair<int, char const*> truncations[] = {
        {2, "he"}, {0, ""}, {5, "hello"}, {10, "hello"}, {-1, "hello"}};
    for (auto [n, expected] : truncations) {
        String s("hello");
        s.truncate(n);
        EXPECT_EQ(text(s), expected) << n;
    }
    // setCharAt stores only at 0..length-1; 5, -1 and INT_MAX change nothing.
    std::pair<int, char const*> stores[] = {
        {0, "jello"}, {4, "hellj"}, {5, "hello"}, {-1, "hello"}, {INT_MAX, "hello"}};
    for (auto [i, expected] : stores) {
        String s("hello");
        s.setCharAt(i, 'j');
        EXPECT_EQ(text(s), expected) << i;
    }
}

TEST(StringChanges, ConcatenationAndAppendForms) {
    String ab("ab");
    EXPECT_EQ(text(ab + String("cd")), "abcd");
    EXPECT_EQ(text(ab + "cd"), "abcd");
    // A null C text appends nothing; a number appends its decimal text and a char appends one
    // byte.
    EXPECT_EQ(text(ab + static_cast<char const*>(nullptr)), "ab");
    EXPECT_EQ(text(ab + 7), "ab7");
    EXPECT_EQ(text(ab + 'c'), "abc");
    String s;
    s += "x";
    s += String("y");
    s += 'z';
    s += -1;
    s.append(static_cast<char const*>(nullptr));
    s.append(String());
    EXPECT_EQ(text(s), "xyz-1");
    s = 'q';
    EXPECT_EQ(text(s), "q");
    // toString gives a separate copy, so appending to it leaves s as it was.
    String copy = s.toString();
    copy.append('!');
    EXPECT_EQ(text(s), "q");
}

TEST(StringChanges, AStringMayBeAssignedAndAppendedFromItself) {
    struct Case {
        char const* what;
        std::function<void(String&)> change;
        char const* expected;
    };
    // Each change reads from the string it writes, whether whole, its own text or a tail inside
    // its own buffer. The results longer than 15 bytes outgrow the buffer, so these cases check
    // that the source still reads correctly while the buffer is replaced.
    Case cases[] = {
        {"s = s", [](String& s) { s = std::as_const(s); }, "hello world!"},
        {"s = its own text", [](String& s) { s = static_cast<char const*>(s); }, "hello world!"},
        {"s = its own tail", [](String& s) { s = static_cast<char const*>(s) + 6; }, "world!"},
        {"s.append(s)", [](String& s) { s.append(s); }, "hello world!hello world!"},
        {"s += s", [](String& s) { s += s; }, "hello world!hello world!"},
        {"s = s + s", [](String& s) { s = s + s; }, "hello world!hello world!"},
        {"s.append(its own tail)", [](String& s) { s.append(static_cast<char const*>(s) + 6); },
         "hello world!world!"},
    };
    for (Case const& c : cases) {
        String s("hello world!"); // capacity 16: the longer results reallocate
        c.change(s);
        EXPECT_EQ(text(s), c.expected) << c.what;
    }
}

TEST(StringBorrowed, BorrowedTextIsNeverWritten) {
    struct Case {
        char const* what;
        std::function<void(String&)> change;
        char const* expected;
    };
    Case cases[] = {
        {"setCharAt", [](String& s) { s.setCharAt(0, 'j'); }, "jello"},
        {"truncate", [](String& s) { s.truncate(2); }, "he"},
        {"append byte", [](String& s) { s.append('!'); }, "hello!"},
        {"append text", [](String& s) { s.append(" you"); }, "hello you"},
        {"append itself", [](String& s) { s.append(s); }, "hellohello"},
        {"+= number", [](String& s) { s += 5; }, "hello5"},
        {"assign text", [](String& s) { s = "hi"; }, "hi"},
        {"assign null", [](String& s) { s = static_cast<char const*>(nullptr); }, ""},
        {"assign number", [](String& s) { s = 12; }, "12"},
        {"resize", [](String& s) { s.resize(40); }, "hello"},
    };
    for (Case const& c : cases) {
        // String(buffer, 1) borrows the caller's array, with the same address and capacity 0. Each
        // change must show its result only in s and leave the array untouched; resize to 40 keeps
        // the text.
        char buffer[] = "hello";
        {
            String s(buffer, static_cast<unsigned char>(1));
            EXPECT_EQ(static_cast<char const*>(s), buffer);
            EXPECT_EQ(s.capacity(), 0);
            c.change(s);
            EXPECT_EQ(text(s), c.expected) << c.what;
        }
        // Checked once s has gone out of scope, so nothing done to s wrote into the array.
        EXPECT_STREQ(buffer, "hello") << c.what;
    }
    char buffer[] = "hello";
    String borrowed(buffer, static_cast<unsigned char>(1));
    // Copying a borrowed String gives the copy its own 16-byte buffer rather than the array.
    String copy(borrowed);
    EXPECT_NE(static_cast<char const*>(copy), buffer);
    EXPECT_EQ(copy.capacity(), 16);
}

TEST(StringHighScore, OnlyLettersDigitsBlankDashDotAndAccentedLetters) {
    // Accepted: a-z, A-Z, 0-9, blank, dash, dot and 192..255. Every other code listed is refused,
    // including 191 just below that range, 256 just above it, and @, [ and { beside the letter
    // ranges. The second argument is 0 in every case.
    std::pair<int, bool> cases[] = {{'a', true},  {'z', true},  {'A', true},  {'Z', true},
                                    {'0', true},  {'9', true},  {' ', true},  {'-', true},
                                    {'.', true},  {192, true},  {255, true},  {191, false},
                                    {'_', false}, {'/', false}, {0, false},   {'\t', false},
                                    {256, false}, {'@', false}, {'[', false}, {'{', false}};
    for (auto [c, ok] : cases)
        EXPECT_EQ(String::okForHighScore(c, 0), ok) << c;
}
