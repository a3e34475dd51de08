/*
 * Feeds byte strings through a StreamTokenizer set up with the data file's comment, quote and
 * number settings, and compares every token, the final TT_EOF included, with an expected list. The
 * helpers build expected Token values, run a tokenizer over an in-memory stream and record type,
 * value, text and line after each nextToken call. check runs a table of such cases with one
 * line-end setting. A few tests drive the tokenizer by hand to read its per-token marks, its
 * character classes and its text form.
 */
#include "core/StreamTokenizer.h"
#include "core/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using io::StreamTokenizer;

namespace {

// One token as recorded after nextToken, or as a case expects it.
struct Token {
    int type;
    double number = 0;
    std::string text = {};
    int line = 0; // 0: not checked

    bool operator==(Token const& o) const {
        // A line of 0 on either side skips the line check, so cases name a line only where lines
        // are the point. The number is compared only for TT_NUMBER and the text only for TT_WORD,
        // so eol and end match whatever values the tokenizer left behind.
        return type == o.type && (type != StreamTokenizer::TT_NUMBER || number == o.number) &&
               (type != StreamTokenizer::TT_WORD || text == o.text) &&
               (line == 0 || o.line == 0 || line == o.line);
    }
};

// Lets gtest print a token in a failure message; the line is always shown, a value only for the
// type whose comparison uses it.
std::ostream& operator<<(std::ostream& out, Token const& t) {
    out << "{" << t.type;
    if (t.type == StreamTokenizer::TT_NUMBER)
        out << " " << t.number;
    if (t.type == StreamTokenizer::TT_WORD)
        out << " \"" << t.text << "\"";
    return out << " line " << t.line << "}";
}

// Expected-token makers; leaving the line at 0 means it is not checked.
Token num(double v, int line = 0) {
    return Token{StreamTokenizer::TT_NUMBER, v, "", line};
}
Token word(std::string text, int line = 0) {
    return Token{StreamTokenizer::TT_WORD, 0, std::move(text), line};
}
Token const eol{StreamTokenizer::TT_EOL};
Token const end{StreamTokenizer::TT_EOF};

// The game data file's settings.
void dataFileSettings(StreamTokenizer& t) {
    t.commentChar(';');
    t.quoteChar('"');
    t.parseNumbers();
}

// Every token up to and including the end, with the line number after each.
std::vector<Token> tokenize(std::string const& bytes, bool eolSignificant = false) {
    io::ByteArrayInputStream s(reinterpret_cast<unsigned char const*>(bytes.data()),
                               int(bytes.size()));
    StreamTokenizer t(&s);
    dataFileSettings(t);
    t.eolIsSignificant(eolSignificant);
    std::vector<Token> tokens;
    // The guard caps the run at 1000 tokens, so a tokenizer that never reports TT_EOF fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        int type = t.nextToken();
        // numberValue, stringValue and lineNumber are read after every token whatever its type;
        // the Token comparison ignores the ones that type doesn't use.
        tokens.push_back(Token{
            type, t.numberValue,
            std::string(static_cast<char const*>(t.stringValue), size_t(t.stringValue.length())),
            t.lineNumber});
        if (type == StreamTokenizer::TT_EOF)
            break;
    }
    return tokens;
}

std::string const bom = "\xEF\xBB\xBF";

struct Case {
    char const* what;
    std::string bytes;
    std::vector<Token> expected;
};

// EXPECT_EQ rather than ASSERT_EQ, so every case runs and each failure is labelled with its what
// text.
void check(std::vector<Case> const& cases, bool eolSignificant = false) {
    for (auto const& c : cases)
        EXPECT_EQ(tokenize(c.bytes, eolSignificant), c.expected) << c.what;
}

} // namespace

TEST(StreamTokenizer, NumbersFollowTheirOwnRules) {
    // Digits accumulate whatever points come between them, and the last point sets the scale:
    // 1.2.3 reads as 123 with one digit after the point, giving 12.3. A minus anywhere in the run
    // negates, so 1-2 gives -12. After 0x the digits are hexadecimal, yet the point still scales
    // by ten, so 0x1f8 is 504 and one digit after the point gives 50.4.
    check({
        {"negative", "-7", {num(-7), end}},
        {"lone minus", "-", {num(0), end}},
        {"lone point", ".", {num(0), end}},
        {"a later point moves it", "1.2.3", {num(12.3), end}},
        {"a minus anywhere negates", "1-2", {num(-12), end}},
        {"hexadecimal", "0x1F", {num(31), end}},
        {"hexadecimal with a point", "0x1f.8", {num(50.4), end}},
        {"x after a value ends the number", "5x", {num(5), word("x"), end}},
        {"letters end a decimal number", "12ab", {num(12), word("ab"), end}},
        {"g ends a hexadecimal number", "0xg", {num(0), word("g"), end}},
        {"numbers between blanks", " 3.5\t42 ", {num(3.5), num(42), end}},
    });
}

TEST(StreamTokenizer, WordsQuotesAndLineNumbers) {
    check({
        {"the data file sample",
         "12\r\n\"ab c\" ;note\r3.5",
         {num(12, 1), word("ab c", 2), num(3.5, 3), end}},
        {"digits continue a word", "a1.5", {word("a1.5"), end}},
        {"high bytes are word characters", "\xE9t\xE9", {word("\xE9t\xE9"), end}},
        {"unterminated quote ends at the end", "\"abc", {word("abc"), end}},
        {"line ends inside quotes are text, not lines",
         "\"a\rb\" 1",
         {word("a\rb", 1), num(1, 1), end}},
        {"a quote is closed by the next quote byte", "\"\"x", {word(""), word("x"), end}},
        {"LF is white space and no line", "a\nb", {word("a", 1), word("b", 1), end}},
        {"comment lines", ";a\r;b\r5", {num(5, 3), end}},
    });
}

// A quoted text cut short by the end of the input reads as a word like any other; only the
// mark tells it from a whole one.
TEST(StreamTokenizer, AQuoteThatTheInputEndsIsMarkedLeftOpen) {
    struct Case {
        char const* what;
        std::string bytes;
        std::vector<bool> open; // after each token, the end's included
    } const cases[] = {
        {"closed", "\"abc\"", {false, false}},
        {"cut inside", "\"ab", {true, false}},
        {"cut right after the opening quote", "1 \"", {false, true, false}},
        {"a word at the end", "abc", {false, false}},
        {"an open quote after a closed one", "\"a\" \"b", {false, true, false}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        io::ByteArrayInputStream s(reinterpret_cast<unsigned char const*>(c.bytes.data()),
                                   int(c.bytes.size()));
        StreamTokenizer t(&s);
        dataFileSettings(t);
        std::vector<bool> open;
        // One nextToken per expected mark, so the last call is the one returning TT_EOF; every
        // case expects the mark to be false there.
        for (size_t i = 0; i < c.open.size(); ++i) {
            t.nextToken();
            open.push_back(t.quoteLeftOpen());
        }
        // Confirms that the case lists exactly enough marks to reach the end.
        EXPECT_EQ(t.tokenType, StreamTokenizer::TT_EOF);
        EXPECT_EQ(open, c.open);
    }
}

TEST(StreamTokenizer, ByteOrderMarkIsDroppedFromTheFirstWordOnly) {
    // The three BOM bytes are word bytes like any high byte, so with digits after them the run is
    // a word, not a number. They are stripped only from the first word token, quoted or not, and a
    // BOM standing alone leaves an empty word.
    check({
        {"before a word", bom + "abc", {word("abc"), end}},
        {"before digits: a word", bom + "123", {word("123"), end}},
        {"alone: an empty word", bom + " x", {word(""), word("x"), end}},
        {"later words keep it", "abc " + bom + "d", {word("abc"), word(bom + "d"), end}},
        {"the first word token counts, quoted too",
         "\"q\" " + bom + "d",
         {word("q"), word(bom + "d"), end}},
    });
    std::string bytes = bom + "abc";
    // The length 6 counts the three BOM bytes and abc. bomSeen turns true only once the first
    // token has been read.
    io::ByteArrayInputStream s(reinterpret_cast<unsigned char const*>(bytes.data()), 6);
    StreamTokenizer t(&s);
    EXPECT_FALSE(t.bomSeen());
    t.nextToken();
    EXPECT_TRUE(t.bomSeen());
}

TEST(StreamTokenizer, SignificantLineEndsAreCrOnly) {
    // With line ends significant, each CR yields a TT_EOL whose line is already the new one, 2 and
    // then 3, while the LF between b and c stays white space.
    check({{"CR is a token, LF is not",
            "a\rb\nc\r",
            {word("a", 1), Token{StreamTokenizer::TT_EOL, 0, "", 2}, word("b", 2), word("c", 2),
             Token{StreamTokenizer::TT_EOL, 0, "", 3}, end}},
           {"a comment keeps its CR", "1;x\r2", {num(1), eol, num(2), end}}},
          true);
}

// Regressions: a comment at the very end, and files with LF line ends.
TEST(StreamTokenizer, CommentsEndAtTheEndOfInputAndAtLineFeeds) {
    check({
        {"comment then the end", "12 ;note", {num(12), end}},
        {"comment alone", ";", {end}},
        {"comment at the start, then the end", ";x\r", {end}},
        {"LF ends a comment but counts no line",
         "; header\n12\n\"x\" ; more\n7\n",
         {num(12, 1), word("x", 1), num(7, 1), end}},
        {"CR LF still counts one line", ";a\r\n5", {num(5, 2), end}},
    });
    // Run with line ends significant: the LF that ends the comment still yields no TT_EOL.
    check({{"LF after a comment is no token either", ";a\nb", {word("b"), end}}}, true);
}

TEST(StreamTokenizer, EndOfInputRepeatsAndNullStreamIsEmpty) {
    // A null data pointer with length 0 reads as empty input, and TT_EOF comes again on a second
    // call.
    io::ByteArrayInputStream s(nullptr, 0);
    StreamTokenizer t(&s);
    EXPECT_EQ(t.nextToken(), StreamTokenizer::TT_EOF);
    EXPECT_EQ(t.nextToken(), StreamTokenizer::TT_EOF);
    // A tokenizer built with no stream at all also reports the end at once.
    StreamTokenizer none(nullptr);
    EXPECT_EQ(none.nextToken(), StreamTokenizer::TT_EOF);
}

TEST(StreamTokenizer, ClassesAndTextForm) {
    io::ByteArrayInputStream s(reinterpret_cast<unsigned char const*>("3.5 w\r"), 6);
    StreamTokenizer t(&s);
    // Before any settings: a letter and high bytes are word bytes, 0, blank and LF are white
    // space, and only CR is a line end. Codes outside 0..255, such as 256 and -1, also answer
    // kWord.
    EXPECT_EQ(t.characterType('a'), StreamTokenizer::kWord);
    EXPECT_EQ(t.characterType(0), StreamTokenizer::kWhiteSpace);
    EXPECT_EQ(t.characterType(' '), StreamTokenizer::kWhiteSpace);
    EXPECT_EQ(t.characterType('\n'), StreamTokenizer::kWhiteSpace);
    EXPECT_EQ(t.characterType('\r'), StreamTokenizer::kEndOfLine);
    EXPECT_EQ(t.characterType(200), StreamTokenizer::kWord);
    EXPECT_EQ(t.characterType(256), StreamTokenizer::kWord);
    EXPECT_EQ(t.characterType(-1), StreamTokenizer::kWord);
    dataFileSettings(t);
    t.whiteSpaceChars('w', 'w');
    t.whiteSpaceChars(300, 400); // outside the table: nothing
    EXPECT_EQ(t.characterType('5'), StreamTokenizer::kNumeric);
    EXPECT_EQ(t.characterType(';'), StreamTokenizer::kComment);
    EXPECT_EQ(t.characterType('"'), StreamTokenizer::kQuote);
    t.eolIsSignificant(1);

    t.nextToken();
    // After a number, toString gives that number's String text. Once w is white space, the CR is
    // the next token and reads as EOL.
    EXPECT_STREQ(t.toString(), lang::String(3.5));
    t.nextToken(); // "w" is white space now
    EXPECT_STREQ(t.toString(), "EOL");
    t.nextToken();
    EXPECT_STREQ(t.toString(), "EOF");
    EXPECT_STREQ(t.classname(), "StreamTokenizer");
}
