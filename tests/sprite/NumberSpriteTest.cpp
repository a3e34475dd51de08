/*
 * Tests NumberSprite by drawing it from a strip of flat-coloured cells onto a clear canvas and
 * reading one pixel row back into characters, so each case compares text such as "1,234,567"
 * instead of pixels. Every cell has its own colour, so a run of equal pixels names its glyph and
 * the run's length gives the count of cells or half cells. The fixture pins the static point and
 * comma cells after the first sprite has been made and restores them afterwards, because those
 * statics are shared by every sprite. Most cases build their sprite through make() and read it
 * with drawn() or shown().
 */
#include "sprite/NumberSprite.h"

#include "core/IntArray.h"
#include "core/Ref.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using lang::Ref;
using sprite::NumberSprite;
using sprite_test::makeImage;
using sprite_test::tick;
using window::Image;

namespace {

// Each strip cell is 10 pixels wide, so a half cell, the width a comma or point takes, is 5.
constexpr int kCell = 10;
constexpr int kCellHeight = 8;

// Cell k of a strip is flat in a colour of its own.
uint32_t cellColour(int k) {
    // Each byte of 0x0F0B07 times at most 15 stays under 256, so cells 0 to 14 get distinct
    // colours with no carry (cell 0 is 0xFF0F0B07). The 0xFF alpha keeps every one of them
    // different from the canvas's cleared 0.
    return 0xFF000000u | uint32_t(k + 1) * 0x0F0B07u;
}

Ref<Image> strip(int cells) {
    // Every pixel in column x takes the colour of cell x / 10, so a 15-cell strip is 150 by 8.
    return makeImage(cells * kCell, kCellHeight, [](int x, int) { return cellColour(x / kCell); });
}

// What cell k stands for: the 15-cell strip's colon, minus, sign, comma, point and digits, or
// the digits-only strip's digits.
char glyphOf(int cell, bool digitsOnly) {
    if (digitsOnly)
        return char('0' + cell);
    return cell < NumberSprite::kDigit0 ? ":-$,."[cell] : char('0' + cell - NumberSprite::kDigit0);
}

// Reads row y from x0 to x1 back into glyphs: a full cell is its character, a separator
// stands in half a cell, each empty half cell is a space; anything else shows as '?'.
std::string readGlyphs(Image& image, int x0, int x1, int y, bool digitsOnly) {
    std::vector<uint32_t> const px = sprite_test::pixelsOf(image);
    // Pixels are stored row by row, so (x, y) sits at y times the width plus x.
    auto at = [&](int x) { return px[size_t(y) * size_t(image.getWidth()) + size_t(x)]; };
    std::string out;
    for (int p = x0; p < x1;) {
        int q = p;
        // A run ends at the first pixel of another colour, so equal neighbouring digits, such as
        // the 000 in 1,000, form one 30-pixel run that the length check splits back into three
        // characters.
        while (q < x1 && at(q) == at(p))
            ++q;
        int const len = q - p;
        char ch = '?';
        if (at(p) == 0)
            ch = ' ';
        // Only a colour matching a cell overrides ' ' or '?'; no cell colour is 0, so an empty run
        // stays a space.
        for (int k = 0; k < 15; ++k)
            if (at(p) == cellColour(k))
                ch = glyphOf(k, digitsOnly);
        bool const separator = ch == ',' || ch == '.' || ch == ' ';
        // A run counts only as whole units: spaces per half cell, a comma or point as exactly one
        // half cell, other glyphs per full cell. Anything else is written as '?' and its length,
        // so a 7-pixel digit run reads "?7".
        if (ch == ' ' && len % (kCell / 2) == 0)
            out.append(size_t(len / (kCell / 2)), ' ');
        else if (separator && len == kCell / 2)
            out += ch;
        else if (!separator && ch != '?' && len % kCell == 0)
            out.append(size_t(len / kCell), ch);
        else
            out += "?" + std::to_string(len);
        p = q;
    }
    return out;
}

class NumberSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        NumberSprite made(0); // the host's cells are chosen by the first sprite made
        // The statics are saved after that first construction, so TearDown puts back the host's
        // choice and not an unset value.
        savedPeriod = NumberSprite::s_nPeriodPos;
        savedComma = NumberSprite::s_nCommaPos;
        // Pinning them to the strip's own point and comma cells makes the expected strings the
        // same on every host.
        NumberSprite::s_nPeriodPos = NumberSprite::kPoint;
        NumberSprite::s_nCommaPos = NumberSprite::kComma;
    }
    void TearDown() override {
        NumberSprite::s_nPeriodPos = savedPeriod;
        NumberSprite::s_nCommaPos = savedComma;
    }

    // Mode 1 gets a 10-cell strip of digits only and every other mode the 15-cell strip; x = 5
    // leaves canvas on both sides, so drawing outside the sprite can be seen.
    static Ref<NumberSprite> make(int mode, int padding = 0) {
        auto s = lang::adoptRef(new NumberSprite(mode));
        s->setImage(strip(mode == 1 ? 10 : 15));
        s->setPadding(padding);
        s->setPosition(5, 2);
        return s;
    }
    // The sprite drawn on a clear canvas, read back over its own width.
    static std::string drawn(NumberSprite& s, bool digitsOnly = false) {
        // At 400 pixels the canvas is wider than the widest case here, 25 half cells or 125 pixels
        // starting at x = 5.
        auto canvas = lang::adoptRef(new Image(400, 12, 1, 0));
        s.drawSprite(*lang::adoptRef(canvas->getGraphics()));
        std::string const inside =
            readGlyphs(*canvas, s.getX(), s.getX() + s.getWidth(), s.getY() + 3, digitsOnly);
        std::vector<uint32_t> const px = sprite_test::pixelsOf(*canvas);
        // Every pixel on that row outside the sprite's x range must still be 0, which catches
        // glyphs drawn past the counted width.
        for (int x = 0; x < 400; ++x)
            if (x < s.getX() || x >= s.getX() + s.getWidth()) {
                EXPECT_EQ(px[size_t((s.getY() + 3) * 400 + x)], 0u) << "drawn outside at " << x;
            }
        return inside;
    }

    int savedPeriod = -1;
    int savedComma = -1;
};

// ---- layout: the glyphs drawn and the half cells counted ----

struct LayoutCase {
    char const* name;
    int mode;
    int padding;
    int value;
    char const* glyphs; // '$' is the sign cell
    // Expected getHalfCells(); the width in pixels is this times 5.
    int halfCells;
};

class NumberLayout : public NumberSpriteTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(NumberLayout, DrawsItsGlyphsRightToLeftInTheCountedWidth) {
    LayoutCase const& c = GetParam();
    auto s = make(c.mode, c.padding);
    s->setNumber(c.value);
    // For Plain 1234567, seven digits of two half cells plus two commas of one each give 16, an
    // 80-pixel width.
    EXPECT_EQ(s->getHalfCells(), c.halfCells);
    EXPECT_EQ(s->getWidth(), c.halfCells * kCell / 2);
    EXPECT_EQ(s->getHeight(), kCellHeight);
    EXPECT_EQ(drawn(*s, c.mode == 1), c.glyphs);
}

// Colons take full cells, while commas and points take half cells. "1:02:05" is five digits and
// two colons, 14 half cells, and "$.05" is a sign, a point and two digits, 2 + 1 + 4 = 7. In the
// mode 4 zero case the empty sign cell reads back as two half-cell spaces, and in mode 1 the minus
// of -42 is not drawn.
INSTANTIATE_TEST_SUITE_P(
    Modes, NumberLayout,
    ::testing::Values(LayoutCase{"Plain", 0, 0, 1234567, "1,234,567", 16},
                      LayoutCase{"PlainThousand", 0, 0, 1000, "1,000", 9},
                      LayoutCase{"PlainZeroPadded", 0, 5, 0, "00,000", 11},
                      LayoutCase{"PlainNegativePadded", 0, 5, -5, "-00,005", 13},
                      LayoutCase{"PlainPadded", 0, 5, 42, "00,042", 11},
                      LayoutCase{"PlainIntMin", 0, 0, INT_MIN, "-2,147,483,648", 25},
                      LayoutCase{"TimeHours", 3, 3, 3725, "1:02:05", 14},
                      LayoutCase{"TimeMinutes", 3, 3, 65, "1:05", 8},
                      LayoutCase{"TimeSeconds", 3, 3, 5, "0:05", 8},
                      LayoutCase{"TimePaddedToHours", 3, 5, 5, "0:00:05", 14},
                      LayoutCase{"TimeHundredHours", 3, 0, 360000, "100:00:00", 18},
                      LayoutCase{"Money", 2, 0, 1234, "$12.34", 11},
                      LayoutCase{"MoneyWhole", 2, 0, 1200, "$12", 6},
                      LayoutCase{"MoneyWholeThousands", 2, 0, 100000, "$1,000", 11},
                      LayoutCase{"MoneyCents", 2, 0, 5, "$.05", 7},
                      LayoutCase{"MoneyTensOfCents", 2, 0, 50, "$.50", 7},
                      LayoutCase{"MoneyZero", 2, 0, 0, "$0", 4},
                      LayoutCase{"MoneyMillions", 2, 0, 123456789, "$1,234,567.89", 23},
                      LayoutCase{"DigitsOnly", 1, 0, 1234567, "1234567", 14},
                      LayoutCase{"DigitsOnlyNegative", 1, 0, -42, "42", 4},
                      LayoutCase{"SignPrefix", 4, 0, 42, "$42", 6},
                      LayoutCase{"SignPrefixThousands", 4, 0, 1234, "$1,234", 11},
                      LayoutCase{"SignPrefixZeroLeavesTheSignCellEmpty", 4, 0, 0, "  0", 4},
                      LayoutCase{"Suffix", 5, 0, 1234, "1,234$", 11}),
    [](auto const& p) { return std::string(p.param.name); });

TEST_F(NumberSpriteTest, TimeModeAnswersSeconds) {
    auto s = make(3, 3);
    // Time mode draws hours, minutes and seconds, but getNumber() returns the seconds that were
    // set, including 360000, which is drawn as 100 hours.
    for (int seconds : {3725, 65, 5, 360000}) {
        s->setNumber(seconds);
        EXPECT_EQ(s->getNumber(), seconds);
    }
}

// ---- separators ----

struct SeparatorCase {
    char const* name;
    char host;
    int periodPos;
    int commaPos;
};

class SeparatorCells : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorCells, FollowTheHostCharacter) {
    SeparatorCase const& c = GetParam();
    int period = -1, comma = -1;
    // Both character arguments get the same host character; period and comma start at -1, so a
    // call that leaves them untouched fails.
    NumberSprite::separatorCells(c.host, c.host, period, comma);
    EXPECT_EQ(period, c.periodPos);
    EXPECT_EQ(comma, c.commaPos);
}

// A point or a comma gives one cell for both, both space kinds give -2, and any other character
// falls back to 4 for the period and 3 for the comma.
INSTANTIATE_TEST_SUITE_P(Host, SeparatorCells,
                         ::testing::Values(SeparatorCase{"Point", '.', 4, 4},
                                           SeparatorCase{"Comma", ',', 3, 3},
                                           SeparatorCase{"Space", ' ', -2, -2},
                                           SeparatorCase{"NoBreakSpace", char(0xA0), -2, -2},
                                           SeparatorCase{"Other", '\'', 4, 3},
                                           SeparatorCase{"None", '\0', 4, 3}),
                         [](auto const& p) { return std::string(p.param.name); });

TEST_F(NumberSpriteTest, TheFirstSpriteChoosesCellsFromTheHost) {
    // The fields start at -1, so these pass only if making the first sprite in SetUp set both
    // statics.
    EXPECT_NE(savedPeriod, -1);
    EXPECT_NE(savedComma, -1);
}

TEST_F(NumberSpriteTest, ASpaceSeparatorLeavesItsHalfCellEmpty) {
    // With both statics at kNoCell each separator becomes an empty half cell, read back as one
    // space; in money mode it stands where the point would be.
    NumberSprite::s_nCommaPos = NumberSprite::kNoCell;
    NumberSprite::s_nPeriodPos = NumberSprite::kNoCell;
    auto plain = make(0);
    plain->setNumber(1234);
    EXPECT_EQ(drawn(*plain), "1 234");
    auto money = make(2);
    money->setNumber(1234);
    EXPECT_EQ(drawn(*money), "$12 34");
}

TEST_F(NumberSpriteTest, SwappedSeparatorsDrawTheirCells) {
    // With the cells swapped, thousands are marked with the point cell and the cents follow the
    // comma cell.
    NumberSprite::s_nCommaPos = NumberSprite::kPoint;
    NumberSprite::s_nPeriodPos = NumberSprite::kComma;
    auto money = make(2);
    money->setNumber(123456);
    EXPECT_EQ(drawn(*money), "$1.234,56");
}

// ---- anchor, kerning and the strip ----

TEST_F(NumberSpriteTest, RightAlignedKeepsItsRightEdge) {
    auto s = make(0);
    // Alignment 2 holds the right edge at the set x: "9" is 10 pixels wide and "10" is 20, so x
    // moves from 190 to 180 while the edge stays at 200.
    s->setAlignment(2);
    s->setPosition(200, 2);
    s->setNumber(9);
    EXPECT_EQ(s->getX() + s->getWidth(), 200);
    s->setNumber(10);
    EXPECT_EQ(s->getX() + s->getWidth(), 200);
    EXPECT_EQ(s->getX(), 180);
    EXPECT_EQ(drawn(*s), "10");
}

TEST_F(NumberSpriteTest, CentredKeepsItsCentre) {
    auto s = make(0);
    // Alignment 1 holds the centre at x = 100: one digit is 10 wide, giving x 95, and three digits
    // are 30 wide, giving x 85.
    s->setAlignment(1);
    s->setPosition(100, 2);
    s->setNumber(5);
    EXPECT_EQ(s->getX(), 95);
    s->setNumber(555);
    EXPECT_EQ(s->getX(), 85);
}

TEST_F(NumberSpriteTest, KerningOverlapsNeighbours) {
    auto s = make(0);
    // Three 10-pixel digits overlap by 2 at each of their two joins: 30 minus 4 is 26.
    s->setKerning(2);
    s->setNumber(123);
    EXPECT_EQ(s->getNumberWidth(), 26);
    EXPECT_EQ(s->getWidth(), 26);
}

TEST_F(NumberSpriteTest, NoStripOrAStripNarrowerThanItsCellsDrawsNothing) {
    // A null image and a 14-pixel strip must both leave the sprite with no width, and drawing must
    // leave every canvas pixel at 0.
    for (int stripWidth : {0, 14}) {
        auto s = make(0);
        s->setNumber(42);
        if (stripWidth == 0)
            s->setImage(nullptr);
        else
            s->setImage(makeImage(stripWidth, kCellHeight, [](int, int) { return 0xFF00FF00u; }));
        EXPECT_EQ(s->getWidth(), 0) << stripWidth;
        auto canvas = lang::adoptRef(new Image(100, 12, 1, 0));
        s->drawSprite(*lang::adoptRef(canvas->getGraphics()));
        for (uint32_t p : sprite_test::pixelsOf(*canvas))
            ASSERT_EQ(p, 0u) << stripWidth;
    }
}

// ---- counting ----

int shown(NumberSprite& s) {
    std::string digits;
    auto canvas = lang::adoptRef(new Image(400, 12, 1, 0));
    s.drawSprite(*lang::adoptRef(canvas->getGraphics()));
    // Row 3 lies inside the cells of a sprite that make() placed at y = 2; commas are dropped so
    // stoi reads the whole number shown.
    for (char c : readGlyphs(*canvas, s.getX(), s.getX() + s.getWidth(), 3, false))
        if (c != ',')
            digits += c;
    return std::stoi(digits);
}

std::vector<int> countFrom(NumberSprite& s, int from, int to, int maxTicks = 300) {
    s.setNumber(from);
    s.countTo(to);
    std::vector<int> seen;
    // The loop stops once counting ends or after maxTicks, so a count that never finishes fails
    // the final check instead of hanging.
    for (int i = 0; i < maxTicks && s.isCounting(); ++i) {
        EXPECT_EQ(s.getNumber(), to) << "the target while counting";
        tick(s, i);
        // Only changes in the shown value are recorded, so ticks that redraw the same number add
        // nothing.
        if (seen.empty() || seen.back() != shown(s))
            seen.push_back(shown(s));
    }
    EXPECT_FALSE(s.isCounting());
    return seen;
}

TEST_F(NumberSpriteTest, CountsUpWithAGrowingStepAndStops) {
    auto s = make(0);
    // The differences grow 1, 2, 3, 4, 5, 7, 9, 11, 14, 17, 21, and the last step stops at 100
    // instead of going past it.
    std::vector<int> const expected = {1, 3, 6, 10, 15, 22, 31, 42, 56, 73, 94, 100};
    EXPECT_EQ(countFrom(*s, 0, 100), expected);
}

TEST_F(NumberSpriteTest, CountsDownInStepsOfFive) {
    auto s = make(0);
    // Counting down, the first steps are 1, 2, 3, 4 and 5, and then every step is 5 until 0.
    std::vector<int> expected = {99, 97, 94, 90, 85, 80};
    for (int v = 75; v >= 0; v -= 5)
        expected.push_back(v);
    EXPECT_EQ(countFrom(*s, 100, 0), expected);
}

TEST_F(NumberSpriteTest, CountingToTheCurrentValueDoesNothing) {
    auto s = make(0);
    s->setNumber(7);
    s->countTo(7);
    EXPECT_FALSE(s->isCounting());
}

TEST_F(NumberSpriteTest, CountsExactlyToTheEndsOfTheRange) {
    struct {
        int from, to;
    } const cases[] = {{INT_MAX - 10, INT_MAX}, {INT_MIN + 10, INT_MIN}, {INT_MIN, INT_MAX}};
    for (auto const& c : cases) {
        auto s = make(0);
        std::vector<int> const seen = countFrom(*s, c.from, c.to);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(s->getNumber(), c.to);
        EXPECT_EQ(s->getHalfCells(), c.to < 0 ? 25 : 23);
    }
}

// ---- set-up and copies ----

TEST_F(NumberSpriteTest, InitReadsPositionAlignmentNumberModeKerningAndPadding) {
    NumberSprite s(0);
    auto picture = strip(15);
    window::ImageArray images(1);
    images[0] = picture;
    // In order these are x 200, y 2, alignment 2, number 3725, mode 3, kerning 0 and padding 3, so
    // the right edge sits at 200 and 3725 seconds draws as 1:02:05.
    int const values[] = {200, 2, 2, 3725, 3, 0, 3};
    lang::IntArray ints(7);
    for (int i = 0; i < 7; ++i)
        ints[i] = values[i];
    ASSERT_TRUE(s.init(images, ints));
    EXPECT_EQ(s.getNumber(), 3725);
    EXPECT_EQ(s.getX() + s.getWidth(), 200);
    EXPECT_EQ(drawn(s), "1:02:05");
}

TEST_F(NumberSpriteTest, InitWithTooLittleChangesNothing) {
    auto picture = strip(15);
    window::ImageArray none(0), one(1);
    one[0] = picture;
    lang::IntArray shortInts(1), ints(2);
    shortInts[0] = ints[0] = ints[1] = 50;
    NumberSprite s(0);
    // One int, or ints with no image, is too little: both calls return false, and x and the width
    // keep their starting 0.
    EXPECT_FALSE(s.init(one, shortInts));
    EXPECT_FALSE(s.init(none, ints));
    EXPECT_EQ(s.getX(), 0);
    EXPECT_EQ(s.getWidth(), 0);
}

TEST_F(NumberSpriteTest, ACopyDrawsTheSame) {
    auto s = make(2);
    s->setKerning(1);
    s->setNumber(123456);
    // copy() returns a raw pointer that is adopted into a Ref; since the copy's drawing must
    // match, it has to carry the number, the kerning and the strip.
    auto c = lang::adoptRef(static_cast<NumberSprite*>(s->copy()));
    EXPECT_STREQ(c->classname(), "NumberSprite");
    EXPECT_EQ(c->getNumber(), 123456);
    EXPECT_EQ(c->getWidth(), s->getWidth());
    EXPECT_EQ(drawn(*c), drawn(*s));
}

} // namespace
