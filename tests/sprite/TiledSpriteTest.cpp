/*
 * Tests a sprite that repeats one tile image across a rectangle, starting at an offset with gaps
 * between tiles, cut to the sprite's area, an optional clip and an optional exclude rectangle, or
 * that fills a plain colour when it has no tile. Every tile pixel encodes its own coordinates, so
 * expectedTiling can compute the exact value each canvas pixel must hold, and imageMatches
 * compares the drawn canvas with that model. Further tests cover hiding, the area that tick
 * reports as changed after a setter, init from integer arrays in both the tile and the colour
 * form, and copying.
 */
#include "sprite/TiledSprite.h"

#include "core/IntArray.h"
#include "core/Ref.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Color.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using lang::Ref;
using sprite::TiledSprite;
using sprite_test::imageMatches;
using sprite_test::makeImage;
using sprite_test::tick;
using util::RectangleNM;
using window::Image;

namespace {

constexpr int kCanvasW = 140;
constexpr int kCanvasH = 80;
constexpr int kLeft = 10; // the sprite's corner on the canvas
constexpr int kTop = 10;

// Every pixel of a tile tells where in the tile it lies.
uint32_t tilePixel(int tx, int ty) {
    // tx lands in bits 8 to 15 and ty in the low byte under an opaque alpha, so each pixel stays
    // unique while tiles are at most 256 wide and high; for example tilePixel(29, 0) is
    // 0xFF001D00.
    return 0xFF000000u | uint32_t(tx) << 8 | uint32_t(ty);
}

Ref<Image> tile(int w, int h) {
    return makeImage(w, h, tilePixel);
}

Ref<Image> drawn(TiledSprite& s) {
    // The tests treat 0 as the untouched canvas value, and every expectation starts from it.
    auto canvas = lang::adoptRef(new Image(kCanvasW, kCanvasH, 1, 0));
    s.drawSprite(*lang::adoptRef(canvas->getGraphics()));
    return canvas;
}

int floorMod(int a, int b) {
    // Adding b after the first % keeps the result in [0, b) for a positive b even when a is
    // negative; for example floorMod(-7, 30) gives 23.
    return ((a % b) + b) % b;
}

struct TileCase {
    char const* name;
    int w, h;         // the covered area
    int tileW, tileH; // the tile
    int offX, offY, gapX, gapY;
    std::optional<RectangleNM> clip; // in canvas coordinates
    std::optional<RectangleNM> exclude;
    bool drawsNothing;
};

// What a canvas pixel shows: the tile pixel of the tile laid there, cut to the sprite, its
// clip and its exclude rectangle; the canvas's clear pixel elsewhere.
std::vector<uint32_t> expectedTiling(TileCase const& c) {
    std::vector<uint32_t> out(size_t(kCanvasW * kCanvasH), 0);
    // Cases that draw nothing return before the steps are computed, so a step of zero or below, as
    // in the gap cases of minus the tile size, never reaches floorMod.
    if (c.drawsNothing)
        return out;
    int const stepX = c.tileW + c.gapX, stepY = c.tileH + c.gapY;
    for (int py = 0; py < kCanvasH; ++py)
        for (int px = 0; px < kCanvasW; ++px) {
            // rx and ry are relative to the sprite's corner; pixels outside the w by h area stay
            // clear.
            int const rx = px - kLeft, ry = py - kTop;
            if (rx < 0 || ry < 0 || rx >= c.w || ry >= c.h)
                continue;
            if (c.clip && !c.clip->inside(px, py))
                continue;
            if (c.exclude && c.exclude->inside(px, py))
                continue;
            // Nothing is laid before a positive offset. A negative offset starts the first tile
            // outside the sprite, so with offX -10 the pixel at rx 0 shows tile column 10.
            if (rx < c.offX || ry < c.offY)
                continue;
            int const tx = floorMod(rx - c.offX, stepX), ty = floorMod(ry - c.offY, stepY);
            // Positions inside a step but past the tile are the gap and stay clear. With a
            // negative gap the step is shorter than the tile, so the latest tile wins: tile 30 and
            // gap -10 give step 20, and rx 25 shows column 5 of the second tile.
            if (tx < c.tileW && ty < c.tileH)
                out[size_t(py * kCanvasW + px)] = tilePixel(tx, ty);
        }
    return out;
}

class Tiling : public ::testing::TestWithParam<TileCase> {};

TEST_P(Tiling, LaysTilesFromTheOffsetCutToTheSpriteAndItsClip) {
    TileCase const& c = GetParam();
    // The constructor arguments are width, height, tile, offset x and y, then gap x and y.
    TiledSprite s(c.w, c.h, tile(c.tileW, c.tileH), c.offX, c.offY, c.gapX, c.gapY);
    s.setPosition(kLeft, kTop);
    if (c.clip) {
        RectangleNM r = *c.clip;
        s.setClip(&r);
    }
    if (c.exclude) {
        RectangleNM r = *c.exclude;
        s.setExclude(&r);
    }
    auto canvas = drawn(s);
    EXPECT_TRUE(imageMatches(std::string("tiled_") + c.name, *canvas, expectedTiling(c)));
    // Cases that draw nothing are also checked pixel by pixel for the clear value.
    if (c.drawsNothing) {
        for (uint32_t p : sprite_test::pixelsOf(*canvas))
            ASSERT_EQ(p, 0u);
    }
}

// The empty cases each leave no pixel to lay. An offset of 100 equals the width, an offset of 60
// passes the height of 50, gaps of -30 and -31 leave a step of 0 or -1, and a clip at x 120 to 140
// misses the sprite's span of 10 to 110. The clip 200 pixels tall reaches past the sprite, and the
// output is still cut to it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Tiling,
    ::testing::Values(
        TileCase{"OffsetLeft", 100, 50, 30, 30, -10, 0, 0, 0, {}, {}, false},
        TileCase{"Gaps", 100, 50, 10, 10, 0, 0, 5, 5, {}, {}, false},
        TileCase{"OffsetBoth", 100, 50, 30, 30, 7, 12, 0, 0, {}, {}, false},
        TileCase{"Clipped", 100, 50, 30, 30, -10, 0, 0, 0, RectangleNM(35, 15, 40, 25), {}, false},
        TileCase{"ClippedBeyondTheSprite",
                 100,
                 50,
                 30,
                 30,
                 0,
                 0,
                 2,
                 0,
                 RectangleNM(0, 0, 60, 200),
                 {},
                 false},
        TileCase{"Excluded", 100, 50, 30, 30, -10, 0, 0, 0, {}, RectangleNM(20, 20, 30, 10), false},
        TileCase{"OverlappingTiles", 100, 50, 30, 30, 0, 0, -10, -20, {}, {}, false},
        TileCase{"OffsetAtTheWidth", 100, 50, 30, 30, 100, 0, 0, 0, {}, {}, true},
        TileCase{"OffsetBeyondTheHeight", 100, 50, 30, 30, 0, 60, 0, 0, {}, {}, true},
        TileCase{"GapOfMinusTheTileWidth", 100, 50, 30, 30, 0, 0, -30, 0, {}, {}, true},
        TileCase{"GapOfMinusTheTileHeight", 100, 50, 30, 30, 0, 0, 0, -31, {}, {}, true},
        TileCase{"ClipOutsideTheSprite",
                 100,
                 50,
                 30,
                 30,
                 0,
                 0,
                 0,
                 0,
                 RectangleNM(120, 0, 20, 20),
                 {},
                 true}),
    [](auto const& p) { return std::string(p.param.name); });

TEST(TiledSprite, TilesStartWhereTheOffsetAndTheTileSizeSay) {
    // With offset -10 and tile 30, the tiles start at rx -10, 20, 50 and 80, so rx 20, 50 and 80
    // show column 0 and the pixel left of each shows column 29.
    TiledSprite s(100, 50, tile(30, 30), -10, 0, 0, 0);
    s.setPosition(kLeft, kTop);
    auto canvas = drawn(s);
    std::vector<uint32_t> const px = sprite_test::pixelsOf(*canvas);
    auto at = [&](int rx, int ry) { return px[size_t((kTop + ry) * kCanvasW + kLeft + rx)]; };
    for (int rx : {20, 50, 80})
        for (int ry : {0, 30}) {
            EXPECT_EQ(at(rx, ry), tilePixel(0, 0)) << rx << "," << ry;
            EXPECT_EQ(at(rx - 1, ry), tilePixel(29, 0)) << rx << "," << ry;
        }
    EXPECT_EQ(at(0, 0), tilePixel(10, 0)) << "the first tile is cut at the left edge";
    // (99 + 10) mod 30 = 19 and 49 mod 30 = 19, which gives tile pixel (19, 19).
    EXPECT_EQ(at(99, 49), tilePixel(19, 19)) << "the last tile is cut at the corner";
    // The pixels just right of and just below the 100 by 50 area stay clear.
    EXPECT_EQ(px[size_t(kTop * kCanvasW + kLeft + 100)], 0u);
    EXPECT_EQ(px[size_t((kTop + 50) * kCanvasW + kLeft)], 0u);
}

// ---- the colour form ----

TEST(TiledSprite, WithoutATileFillsItsColourInsideTheClip) {
    for (bool clipped : {false, true}) {
        TiledSprite s;
        s.setSize(50, 30);
        s.setPosition(kLeft, kTop);
        s.setColor(window::Color(255, 0, 0));
        RectangleNM clipRect(40, 0, 100, 25), excludeRect(kLeft, kTop, 5, 5);
        if (clipped) {
            s.setClip(&clipRect);
            s.setExclude(&excludeRect); // not applied to the colour
        }
        auto canvas = drawn(s);
        std::vector<uint32_t> expected(size_t(kCanvasW * kCanvasH), 0);
        for (int py = kTop; py < kTop + 30; ++py)
            for (int px = kLeft; px < kLeft + 50; ++px)
                if (!clipped || clipRect.inside(px, py))
                    expected[size_t(py * kCanvasW + px)] = 0xFFFF0000u;
        EXPECT_TRUE(
            imageMatches(clipped ? "tiled_colour_clipped" : "tiled_colour", *canvas, expected));
    }
}

TEST(TiledSprite, AHiddenSpriteDrawsNothing) {
    TiledSprite s(20, 20, tile(5, 5), 0, 0, 0, 0);
    // show(0) hides the sprite, and tick runs before the drawing.
    s.show(0);
    tick(s);
    for (uint32_t p : sprite_test::pixelsOf(*drawn(s)))
        ASSERT_EQ(p, 0u);
}

// ---- changes and marks ----

TEST(TiledSprite, SettingTheTileKeepsTheSizeAndMarksOnce) {
    TiledSprite s(100, 50, tile(30, 30), 0, 0, 0, 0);
    s.setPosition(kLeft, kTop);
    tick(s);
    // A tile 90 pixels tall leaves the sprite at 100 by 50; only the reported tile height changes.
    s.setImage(tile(7, 90));
    EXPECT_EQ(s.getWidth(), 100);
    EXPECT_EQ(s.getHeight(), 50);
    EXPECT_EQ(s.getImageHeight(), 90);
    auto h = tick(s);
    EXPECT_TRUE(h.changed);
    // The next tick reports the sprite's whole area on the canvas as changed.
    EXPECT_EQ(h.rect, RectangleNM(kLeft, kTop, 100, 50));
    s.setImage(nullptr);
    EXPECT_EQ(s.getImageHeight(), 0);
}

TEST(TiledSprite, ColourGapAndOffsetMarkTheArea) {
    // Setting the size to the size it already has must still mark the area.
    std::vector<void (*)(TiledSprite&)> const changes = {
        [](TiledSprite& s) { s.setColor(window::Color(1, 2, 3)); },
        [](TiledSprite& s) { s.setGap(1, 1); }, [](TiledSprite& s) { s.setOffset(3, 3); },
        [](TiledSprite& s) { s.setSize(100, 50); }};
    for (auto change : changes) {
        // Each change gets a fresh sprite, so an earlier change cannot affect the next mark.
        TiledSprite s(100, 50, tile(30, 30), 0, 0, 0, 0);
        s.setPosition(kLeft, kTop);
        tick(s);
        change(s);
        auto h = tick(s);
        EXPECT_TRUE(h.changed);
        EXPECT_EQ(h.rect, RectangleNM(kLeft, kTop, 100, 50));
    }
}

// ---- set-up and copies ----

lang::IntArray& fill(lang::IntArray& a, std::vector<int> const& v) {
    // The array is resized to the vector's length before the copy, and returning it lets a call
    // pass it inline.
    a.setSize(int(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        a[int(i)] = v[i];
    return a;
}

TEST(TiledSprite, InitReadsTheTileForm) {
    auto t = tile(10, 10);
    window::ImageArray images(1);
    images[0] = t;
    lang::IntArray ints;
    TiledSprite s;
    // Tile form: x, y, width, height, offset x and y, gap x and y, matched by the model case
    // below.
    ASSERT_TRUE(s.init(images, fill(ints, {kLeft, kTop, 50, 40, 2, 3, 5, 5})));
    EXPECT_EQ(s.getWidth(), 50);
    EXPECT_EQ(s.getHeight(), 40);
    TileCase const c{"init", 50, 40, 10, 10, 2, 3, 5, 5, {}, {}, false};
    EXPECT_TRUE(imageMatches("tiled_init", *drawn(s), expectedTiling(c)));
}

TEST(TiledSprite, InitReadsTheColourForm) {
    window::ImageArray none(0);
    lang::IntArray ints;
    TiledSprite s;
    // Colour form: red, green, blue, then x, y, width and height, so (0, 0, 255) draws 0xFF0000FF
    // and row kTop + 10, just below the 10-pixel height, stays clear.
    ASSERT_TRUE(s.init(none, fill(ints, {0, 0, 255, kLeft, kTop, 20, 10})));
    EXPECT_EQ(s.getX(), kLeft);
    EXPECT_EQ(s.getWidth(), 20);
    std::vector<uint32_t> const px = sprite_test::pixelsOf(*drawn(s));
    EXPECT_EQ(px[size_t(kTop * kCanvasW + kLeft)], 0xFF0000FFu);
    EXPECT_EQ(px[size_t((kTop + 10) * kCanvasW + kLeft)], 0u);
}

TEST(TiledSprite, InitWithTooFewIntegersChangesNothing) {
    auto t = tile(10, 10);
    window::ImageArray one(1), none(0);
    one[0] = t;
    lang::IntArray ints;
    TiledSprite s;
    // Three integers with a tile and six without are both rejected, and the sprite keeps its
    // default position, size and tile height.
    EXPECT_FALSE(s.init(one, fill(ints, {1, 2, 3})));
    EXPECT_FALSE(s.init(none, fill(ints, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(s.getX(), 0);
    EXPECT_EQ(s.getWidth(), 0);
    EXPECT_EQ(s.getImageHeight(), 0);
}

TEST(TiledSprite, ACopyTilesTheSame) {
    TiledSprite s(100, 50, tile(30, 30), 4, 5, 3, 2);
    s.setPosition(kLeft, kTop);
    // copy returns a plain pointer that adoptRef takes over. The copy must report the same class
    // name and draw identical pixels.
    auto c = lang::adoptRef(static_cast<TiledSprite*>(s.copy()));
    EXPECT_STREQ(c->classname(), "TiledSprite");
    EXPECT_EQ(sprite_test::pixelsOf(*drawn(*c)), sprite_test::pixelsOf(*drawn(s)));
}

} // namespace
