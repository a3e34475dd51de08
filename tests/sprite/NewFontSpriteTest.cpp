/*
 * Tests NewFontSprite with a test-made font whose glyph image paints each glyph in a flat colour
 * of its own, so a drawn row can be read back as glyph indices and x positions. make() feeds the
 * glyph pixels and a six-column metrics image into init with two integers. glyphsInRow draws the
 * sprite onto a blank canvas and turns each run of one colour into a (glyph, first x) pair. The
 * tests cover measuring, truncating, wrapping, caret editing, typewriter and marquee animation
 * driven by tick, set-up, copies, per-character styles and balances, and malformed metrics that
 * must still finish. Counter counts notifications given through setNotify, and each test that sets
 * it clears the notifier before the counter goes out of scope.
 */
#include "sprite/NewFontSprite.h"

#include "core/IntArray.h"
#include "core/Ref.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"
#include "window/Receiver.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using lang::Ref;
using sprite::NewFontSprite;
using sprite_test::makeImage;
using sprite_test::tick;
using window::Image;

namespace {

using Glyph = NewFontSprite::Glyph;

// Byte 133 is the last one with a metrics row, so the byte that truncation appends still has a
// glyph.
constexpr int kGlyphs = 102; // bytes 32 to 133
constexpr int kCell = 10;    // each glyph's place in the glyph image
constexpr int kLineHeight = 20;
constexpr int kCanvasW = 200;
constexpr int kCanvasH = 80;

// Glyph g of the test font is flat in a colour of its own.
uint32_t glyphColour(int g) {
    // Alpha is FF, red is g + 1, green is 0x80 and blue is 255 - g. For g = 0 that gives
    // 0xFF0180FF. Red is never zero, so no glyph colour equals the zero pixels of a blank canvas,
    // and no two glyphs share a colour.
    return 0xFF000000u | uint32_t(g + 1) << 16 | 0x8000u | uint32_t(255 - g);
}

// The search is linear over all glyphs. Any colour not made by glyphColour gives -1, which the
// style-font test relies on.
int glyphOfColour(uint32_t c) {
    for (int g = 0; g < kGlyphs; ++g)
        if (glyphColour(g) == c)
            return g;
    return -1;
}

// A test-made font: every glyph 10 x 20 advancing 10, the space advancing 6, with changes.
struct TestFont {
    // Each entry replaces the whole glyph for its character, not just single fields.
    std::map<char, Glyph> changes;

    Glyph glyph(int g) const {
        // By default glyph g sits at x = g * 10 with its full cell, no bearing, and an advance of
        // 10. Only g 0, the space, advances 6.
        Glyph out{g * kCell, 0, kCell, kLineHeight, 0, g == 0 ? 6 : kCell};
        auto found = changes.find(char(g + 32));
        return found == changes.end() ? out : found->second;
    }
    // The image is 1020 x 20, and every 10-pixel band is painted in its glyph's colour, so glyph
    // g's cell is flat.
    Ref<Image> pixels() const {
        return makeImage(kGlyphs * kCell, kLineHeight,
                         [](int x, int) { return glyphColour(x / kCell); });
    }
    // There is one row per glyph, and column x holds field x in the order sourceX, sourceY, width,
    // height, bearing, advance. Negative values are stored as their uint32_t bit pattern.
    Ref<Image> metrics() const {
        return makeImage(6, kGlyphs, [this](int x, int y) {
            Glyph const g = glyph(y);
            int const v[6] = {g.sourceX, g.sourceY, g.width, g.height, g.bearing, g.advance};
            return uint32_t(v[x]);
        });
    }
};

// The glyph keeps its default cell and full line height and changes only width, bearing and
// advance.
Glyph plain(char c, int width, int bearing, int advance) {
    int const g = (unsigned char)c - 32;
    return Glyph{g * kCell, 0, width, kLineHeight, bearing, advance};
}

// The two integers place the sprite at (10, 5), as the bounds test's rectangle shows. A failed
// init fails the test but still returns the sprite.
Ref<NewFontSprite> make(TestFont const& font = {}) {
    auto s = lang::adoptRef(new NewFontSprite());
    auto pixels = font.pixels(), metrics = font.metrics();
    window::ImageArray images(2);
    images[0] = pixels;
    images[1] = metrics;
    lang::IntArray ints(2);
    ints[0] = 10;
    ints[1] = 5;
    EXPECT_TRUE(s->init(images, ints));
    return s;
}

// Glyph indices drawn along a row of the canvas: one entry per run of a glyph's colour, with
// its first x.
std::vector<std::pair<int, int>> glyphsInRow(NewFontSprite& s, int row) {
    // A fresh canvas is used on every call, so each call reflects the sprite's state at that
    // moment.
    auto canvas = lang::adoptRef(new Image(kCanvasW, kCanvasH, 1, 0));
    s.drawSprite(*lang::adoptRef(canvas->getGraphics()));
    std::vector<uint32_t> const px = sprite_test::pixelsOf(*canvas);
    std::vector<std::pair<int, int>> out;
    // Starting from 0 means a glyph touching x = 0 still counts. Two equal glyphs that touch would
    // merge into one entry.
    uint32_t previous = 0;
    for (int x = 0; x < kCanvasW; ++x) {
        // The pixels are row-major, so row r starts at r * 200.
        uint32_t const p = px[size_t(row * kCanvasW + x)];
        if (p != previous && p != 0)
            out.emplace_back(glyphOfColour(p), x);
        previous = p;
    }
    return out;
}

// This is the same glyph index that plain() and TestFont use.
int g(char c) {
    return (unsigned char)c - 32;
}

// action is counted once per call and always reports the event as handled.
struct Counter : window::Receiver {
    int ends = 0;
    bool action(window::Event*) override {
        ++ends;
        return true;
    }
};

// ---- measuring ----

TEST(NewFontSprite, TwoLinesWithLeadingMeasureLinesAndLeading) {
    auto s = make();
    s->setLeading(4);
    s->setText("AB\nCDE");
    // The leading is added once between the two lines: 20 + 20 + 4 = 44. The width is that of the
    // widest line, "CDE": 3 * 10 = 30.
    EXPECT_EQ(s->getHeight(), 2 * kLineHeight + 4);
    EXPECT_EQ(s->getWidth(), 30);
    s->setText("");
    EXPECT_EQ(s->getWidth(), 0);
    EXPECT_EQ(s->getHeight(), kLineHeight) << "an empty text is one line high";
}

TEST(NewFontSprite, KerningShortensEveryAdvance) {
    auto s = make();
    s->setKerning(1);
    s->setText("ABC");
    // The last advance is shortened too: 30 - 3 * 1 = 27. The glyphs start 9 apart from the pen at
    // x 10.
    EXPECT_EQ(s->getWidth(), 27);
    std::vector<std::pair<int, int>> const expected = {{g('A'), 10}, {g('B'), 19}, {g('C'), 28}};
    EXPECT_EQ(glyphsInRow(*s, 5), expected);
}

TEST(NewFontSprite, TheFirstGlyphOfALineStartsAtThePen) {
    TestFont font;
    font.changes['D'] = plain('D', 10, 3, 10);
    auto s = make(font);
    s->setText("DA\nAD");
    EXPECT_EQ(s->getWidth(), 20);
    // D first at the pen, the pen then moves by 10 - 3; D later at the pen plus its bearing.
    std::vector<std::pair<int, int>> const line1 = {{g('D'), 10}, {g('A'), 17}};
    EXPECT_EQ(glyphsInRow(*s, 5), line1);
    std::vector<std::pair<int, int>> const line2 = {{g('A'), 10}, {g('D'), 23}};
    EXPECT_EQ(glyphsInRow(*s, 5 + kLineHeight), line2);
}

TEST(NewFontSprite, ABytePastTheMetricsDrawsAndAdvancesNothing) {
    auto s = make();
    // The literal is split because a hex escape would otherwise swallow the B as a further hex
    // digit. Byte 233 lies past the 102 metrics rows.
    s->setText("A\xE9"
               "B");
    EXPECT_EQ(s->getWidth(), 20);
    std::vector<std::pair<int, int>> const expected = {{g('A'), 10}, {g('B'), 20}};
    EXPECT_EQ(glyphsInRow(*s, 5), expected);
}

TEST(NewFontSprite, HugeMetricValuesDoNotOverflow) {
    TestFont font;
    // Only a positive width is checked. The remaining calls just have to return.
    font.changes['A'] = Glyph{0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MAX};
    auto s = make(font);
    s->setText(std::string(200, 'A').c_str());
    EXPECT_GT(s->getWidth(), 0);
    s->setText("A\nA\nA");
    // The result is ignored, since drawing only has to finish.
    glyphsInRow(*s, 5);
    s->truncateToWidth(50);
    s->wrapToWidth(50);
}

TEST(NewFontSprite, AlignedLinesStartByTheirOwnWidth) {
    auto s = make();
    // With alignment 2, the line with width 20 starts at 50 - 20 = 30, and the line with width 10
    // starts at 40.
    s->setAlignment(2);
    s->setPosition(50, 5);
    s->setText("AB\nC");
    // x is the right edge: line 1 ends there, line 2 too.
    std::vector<std::pair<int, int>> const line1 = {{g('A'), 30}, {g('B'), 40}};
    EXPECT_EQ(glyphsInRow(*s, 5), line1);
    std::vector<std::pair<int, int>> const line2 = {{g('C'), 40}};
    EXPECT_EQ(glyphsInRow(*s, 5 + kLineHeight), line2);
}

TEST(NewFontSprite, BoundsAddTheOverhang) {
    TestFont font;
    // W is drawn 14 wide but advances only 10, which leaves the 4-pixel overhang that the bounds'
    // width includes.
    font.changes['W'] = plain('W', 14, 0, 10);
    auto s = make(font);
    s->setText("AW");
    EXPECT_EQ(s->getOverhang(), 4);
    util::RectangleNM const b = *s->getBounding();
    EXPECT_EQ(b, util::RectangleNM(10, 5, 20 + 2 + 4, kLineHeight));
}

// ---- truncating and wrapping ----

TEST(NewFontSprite, TruncateLeavesAFittingTextAndMakesALongOneFit) {
    auto s = make();
    s->setText("ABCDEFGH");
    // The text is 80 wide, so at a limit of 100 it is left untouched.
    s->truncateToWidth(100);
    EXPECT_STREQ(s->getText(), "ABCDEFGH");
    // "ABC" plus the appended byte 133 is 40 wide, which fits in 45. Keeping D would make it 50.
    s->truncateToWidth(45);
    EXPECT_STREQ(s->getText(), "ABC\x85");
    EXPECT_LE(s->getWidth(), 45);
}

struct WrapCase {
    char const* name;
    char const* text;
    int max;
    char const* wrapped;
};

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, TurnsTheLastSpaceBeforeEachOverflowIntoALineFeed) {
    WrapCase const& c = GetParam();
    auto s = make();
    s->setText(c.text);
    s->wrapToWidth(c.max);
    EXPECT_STREQ(s->getText(), c.wrapped);
}

// The space advances 6, so "AB CD" is 46 and fits in 50, while adding " EF" makes 72. A word wider
// than the limit with no space before it stays whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, Wrapping,
    ::testing::Values(WrapCase{"Fits", "AB CD", 100, "AB CD"},
                      WrapCase{"OneBreak", "AB CD EF", 50, "AB CD\nEF"},
                      WrapCase{"TwoBreaks", "AB CD EF GH IJ", 50, "AB CD\nEF GH\nIJ"},
                      WrapCase{"LongWordStays", "ABCDEFGHIJ KL", 50, "ABCDEFGHIJ\nKL"},
                      WrapCase{"KeepsLineFeeds", "AB\nCD EF GH", 50, "AB\nCD EF\nGH"}),
    [](auto const& p) { return std::string(p.param.name); });

TEST(NewFontSprite, AWrapWidthWrapsEveryNewText) {
    auto s = make();
    // The wrap width is kept and applied to each later setText.
    s->setWrapWidth(50);
    s->setText("AB CD EF");
    EXPECT_STREQ(s->getText(), "AB CD\nEF");
}

// ---- editing ----

struct EditCase {
    char const* name;
    char const* text;
    // The caret is an index into the text, from 0 to its length.
    int caret;
    int key;
    // The cases that insert freely pass 0. With 8, an eighth character is taken and a ninth
    // refused.
    int maxLength;
    // With 1, '!' is refused, but key -23 is inserted as byte 0xE9 (256 - 23 = 233).
    unsigned char highScoreOnly;
    // With 1, the left and right keys leave the caret where it was.
    unsigned char underscore;
    char const* after;
    int caretAfter;
};

class EditKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditKeys, EditTheTextAtTheCaret) {
    EditCase const& c = GetParam();
    auto s = make();
    s->setText(c.text);
    s->showCaret(1, c.underscore, 1);
    s->setCaret(c.caret);
    window::Event e(nullptr, window::Event::kKeyDown, nullptr);
    e.key = c.key;
    s->handleEditKey(&e, c.maxLength, c.highScoreOnly);
    EXPECT_STREQ(s->getText(), c.after);
    EXPECT_EQ(s->getCaret(), c.caretAfter);
}

// As the case names show, 8 is backspace, 127 delete, 28 left and 29 right. Keys 1112, 13, 9 and
// 27 change neither the text nor the caret.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditKeys,
    ::testing::Values(EditCase{"BackspaceAtTheStart", "abc", 0, 8, 0, 0, 0, "abc", 0},
                      EditCase{"Backspace", "abc", 2, 8, 0, 0, 0, "ac", 1},
                      EditCase{"DeleteAtTheEnd", "abc", 3, 127, 0, 0, 0, "abc", 3},
                      EditCase{"Delete", "abc", 0, 127, 0, 0, 0, "bc", 0},
                      EditCase{"Left", "abc", 3, 28, 0, 0, 0, "abc", 2},
                      EditCase{"LeftAtTheStart", "abc", 0, 28, 0, 0, 0, "abc", 0},
                      EditCase{"LeftWithTheUnderscore", "abc", 3, 28, 0, 0, 1, "abc", 3},
                      EditCase{"Right", "abc", 1, 29, 0, 0, 0, "abc", 2},
                      EditCase{"RightAtTheEnd", "abc", 3, 29, 0, 0, 0, "abc", 3},
                      EditCase{"RightWithTheUnderscore", "abc", 1, 29, 0, 0, 1, "abc", 1},
                      EditCase{"Insert", "ac", 1, 'b', 0, 0, 0, "abc", 2},
                      EditCase{"EighthOfEight", "abcdefg", 7, 'h', 8, 0, 0, "abcdefgh", 8},
                      EditCase{"NinthOfEight", "abcdefgh", 8, 'i', 8, 0, 0, "abcdefgh", 8},
                      EditCase{"HighScoreRefusesBang", "ab", 2, '!', 0, 1, 0, "ab", 2},
                      EditCase{"HighScoreTakesEAcute", "ab", 2, -23, 0, 1, 0, "ab\xE9", 3},
                      EditCase{"Bang", "ab", 2, '!', 0, 0, 0, "ab!", 3},
                      EditCase{"F1", "ab", 2, 1112, 0, 0, 0, "ab", 2},
                      EditCase{"Return", "ab", 2, 13, 0, 0, 0, "ab", 2},
                      EditCase{"Tab", "ab", 2, 9, 0, 0, 0, "ab", 2},
                      EditCase{"Escape", "ab", 2, 27, 0, 0, 0, "ab", 2}),
    [](auto const& p) { return std::string(p.param.name); });

TEST(NewFontSprite, BackspaceAfterATruncationRemovesTheLastCharacter) {
    auto s = make();
    s->setText("ABCDEFGH");
    s->truncateToWidth(45);
    // Truncation leaves the caret at the end of "ABC" plus its appended byte, so backspace removes
    // that byte.
    EXPECT_EQ(s->getCaret(), 4);
    window::Event e(nullptr, window::Event::kKeyDown, nullptr);
    e.key = window::Event::kKeyBackspace;
    s->handleEditKey(&e, 0, 0);
    EXPECT_STREQ(s->getText(), "ABC");
}

TEST(NewFontSprite, ANullEventChangesNothing) {
    auto s = make();
    s->setText("ab");
    s->handleEditKey(nullptr, 0, 0);
    EXPECT_STREQ(s->getText(), "ab");
}

// ---- typewriter ----

int glyphsDrawn(NewFontSprite& s) {
    // A set counts each distinct glyph once, and the letters of "ABCDE" all differ, so the count
    // is the number of characters shown.
    std::set<int> seen;
    for (auto const& [glyph, x] : glyphsInRow(s, 5))
        seen.insert(glyph);
    return int(seen.size());
}

TEST(NewFontSprite, TypewriterRevealsByItsDrawingRuleAndEndsOnce) {
    auto s = make();
    Counter counter;
    s->setNotify(&counter, nullptr);
    s->setText("ABCDE");
    s->startTypewriter(10);
    // Before the first tick no character is drawn.
    EXPECT_EQ(glyphsDrawn(*s), 0);
    std::vector<int> drawn;
    for (int t = 1; t <= 7; ++t) {
        tick(*s, t);
        drawn.push_back(glyphsDrawn(*s));
    }
    // The text is fully shown from the fifth tick on. The later ticks must not raise a second end
    // notification.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 5, 5, 5}));
    EXPECT_EQ(counter.ends, 1);
    s->setNotify(nullptr, nullptr);
}

TEST(NewFontSprite, TypewriterOfSpeedZeroRevealsAllAtOnce) {
    // A speed of zero and a negative speed both have to reveal the whole text and end exactly
    // once.
    for (int speed : {0, -3}) {
        auto s = make();
        Counter counter;
        s->setNotify(&counter, nullptr);
        s->setText("ABCDE");
        s->startTypewriter(speed);
        tick(*s, 1);
        tick(*s, 2);
        EXPECT_EQ(glyphsDrawn(*s), 5);
        EXPECT_EQ(counter.ends, 1);
        s->setNotify(nullptr, nullptr);
    }
}

// ---- marquee ----

struct MarqueeCase {
    char const* name;
    int step;
    unsigned char repeat;
    // One pair is recorded per tick: getFirstVisible() and getFirstOffset() after that tick.
    std::vector<std::pair<int, int>> perTick; // first visible and first offset
    int ends;
    // The expected value of getPasses() once the ticks are done.
    int passes;
};

class Marquee : public ::testing::TestWithParam<MarqueeCase> {};

// "AB" (each 10 wide) through a 30-pixel sprite, 10 pixels a tick.
TEST_P(Marquee, StepsTheFirstVisibleCharacterAndItsOffset) {
    MarqueeCase const& c = GetParam();
    auto s = make();
    Counter counter;
    s->setNotify(&counter, nullptr);
    // The wrap width makes the sprite 30 wide even though "AB" is only 20, as the next check
    // confirms.
    s->setWrapWidth(30);
    s->setText("AB");
    s->setMarquee(1, c.step, c.repeat);
    EXPECT_EQ(s->getWidth(), 30);
    std::vector<std::pair<int, int>> got;
    for (size_t t = 0; t < c.perTick.size(); ++t) {
        tick(*s, int(t) + 1);
        got.emplace_back(s->getFirstVisible(), s->getFirstOffset());
    }
    EXPECT_EQ(got, c.perTick);
    EXPECT_EQ(counter.ends, c.ends);
    EXPECT_EQ(s->getPasses(), c.passes);
    s->setNotify(nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, Marquee,
    ::testing::Values(
        MarqueeCase{"Left", -10, 0, {{0, 19}, {0, 9}, {0, -1}, {1, -1}, {2, -11}, {2, -11}}, 1, 1},
        MarqueeCase{"LeftRepeating",
                    -10,
                    1,
                    {{0, 19}, {0, 9}, {0, -1}, {1, -1}, {0, -1}, {1, -1}, {0, -1}},
                    0,
                    3},
        MarqueeCase{"Right", 10, 0, {{0, -9}, {0, 1}, {0, 11}, {0, 21}, {2, 31}, {2, 31}}, 1, 1},
        MarqueeCase{"RightRepeating", 10, 1, {{0, -9}, {1, -9}, {0, -9}, {1, -9}}, 0, 3}),
    [](auto const& p) { return std::string(p.param.name); });

TEST(NewFontSprite, AMarqueeDrawsFromItsFirstVisibleCharacterClippedToItsWidth) {
    auto s = make();
    s->setWrapWidth(30);
    s->setText("AB");
    s->setMarquee(1, -10, 1);
    for (int t = 1; t <= 4; ++t)
        tick(*s, t); // first visible B at offset -1, the text repeated until the right edge
    std::vector<std::pair<int, int>> const expected = {
        {g('B'), 10}, {g('A'), 19}, {g('B'), 29}, {g('A'), 39}};
    EXPECT_EQ(glyphsInRow(*s, 5), expected);
}

TEST(NewFontSprite, ZeroAdvancesDoNotLoop) {
    TestFont font;
    // Both glyphs advance 0 with bearing -5, so stepping must not spin looking for a character to
    // leave.
    font.changes['A'] = plain('A', 10, -5, 0);
    font.changes['B'] = plain('B', 10, -5, 0);
    for (int step : {-10, 10}) {
        auto s = make(font);
        s->setText("AB");
        s->setMarquee(1, step, 1);
        ASSERT_GT(s->getWidth(), 0);
        for (int t = 1; t <= 3; ++t)
            tick(*s, t);
        EXPECT_LE(s->getPasses(), 1 + 3 * 2) << "at most a pass per step";
        glyphsInRow(*s, 5);
    }
}

TEST(NewFontSprite, AStepWiderThanTheTextPassesOverItSeveralTimes) {
    auto s = make();
    s->setWrapWidth(30);
    s->setText("AB");
    s->setMarquee(1, -75, 1);
    // From -46, adding back four widths of 10 gives -6. Index 4 wraps to A, and the passes go from
    // 1 to 3.
    tick(*s, 1); // offset 29 - 75 = -46: four characters leave, two passes begin
    EXPECT_EQ(s->getFirstVisible(), 0);
    EXPECT_EQ(s->getFirstOffset(), -6);
    EXPECT_EQ(s->getPasses(), 3);
}

// ---- set-up, copies and bounds ----

TEST(NewFontSprite, InitRefusesTooFewImagesOrIntegers) {
    NewFontSprite s;
    auto pixels = TestFont{}.pixels();
    window::ImageArray one(1), two(2);
    one[0] = two[0] = two[1] = pixels;
    lang::IntArray ints(2), oneInt(1);
    // Both calls fail: the first has too few images, the second too few integers.
    EXPECT_FALSE(s.init(one, ints));
    EXPECT_FALSE(s.init(two, oneInt));
    // A refused init leaves the position unset.
    EXPECT_EQ(s.getX(), 0);
}

TEST(NewFontSprite, InitReadsLeadingWrapWidthAndKerning) {
    auto s = lang::adoptRef(new NewFontSprite());
    TestFont font;
    auto pixels = font.pixels(), metrics = font.metrics();
    window::ImageArray images(2);
    images[0] = pixels;
    images[1] = metrics;
    // The assertions below show that index 4 sets the leading (height 44) and index 5 the wrap
    // width (a wrap at 50).
    int const values[] = {10, 5, 0, int(0x80808080u), 4, 50, 1};
    lang::IntArray ints(7);
    for (int i = 0; i < 7; ++i)
        ints[i] = values[i];
    ASSERT_TRUE(s->init(images, ints));
    s->setText("AB CD EF");
    EXPECT_STREQ(s->getText(), "AB CD\nEF");
    EXPECT_EQ(s->getHeight(), 2 * kLineHeight + 4);
}

TEST(NewFontSprite, ACopyDrawsTheSameText) {
    auto s = make();
    s->setKerning(1);
    s->setText("ABC");
    // copy() returns a raw pointer, which adoptRef takes over.
    auto c = lang::adoptRef(static_cast<NewFontSprite*>(s->copy()));
    EXPECT_STREQ(c->classname(), "NewFontSprite");
    EXPECT_STREQ(c->getText(), "ABC");
    // The same positions show that the copy keeps the kerning as well as the text.
    EXPECT_EQ(glyphsInRow(*c, 5), glyphsInRow(*s, 5));
}

TEST(NewFontSprite, WithoutATextEverGivenTheBoundsAreEmpty) {
    // The sprite is made through its class object, and no text is ever set on it.
    auto made = lang::adoptRef(sprite::s_NewFontSpriteCLASS.newInstance());
    auto* s = static_cast<NewFontSprite*>(made.get());
    util::RectangleNM const b = *s->getBounding();
    EXPECT_EQ(b.width, 0);
    auto canvas = lang::adoptRef(new Image(20, 20, 1, 0));
    // This draw only has to finish.
    s->drawSprite(*lang::adoptRef(canvas->getGraphics()));
}

TEST(NewFontSprite, TheCaretBarStandsAfterTheCharacterBeforeIt) {
    auto s = make();
    s->setText("AB");
    // With a caret at index 1, the bar stands at the end of A's advance, where B's cell begins.
    s->showCaret(1, 0, 2);
    s->setCaret(1);
    auto canvas = lang::adoptRef(new Image(kCanvasW, kCanvasH, 1, 0));
    s->drawSprite(*lang::adoptRef(canvas->getGraphics()));
    std::vector<uint32_t> const px = sprite_test::pixelsOf(*canvas);
    EXPECT_EQ(px[size_t(8 * kCanvasW + 20)], 0xFFFFFFFFu) << "white bar after A";
    EXPECT_EQ(px[size_t(8 * kCanvasW + 21)], 0xFFFFFFFFu);
    // B's own colour shows again once past the two white columns at x 20 and 21.
    EXPECT_EQ(px[size_t(8 * kCanvasW + 22)], glyphColour(g('B')));
}

} // namespace

namespace {

TEST(NewFontSprite, StyledCharactersUseTheirStylesFont) {
    constexpr uint32_t kStyled = 0xFF123456u;
    TestFont font;
    // In the base font, "ABA" is 10 + 14 + 10 = 34 wide.
    font.changes['B'] = plain('B', 10, 0, 14); // the base font's B is wider
    auto s = make(font);
    TestFont styleFont;
    // Every style pixel has one colour that no test glyph uses, so glyphOfColour reports -1 for
    // it.
    auto stylePixels = makeImage(kGlyphs * kCell, kLineHeight, [](int, int) { return kStyled; });
    auto styleMetrics = styleFont.metrics();
    s->setStyleFont(1, stylePixels, styleMetrics);
    s->setText("ABA");
    EXPECT_EQ(s->getWidth(), 34);
    // Only B gets style 1, so it is measured with the style's advance of 10: 10 + 10 + 10 = 30.
    s->setCharacterStyles({0, 1, 0});
    EXPECT_EQ(s->getWidth(), 30) << "B measured with its style's metrics";
    auto row = glyphsInRow(*s, 5);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], std::make_pair(g('A'), 10));
    EXPECT_EQ(row[1], std::make_pair(-1, 20)) << "drawn from the style's glyph image";
    EXPECT_EQ(row[2], std::make_pair(g('A'), 30));
}

TEST(NewFontSprite, BalancesComeFromTheCharacterOrTheSprite) {
    auto s = make();
    s->setText("AB");
    // Only character 0 gets a balance value.
    s->setCharacterBalances({0x11223344u});
    int a = 0, r = 0, gr = 0, b = 0;
    s->getColorBalanceAt(0, a, r, gr, b);
    // Red, green and blue come from the low three bytes, but alpha reads 128 rather than the top
    // byte 0x11.
    EXPECT_EQ(std::vector<int>({a, r, gr, b}), std::vector<int>({128, 0x22, 0x33, 0x44}));
    s->getColorBalanceAt(1, a, r, gr, b);
    // Character 1 has no value of its own, so the sprite's balance, 128 in each channel, applies.
    EXPECT_EQ(std::vector<int>({a, r, gr, b}), std::vector<int>({128, 128, 128, 128}));
    s->setColorBalance(100, 1, 2, 3);
    s->getColorBalanceAt(1, a, r, gr, b);
    EXPECT_EQ(std::vector<int>({a, r, gr, b}), std::vector<int>({100, 1, 2, 3}));
}

} // namespace

namespace {

// Fonts whose metrics make no sense must still measure, edit, step and draw in bounded work.
struct MalformedCase {
    char const* name;
    // Row i describes byte 32 + i. An empty vector gives a font with no glyphs at all.
    std::vector<std::array<int32_t, 6>> entries; // glyphs for the bytes from 32
    char const* text;
    int kerning;
    int marqueeStep;
};

class MalformedFonts : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFonts, AreHandledInBoundedWork) {
    MalformedCase const& c = GetParam();
    // The metrics image has as many rows as entries, so it has none for NoEntries.
    auto metrics = makeImage(6, int(c.entries.size()), [&c](int x, int y) {
        return uint32_t(c.entries[size_t(y)][size_t(x)]);
    });
    // The glyph image is only 64 x 32, far smaller than the metrics claim.
    auto pixels = makeImage(64, 32, [](int, int) { return 0xFF00FF00u; });
    auto s = lang::adoptRef(new NewFontSprite());
    window::ImageArray images(2);
    images[0] = pixels;
    images[1] = metrics;
    lang::IntArray ints(7);
    // The layout is the same as in the seven-integer init test: leading 2, wrap width 0, and the
    // case's kerning at the last index.
    int const values[] = {3, 4, 1, int(0x80808080u), 2, 0, c.kerning};
    for (int i = 0; i < 7; ++i)
        ints[i] = values[i];
    ASSERT_TRUE(s->init(images, ints));
    s->setText(c.text);
    glyphsInRow(*s, 5);
    s->wrapToWidth(50);
    s->truncateToWidth(30);
    s->setMarquee(1, c.marqueeStep, 1);
    // The ticks run from 0 through 3.
    for (int t = 0; t < 4; ++t)
        tick(*s, t);
    // The draw after the marquee steps has to finish as well.
    glyphsInRow(*s, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, MalformedFonts,
    ::testing::Values(
        // A marquee pass that moves the pen by a pixel through a width of millions.
        MalformedCase{"BarelyAdvancingMarquee",
                      {{INT_MAX, INT_MIN, -855638017, -858993460, -858993460, -858993460},
                       {1280, -1, -1, 0, 555819264, 556016676}},
                      " !!",
                      -1,
                      7},
        MalformedCase{"ExtremeValues",
                      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                       {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}},
                      "! !\n!! !",
                      2,
                      -7},
        MalformedCase{"NoEntries", {}, "abc", 0, 7}),
    [](auto const& p) { return std::string(p.param.name); });

} // namespace
