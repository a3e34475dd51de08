/*
 * Tests a text sprite through its public calls: its size from the font's measure plus padding, how
 * each alignment keeps one anchor point while the text or the alignment changes, what an empty
 * text or a missing font does, and how the outline and box looks render. The fixture builds one
 * font and its metrics per test. make creates sprites with blue ink and a red second colour. drawn
 * renders a sprite onto a fresh white canvas and returns the pixels, which the checks scan by
 * exact colour.
 */
#include "sprite/TextSprite.h"

#include "core/IntArray.h"
#include "core/Ref.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Color.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using lang::Ref;
using sprite::TextSprite;
using util::RectangleNM;
using window::Color;
using window::Image;

namespace {

constexpr uint32_t kPaper = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF0000FFu;     // the text colour
constexpr uint32_t kOutline = 0xFFFF0000u; // the outline or box colour
constexpr int kCanvasW = 320;
constexpr int kCanvasH = 100;

struct TextSpriteTest : ::testing::Test {
    Ref<window::Font> font = lang::adoptRef(new window::Font("Helvetica", 1, 24, 0, 0, 0));
    Ref<window::FontMetrics> metrics = lang::adoptRef(font->getFontMetrics());

    Ref<TextSprite> make(unsigned char outline = 0, unsigned char box = 0) {
        // Color receives only the low 24 bits of each constant, so the alpha byte is dropped here,
        // yet the drawn pixels are expected to equal the full opaque constants.
        return lang::adoptRef(new TextSprite(font, Color(int(kInk & 0xFFFFFF)),
                                             Color(int(kOutline & 0xFFFFFF)), outline, box));
    }
    // These two helpers hold the padding the size tests assert: 4 pixels added to the measured
    // string width and 2 to the font height.
    int widthOf(char const* s) { return metrics->stringWidth(lang::String(s)) + 4; }
    int heightOfLine() { return metrics->getHeight() + 2; }

    // A fresh canvas per call means any pixel other than kPaper came from this sprite.
    static std::vector<uint32_t> drawn(TextSprite& s) {
        auto canvas = sprite_test::solidImage(kCanvasW, kCanvasH, kPaper);
        s.drawSprite(*lang::adoptRef(canvas->getGraphics()));
        return sprite_test::pixelsOf(*canvas);
    }
};

uint32_t at(std::vector<uint32_t> const& px, int x, int y) {
    // Row-major index with no bounds check, so callers must keep x and y inside the canvas.
    return px[size_t(y * kCanvasW + x)];
}

// The bounding box of the pixels of exactly one colour; empty when there are none.
RectangleNM extentOf(std::vector<uint32_t> const& px, uint32_t colour) {
    RectangleNM r;
    // Only exact colour matches count, so blended edge pixels of the glyphs fall outside the
    // extent.
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x)
            if (at(px, x, y) == colour)
                sprite::Sprite::addToRect(r, RectangleNM(x, y, 1, 1));
    return r;
}

// ---- size and anchor ----

TEST_F(TextSpriteTest, SizesItselfToTheFontsMeasure) {
    auto s = make();
    s->setText("Puzzle");
    EXPECT_EQ(s->getWidth(), widthOf("Puzzle"));
    EXPECT_EQ(s->getHeight(), heightOfLine());
}

TEST_F(TextSpriteTest, RightAlignedKeepsItsRightEdge) {
    auto s = make();
    // Alignment 2 anchors the right edge: for a width W the sprite sits at x = 300 - W, so x moves
    // left as the text grows.
    s->setAlignment(2);
    s->setPosition(300, 50);
    s->setText("Hi");
    EXPECT_EQ(s->getX() + s->getWidth(), 300);
    s->setText("A much longer text");
    EXPECT_EQ(s->getWidth(), widthOf("A much longer text"));
    EXPECT_EQ(s->getX(), 300 - s->getWidth());
    EXPECT_EQ(s->getY(), 50);
}

TEST_F(TextSpriteTest, CentredKeepsItsCentreAndChangingTheAlignmentKeepsTheAnchor) {
    auto s = make();
    s->setAlignment(1);
    s->setPosition(150, 50);
    s->setText("Centre");
    // The half width comes from a right shift, so an odd width rounds the half down.
    EXPECT_EQ(s->getX(), 150 - (widthOf("Centre") >> 1));
    // Changing the alignment recomputes x from the stored anchor 150, not from the current x.
    s->setAlignment(2);
    EXPECT_EQ(s->getX() + s->getWidth(), 150);
    s->setAlignment(0);
    EXPECT_EQ(s->getX(), 150);
}

TEST_F(TextSpriteTest, AnEmptyTextKeepsTheAnchorAndTheNextGrowsUpwards) {
    auto s = make();
    s->setText("Hello");
    s->setPosition(20, 50);
    EXPECT_EQ(s->getY(), 50);
    s->setText("");
    EXPECT_EQ(s->getWidth(), 0);
    EXPECT_EQ(s->getHeight(), 0);
    EXPECT_EQ(s->getX(), 20);
    EXPECT_EQ(s->getY(), 50);
    s->setText("Hello again");
    EXPECT_EQ(s->getY(), 50);
    // getY still reports the anchor, while the bounding box sits above it, so a new text grows
    // upwards from a bottom line kept 2 pixels below the anchor.
    EXPECT_EQ(s->getBounding()->y + s->getHeight() - 2, 50) << "the bottom line stays";
}

TEST_F(TextSpriteTest, WithoutAFontStays0x0AndDrawsNothing) {
    // Built through the class object, the sprite has no font, so setText cannot measure anything.
    auto made = lang::adoptRef(sprite::s_TextSpriteCLASS.newInstance());
    auto* s = static_cast<TextSprite*>(made.get());
    s->setPosition(10, 40);
    s->setText("Nothing");
    EXPECT_FALSE(s->hasRenderableText());
    EXPECT_EQ(s->getWidth(), 0);
    EXPECT_EQ(s->getHeight(), 0);
    for (uint32_t p : drawn(*s))
        ASSERT_EQ(p, kPaper);
}

// ---- looks ----

struct LookCase {
    char const* name;
    unsigned char outline;
    unsigned char box;
    bool boxFilled;    // the sprite's corner shows the second colour
    bool outlineShown; // the second colour appears around the glyphs
};

class TextLooks : public TextSpriteTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TextLooks, DrawOutlineOrBoxBehindTheText) {
    LookCase const& c = GetParam();
    auto s = make(c.outline, c.box);
    s->setText("Wig");
    s->setPosition(40, 60);
    auto px = drawn(*s);
    // The top comes from the bounding box and not from getY, because getY returns the anchor.
    RectangleNM const bounds(s->getX(), s->getBounding()->y, s->getWidth(), s->getHeight());
    RectangleNM const ink = extentOf(px, kInk);
    ASSERT_GT(ink.width, 0) << "the text is drawn";
    // Opposite corners of the sprite show the second colour only when a box is filled.
    EXPECT_EQ(at(px, bounds.x, bounds.y) == kOutline, c.boxFilled);
    EXPECT_EQ(at(px, bounds.x + bounds.width - 1, bounds.y + bounds.height - 1) == kOutline,
              c.boxFilled);
    RectangleNM const second = extentOf(px, kOutline);
    // The second colour appears at all only when a box or an outline is expected.
    EXPECT_EQ(second.width > 0, c.boxFilled || c.outlineShown);
    if (c.outlineShown) {
        // One pixel around the glyphs on every side.
        EXPECT_EQ(second.x, ink.x - 1);
        EXPECT_EQ(second.y, ink.y - 1);
        EXPECT_EQ(second.x + second.width, ink.x + ink.width + 1);
        EXPECT_EQ(second.y + second.height, ink.y + ink.height + 1);
    }
    if (second.width > 0) {
        // Whatever is drawn in the second colour must stay inside the sprite's bounds.
        EXPECT_EQ(bounds.intersection(second), second) << "inside the sprite";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextLooks,
                         ::testing::Values(LookCase{"Plain", 0, 0, false, false},
                                           LookCase{"Box", 0, 1, true, false},
                                           LookCase{"Outline", 1, 0, false, true},
                                           LookCase{"BothDrawsTheOutlineOnly", 1, 1, false, true}),
                         [](auto const& p) { return std::string(p.param.name); });

TEST_F(TextSpriteTest, AClippedBoxCoversOnlyTheClippedBoundsButTheTextIsWhole) {
    auto s = make(0, 1);
    s->setText("Wig");
    s->setPosition(40, 60);
    auto whole = drawn(*s);
    // A clip 20 pixels wide, starting 10 pixels inside the sprite's left edge and spanning the
    // whole canvas height.
    RectangleNM clip(s->getX() + 10, 0, 20, kCanvasH);
    s->setClip(&clip);
    auto px = drawn(*s);
    RectangleNM const expectedBox = clip.intersection(
        RectangleNM(s->getX(), s->getBounding()->y, s->getWidth(), s->getHeight()));
    RectangleNM const box = extentOf(px, kOutline);
    EXPECT_EQ(box, expectedBox);
    // The ink extent must match the unclipped drawing, so the clip limits only the box.
    EXPECT_EQ(extentOf(px, kInk), extentOf(whole, kInk)) << "the text is not clipped";
}

TEST_F(TextSpriteTest, InitReadsTheAnchorAndTheAlignment) {
    auto s = make();
    s->setText("Init");
    window::ImageArray none(0);
    lang::IntArray ints(3);
    // The integers are the anchor x, the anchor y and the alignment, so alignment 2 puts the right
    // edge at 200.
    ints[0] = 200;
    ints[1] = 70;
    ints[2] = 2;
    ASSERT_TRUE(s->init(none, ints));
    EXPECT_EQ(s->getX() + s->getWidth(), 200);
    EXPECT_EQ(s->getY(), 70);
    lang::IntArray one(1);
    // A single integer is rejected, and y keeps 70 from the previous init.
    EXPECT_FALSE(s->init(none, one));
    EXPECT_EQ(s->getY(), 70);
}

} // namespace
