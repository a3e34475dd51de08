/*
 * Tests the rich console sprite, which turns marked-up text into lines of packed cells and draws
 * them. Each cell packs the character in its low byte, red, green and blue as 4-bit values at bits
 * 26, 22 and 18, and bold and italic at bits 16 and 17. The helpers below read a line back up to
 * its first zero cell and turn cells into text, or into hex for failure messages. Wrapping
 * expectations are worked out with the console's own font metrics, so the tests follow the real
 * font instead of fixed pixel widths. Drawing tests compare the pixels of one console against
 * another built to show only part of the text.
 */
#include "sprite/RichTTYSprite.h"

#include "core/IntArray.h"
#include "core/Ref.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Color.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using lang::Ref;
using sprite::RichTTYSprite;
using window::Color;
using window::Image;

namespace {

// The default text colour: red 8, green 4, blue 2 in the cells.
Color const kText(0x80, 0x40, 0x20);

// Every console here gets kText as its text colour and no background. fontSize is the largest line
// height wanted, as the font tests show. A scroll of zero makes old lines drop off, while a
// nonzero scroll keeps a growing list.
Ref<RichTTYSprite> console(int w, int h, unsigned char scroll = 0, int fontSize = 14) {
    Color text(kText);
    return lang::adoptRef(new RichTTYSprite(w, h, fontSize, &text, nullptr, scroll));
}

using Cells = std::vector<int>;

// The cells of a line up to its first empty cell or its end.
Cells cellsOf(lang::IntArray* line) {
    Cells out;
    // The walk stops at a null line, at the array's end or at the first zero cell. A line filled
    // to its last cell has no zero, so there the length bound is what ends it.
    for (int i = 0; line && i < line->length() && (*line)[i] != 0; ++i)
        out.push_back((*line)[i]);
    return out;
}

std::string textOf(lang::IntArray* line) {
    std::string out;
    // Only the low byte is the character: the cell merge('A', 15, 1, 8, 1, 0) reads back as 'A'.
    for (int cell : cellsOf(line))
        out += char(cell & 0xFF);
    return out;
}

std::vector<std::string> textLines(RichTTYSprite& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.getLineCount(); ++i)
        out.push_back(textOf(s.lineAt(i)));
    // A console holds a fixed number of lines, and the unused ones are empty. Trailing empty lines
    // are dropped so comparisons depend on the text alone.
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// Cells of text in one colour (4-bit components) and style.
Cells cells(std::string const& text, int r = 8, int g = 4, int b = 2, bool bold = false,
            bool italic = false) {
    Cells out;
    for (char c : text)
        out.push_back(RichTTYSprite::merge(c, r, g, b, bold, italic));
    return out;
}

// Joins runs of cells so an expected line can switch colour or style part way.
Cells operator+(Cells a, Cells const& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string describe(Cells const& c) {
    std::ostringstream out;
    for (int cell : c)
        out << std::hex << cell << ' ';
    return out.str();
}

// ---- markup ----

struct MarkupCase {
    char const* name;
    char const* input;
    std::vector<Cells> lines; // the first lines, in order
};

class Markup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, WritesCellsOfCharacterColourAndStyle) {
    MarkupCase const& c = GetParam();
    auto s = console(400, 100);
    s->appendText(lang::String(c.input));
    for (size_t i = 0; i < c.lines.size(); ++i) {
        Cells const got = cellsOf(s->lineAt(int(i)));
        EXPECT_EQ(got, c.lines[i]) << "line " << i << ": " << describe(got);
    }
    // The line after those listed must be empty, which shows the input started no extra line.
    EXPECT_TRUE(cellsOf(s->lineAt(int(c.lines.size()))).empty());
}

// Markers begin with a backtick. l starts a line, and r returns to the line's start and
// overwrites, so ab`rc gives cb. b and i switch bold and italic on, and /b and /i switch them off.
// c takes three hex digits and C takes six, keeping the top digit of each byte, so 1a, 3B, 5c
// become 1, 3, 5. n resets colour and style. A doubled backtick is a literal one, an unknown
// letter is dropped, a slash before another letter acts as that letter, and cut-off or bad markers
// vanish with their digits. Bytes below 0x20 are dropped.
INSTANTIATE_TEST_SUITE_P(
    Markers, Markup,
    ::testing::Values(
        MarkupCase{"Plain", "abc", {cells("abc")}},
        MarkupCase{"LineFeed", "a`lb", {cells("a"), cells("b")}},
        MarkupCase{"CarriageReturn", "ab`rc", {cells("cb")}},
        MarkupCase{"BoldOnAndOff", "`bB`/bn", {cells("B", 8, 4, 2, true) + cells("n")}},
        MarkupCase{"ItalicOnAndOff", "`iI`/in", {cells("I", 8, 4, 2, false, true) + cells("n")}},
        MarkupCase{"BoldItalic", "`b`iX", {cells("X", 8, 4, 2, true, true)}},
        MarkupCase{"ShortColour", "`c0F0g`nd", {cells("g", 0, 15, 0) + cells("d")}},
        MarkupCase{"LongColour", "`C00FF00g", {cells("g", 0, 15, 0)}},
        MarkupCase{"LongColourTopBits", "`C1a3B5cx", {cells("x", 1, 3, 5)}},
        MarkupCase{
            "NormalResetsStyleToo", "`b`c00Fa`nb", {cells("a", 0, 0, 15, true) + cells("b")}},
        MarkupCase{"TwoBackTicks", "a``b", {cells("a`b")}},
        MarkupCase{"UnknownMarker", "`xa", {cells("a")}},
        MarkupCase{"SlashBeforeOtherLetters", "a`/lb", {cells("a"), cells("b")}},
        MarkupCase{"BackTickAtTheEnd", "ab`", {cells("ab")}},
        MarkupCase{"SlashAtTheEnd", "ab`/", {cells("ab")}},
        MarkupCase{"ShortColourCutOff", "ab`c0F", {cells("ab")}},
        MarkupCase{"LongColourCutOff", "ab`C00FF", {cells("ab")}},
        MarkupCase{"BadShortColour", "`cZ0Fa", {cells("a")}},
        MarkupCase{"BadLongColour", "`C00GG00a", {cells("a")}},
        MarkupCase{"ControlBytesDropped",
                   "a\x01\x09\x1F"
                   "b",
                   {cells("ab")}},
        MarkupCase{"HighBytesKept", "\x80\xE9\xFF", {cells("\x80\xE9\xFF")}}),
    [](auto const& p) { return std::string(p.param.name); });

// Colour set in one append lasts into the next. A marker cut off at the end of an append is
// dropped, not completed by the next append, so b comes out in the blue set by `c00F.
TEST(RichTTYSprite, ACutOffColourLeavesTheColourAsItWas) {
    auto s = console(400, 100);
    s->appendText(lang::String("`c00Fa"));
    s->appendText(lang::String("`C00FF"));
    s->appendText(lang::String("b"));
    EXPECT_EQ(cellsOf(s->lineAt(0)), cells("ab", 0, 0, 15));
}

// getColor widens each 4-bit component by shifting it left four places, so 15, 1 and 8 become 240,
// 16 and 128. Red 0x1F in the second merge comes out as 15, so it does not spill into green. The
// repeated getColor call must give the same colour, and getFont maps the style bits to font styles
// 0 to 3.
TEST(RichTTYSprite, MergeAndGetColorFollowTheCellLayout) {
    int const cell = RichTTYSprite::merge('A', 15, 1, 8, 1, 0);
    EXPECT_EQ(cell, 'A' | 15 << 26 | 1 << 22 | 8 << 18 | 1 << 16);
    EXPECT_EQ(RichTTYSprite::merge('z', 0x1F, 0, 0, 0, 1), 'z' | 15 << 26 | 1 << 17);
    auto s = console(400, 100);
    EXPECT_EQ(s->getColor(cell).getRGB(), Color(240, 16, 128).getRGB());
    EXPECT_EQ(s->getColor(cell).getRGB(), Color(240, 16, 128).getRGB()) << "from the cache";
    EXPECT_EQ(s->getColor(RichTTYSprite::merge('g', 0, 15, 0, 0, 0)).getRGB(),
              Color(0, 240, 0).getRGB());
    EXPECT_EQ(s->getFont(0)->getStyle(), 0);
    EXPECT_EQ(s->getFont(RichTTYSprite::kBold)->getStyle(), 1);
    EXPECT_EQ(s->getFont(RichTTYSprite::kItalic)->getStyle(), 2);
    EXPECT_EQ(s->getFont(RichTTYSprite::kBold | RichTTYSprite::kItalic)->getStyle(), 3);
}

// Both letter cases count as hex digits; every other character, byte 0xFF included, gives -1.
TEST(RichTTYSprite, Hex2IntReadsHexDigitsOnly) {
    struct {
        char c;
        int value;
    } const cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},
                       {'F', 15}, {'g', -1}, {'G', -1}, {' ', -1}, {'\xFF', -1}};
    for (auto const& c : cases)
        EXPECT_EQ(RichTTYSprite::hex2int(c.c), c.value) << c.c;
}

// ---- size and fonts ----

TEST(RichTTYSprite, TheFontIsTheLargestWhoseHeightFits) {
    // For each wanted height the chosen font must fit it and the next size up must not. The line
    // height is ascent plus descent.
    for (int wanted : {30, 18, 12}) {
        auto s = console(300, 100, 0, wanted);
        Ref<window::FontMetrics> m = lang::adoptRef(s->getFont(0)->getFontMetrics());
        EXPECT_LE(m->getHeight(), wanted);
        int const size = s->getFont(0)->getSize();
        // This check holds only if the console builds its font as Verdana with these other
        // arguments; the two fonts differ only in size.
        window::Font larger("Verdana", 0, size + 1, 1, 0, 0);
        Ref<window::FontMetrics> lm = lang::adoptRef(larger.getFontMetrics());
        EXPECT_GT(lm->getHeight(), wanted) << "size " << size << " for " << wanted;
        EXPECT_EQ(s->getLineHeight(), m->getAscent() + m->getDescent());
    }
}

// A wanted height of zero or less fits no font. The size search ends at 1, the line height stays
// positive and text is still taken.
TEST(RichTTYSprite, ASizeSearchBelowAnyFontStopsAtSizeOne) {
    for (int wanted : {0, -5}) {
        auto s = console(300, 100, 0, wanted);
        EXPECT_EQ(s->getFont(0)->getSize(), 1);
        EXPECT_GE(s->getLineHeight(), 1);
        s->appendText(lang::String("still works"));
        EXPECT_EQ(textOf(s->lineAt(0)), "still works");
    }
}

// Init wants at least seven integers; with five it returns false and the console has no lines. Of
// the seven, the first is x and the third is the width. 0x804020 at index 5 gives the text colour:
// its bytes 0x80, 0x40 and 0x20 shifted right four are the default 8, 4 and 2 that cells("x")
// uses.
TEST(RichTTYSprite, InitReadsTheConsoleAndRefusesTooFewIntegers) {
    RichTTYSprite s;
    window::ImageArray none(0);
    lang::IntArray five(5);
    EXPECT_FALSE(s.init(none, five));
    EXPECT_EQ(s.getLineCount(), 0);
    int const values[] = {10, 20, 300, 100, 14, 0x804020, 0xFFFFFF};
    lang::IntArray ints(7);
    for (int i = 0; i < 7; ++i)
        ints[i] = values[i];
    ASSERT_TRUE(s.init(none, ints));
    EXPECT_EQ(s.getX(), 10);
    EXPECT_EQ(s.getWidth(), 300);
    s.appendText(lang::String("x"));
    EXPECT_EQ(cellsOf(s.lineAt(0)), cells("x"));
}

// ---- wrapping, with the real font's measures ----

struct Wrapped {
    std::vector<std::string> lines;
};

// Words laid greedily as the console does: a word that takes its line past the width starts
// the next line, and the line before keeps its trailing space. When the text's very last
// character is the one that crossed, the word moves down at the end with a space after it.
Wrapped wrapWords(window::FontMetrics& m, std::vector<std::string> const& words, int width) {
    // Widths come from the same FontMetrics the console draws with.
    auto wider = [&](std::string const& s) {
        return m.stringWidth(lang::String(s.c_str())) > width;
    };
    Wrapped w;
    std::string line;
    bool crossedAtTheEnd = false;
    for (std::string const& word : words) {
        // Only a line that already holds a word can wrap. This model never breaks a word, so a
        // single word wider than the width stays where it is.
        if (!line.empty() && wider(line + word)) {
            // True when the word fits without its last letter, meaning that letter alone took the
            // line past the width.
            crossedAtTheEnd = !wider(line + word.substr(0, word.size() - 1));
            w.lines.push_back(line);
            line.clear();
        } else {
            // Reset for each word that fits, so at the loop's end the flag tells only about the
            // last word.
            crossedAtTheEnd = false;
        }
        line += word + " ";
    }
    if (!crossedAtTheEnd && !line.empty())
        line.pop_back(); // the text's last word has no space after it
    w.lines.push_back(line);
    return w;
}

struct WrapTest : ::testing::Test {
    // Expectations wrap at 200, four pixels less than this 204-wide console; the drawing test
    // shows text starting at x = 2.
    Ref<RichTTYSprite> s = console(204, 400);
    Ref<window::FontMetrics> m = lang::adoptRef(s->getFont(0)->getFontMetrics());

    std::string join(std::vector<std::string> const& words) {
        std::string out;
        for (auto const& w : words)
            out += (out.empty() ? "" : " ") + w;
        return out;
    }
};

TEST_F(WrapTest, AWordThatCrossesTheWidthMovesWholeToTheNextLine) {
    std::vector<std::string> const words = {"the",   "quick", "brown", "fox",  "jumps", "over",
                                            "the",   "lazy",  "dog",   "and",  "keeps", "on",
                                            "going", "along", "the",   "road", "home"};
    Wrapped const expected = wrapWords(*m, words, 200);
    // At least three lines, so the text really wraps more than once.
    ASSERT_GE(expected.lines.size(), 3u);
    s->appendText(lang::String(join(words).c_str()));
    EXPECT_EQ(textLines(*s), expected.lines);
}

TEST_F(WrapTest, AfterClearTextAWrappedLastWordMovesDownWithATrailingSpace) {
    s->appendText(lang::String("something before"));
    // Text appended before clearText must leave no trace in the lines or the wrapping.
    s->clearText();
    // Words, then a last word whose last letter is the one that crosses the width.
    std::vector<std::string> words = {"words", "wrapping", "words"};
    std::string const start = join(words) + " ";
    std::string last = "x";
    // Grows the last word one letter at a time until it just takes the line past 200, so its final
    // letter is the one that crosses.
    while (m->stringWidth(lang::String((start + last).c_str())) <= 200)
        last += "x";
    words.push_back(last);
    s->appendText(lang::String(join(words).c_str()));
    std::vector<std::string> const got = textLines(*s);
    ASSERT_EQ(got.size(), 2u);
    // The first line keeps the space that followed the third word.
    EXPECT_EQ(got[0], start);
    EXPECT_EQ(got[1], last + " ");
    EXPECT_EQ(got, wrapWords(*m, words, 200).lines);
}

TEST_F(WrapTest, ALongWordBreaksWhereItCrossesTheWidth) {
    std::string const word(120, 'm');
    // The first part is the shortest that crosses the width.
    size_t first = 1;
    while (m->stringWidth(lang::String(word.substr(0, first).c_str())) <= 200)
        ++first;
    s->appendText(lang::String(word.c_str()));
    std::vector<std::string> const got = textLines(*s);
    ASSERT_GE(got.size(), 2u);
    // The console breaks after the crossing letter, so the first line holds that letter too.
    EXPECT_EQ(got[0], word.substr(0, first));
    std::string all;
    for (auto const& line : got)
        all += line;
    EXPECT_EQ(all, word) << "no letter lost";
}

// Each line holds at most 1024 cells. With a width of 100000 pixels nothing wraps by width, so
// 1100 characters split as 1024 and 76. A full line has no zero cell, and drawing and appending
// after it must still work.
TEST(RichTTYSprite, LinesFilledToTheLastCellKeepEveryCell) {
    struct {
        char const* name;
        std::string text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"Spaces",
         std::string(1100, ' ') + "word",
         {std::string(1024, ' '), std::string(76, ' ') + "word"}},
        {"LongWord", std::string(1100, 'i'), {std::string(1024, 'i'), std::string(76, 'i')}},
    };
    for (auto const& c : cases) {
        auto s = console(100000, 100);
        s->appendText(lang::String(c.text.c_str()));
        EXPECT_EQ(textLines(*s), c.lines) << c.name;
        EXPECT_EQ(s->lineAt(0)->length(), 1024) << c.name << ": no terminator";
        auto canvas = lang::adoptRef(new Image(400, 100, 1, 0));
        s->drawSprite(*lang::adoptRef(canvas->getGraphics()));
        s->appendText(lang::String("`lmore"));
    }
}

// ---- scrolling ----

TEST(RichTTYSprite, WithoutScrollTheThirdLineFeedDropsTheFirstLine) {
    // A console of the default size measures the line height used to size the one under test.
    auto probe = console(300, 100);
    // Three line heights plus four pixels gives exactly three visible lines, as the assertion
    // checks.
    int const threeLines = 3 * probe->getLineHeight() + 4;
    auto s = console(300, threeLines, 0);
    ASSERT_EQ(s->getVisibleLines(), 3);
    s->appendText(lang::String("one`ltwo`lthree"));
    EXPECT_EQ(textLines(*s), (std::vector<std::string>{"one", "two", "three"}));
    s->appendText(lang::String("`lfour"));
    EXPECT_EQ(textLines(*s), (std::vector<std::string>{"two", "three", "four"}));
    // Without scroll, the desired height stays the sprite's own height.
    EXPECT_EQ(s->getYDesired(), threeLines);
}

// The rows of a drawn console that hold any ink.
std::vector<bool> inkedRows(RichTTYSprite& s, int h) {
    auto canvas = lang::adoptRef(new Image(300, h, 1, 0));
    s.drawSprite(*lang::adoptRef(canvas->getGraphics()));
    std::vector<uint32_t> const px = sprite_test::pixelsOf(*canvas);
    // The canvas starts at zero, so any nonzero pixel in a row counts as ink.
    std::vector<bool> rows(size_t(h), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 300; ++x)
            if (px[size_t(y * 300 + x)] != 0)
                rows[size_t(y)] = true;
    return rows;
}

TEST(RichTTYSprite, WithScrollTheListGrowsAndTheStartStaysInView) {
    auto probe = console(300, 100);
    int const lh = probe->getLineHeight();
    int const threeLines = 3 * lh + 4;
    auto s = console(300, threeLines, 1);
    s->appendText(lang::String("one`ltwo`lthree`lfour`lfive"));
    EXPECT_EQ(textLines(*s), (std::vector<std::string>{"one", "two", "three", "four", "five"}));
    // With scroll, the desired height follows the line count: five lines give five line heights
    // plus 4.
    EXPECT_EQ(s->getYDesired(), 5 * lh + 4);
    s->appendText(lang::String("`l"));
    EXPECT_EQ(s->getYDesired(), 6 * lh + 4) << "one line height per line";

    // Lines 0 to 2 are drawn: the same ink as a console holding only them.
    auto only = console(300, threeLines, 1);
    only->appendText(lang::String("one`ltwo`lthree"));
    // The console is three lines tall, so on a canvas with room for six only its first three lines
    // leave ink. That matches a console that holds just those three.
    EXPECT_EQ(inkedRows(*s, 6 * lh), inkedRows(*only, 6 * lh));

    for (int i = 0; i < 300; ++i)
        s->appendText(lang::String("`l"));
    // Line feeds past the cap keep the list at kMaxScrollLines.
    EXPECT_EQ(s->getLineCount(), RichTTYSprite::kMaxScrollLines);
}

// ---- drawing ----

TEST(RichTTYSprite, AColouredWordDrawsOnlyWithinItsCellsInItsColour) {
    auto s = console(300, 60);
    // `C00FF00 makes the word green with components 0, 15, 0, and `n restores the default after
    // it.
    s->appendText(lang::String("ab `C00FF00word`n"));
    Ref<window::FontMetrics> m = lang::adoptRef(s->getFont(0)->getFontMetrics());
    // The same text without the word shows what the rest draws.
    auto plain = console(300, 60);
    plain->appendText(lang::String("ab "));
    auto drawnText = [](RichTTYSprite& c) {
        auto canvas = lang::adoptRef(new Image(300, 60, 1, 0));
        c.drawSprite(*lang::adoptRef(canvas->getGraphics()));
        return sprite_test::pixelsOf(*canvas);
    };
    std::vector<uint32_t> const with = drawnText(*s), without = drawnText(*plain);
    // Text starts two pixels in, so the word spans from 2 plus the width of "ab " to that plus the
    // word's own width.
    int const left = 2 + m->stringWidth(lang::String("ab "));
    int const right = left + m->stringWidth(lang::String("word"));
    int changed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            uint32_t const p = with[size_t(y * 300 + x)];
            if (p == without[size_t(y * 300 + x)])
                continue;
            ++changed;
            // Pixels that differ from the plain console must lie in the word's columns and the
            // first line's rows.
            EXPECT_TRUE(x >= left && x < right && y < s->getLineHeight() + 4)
                << "changed at " << x << "," << y;
            // Green 0, 15, 0 widens to 0, 240, 0, so changed pixels carry no red or blue.
            EXPECT_EQ(p & 0x00FF00FFu, 0u) << "red and blue at " << x << "," << y;
        }
    EXPECT_GT(changed, 0);
}

TEST(RichTTYSprite, ABackgroundFillsTheSprite) {
    Color text(kText), bg(0, 0, 255);
    // The fifth argument is a background colour, which fills the sprite's whole rectangle.
    RichTTYSprite s(50, 30, 14, &text, &bg, 0);
    s.setPosition(5, 5);
    auto canvas = lang::adoptRef(new Image(60, 40, 1, 0));
    s.drawSprite(*lang::adoptRef(canvas->getGraphics()));
    std::vector<uint32_t> const px = sprite_test::pixelsOf(*canvas);
    // (5, 5) and (54, 34) are the first and last pixels of the 50 x 30 sprite at (5, 5), and both
    // are opaque blue. (55, 35) lies just outside and stays zero.
    EXPECT_EQ(px[size_t(5 * 60 + 5)], 0xFF0000FFu);
    EXPECT_EQ(px[size_t(34 * 60 + 54)], 0xFF0000FFu);
    EXPECT_EQ(px[size_t(35 * 60 + 55)], 0u);
}

TEST(RichTTYSprite, SetSizeClearsTheTextAndRecountsTheLines) {
    auto s = console(300, 100);
    s->appendText(lang::String("text`lmore"));
    // Resizing to three line heights plus four gives three visible lines. With scroll zero that
    // means three lines, all empty.
    s->setSize(300, 3 * s->getLineHeight() + 4);
    EXPECT_EQ(s->getVisibleLines(), 3);
    EXPECT_EQ(s->getLineCount(), 3);
    EXPECT_TRUE(textLines(*s).empty());
}

TEST(RichTTYSprite, AnUncreatedConsoleTakesTextAndDrawsNothing) {
    // An instance made through the class object, before any init, takes text without making lines
    // and leaves the canvas untouched.
    auto made = lang::adoptRef(sprite::s_RichTTYSpriteCLASS.newInstance());
    auto* s = static_cast<RichTTYSprite*>(made.get());
    s->appendText(lang::String("nothing"));
    EXPECT_EQ(s->getLineCount(), 0);
    auto canvas = lang::adoptRef(new Image(20, 20, 1, 0));
    s->drawSprite(*lang::adoptRef(canvas->getGraphics()));
    for (uint32_t p : sprite_test::pixelsOf(*canvas))
        ASSERT_EQ(p, 0u);
}

} // namespace
