/*
 * Tests Sprite: which changes mark it for redraw and what area nextFrame hands over, how it draws
 * with clip, exclude, alpha and colour balance, and how it hit-tests its bounds and pixels. It
 * also covers how findOpaquePixel scans and how init and copy set a sprite up. Most tests start
 * from a sprite cleaned by one tick, so only the change under test is marked. Drawing results are
 * checked pixel by pixel against images drawn directly by the graphics classes with the same
 * parameters. Image-loading tests switch the DataLoader policy through a scope guard that restores
 * it.
 */
#include "sprite/Sprite.h"

#include "core/IntArray.h"
#include "core/Region.h"
#include "sprite/DataLoader.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Color.h"
#include "window/FancyHelper.h"
#include "window/GraphicsI.h"
#include "window/GraphicsW.h"
#include "window/ImageArray.h"
#include "window/ShadowBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using lang::Ref;
using sprite::Sprite;
using sprite_test::Handover;
using sprite_test::makeImage;
using sprite_test::solidImage;
using sprite_test::tick;
using util::RectangleNM;
using window::Image;

namespace {

// Opaque in ARGB.
constexpr uint32_t kRed = 0xFFCC0000u;

// A clean sprite at (10, 20) of 30 x 40 with an image.
Ref<Sprite> spriteAt10x20() {
    auto s = lang::adoptRef(new Sprite());
    s->setImage(solidImage(30, 40, kRed));
    s->setPosition(10, 20);
    tick(*s);
    return s;
}

// ---- marking ----

struct MarkCase {
    char const* name;
    std::function<void(Sprite&)> setUp; // before the sprite is cleaned; may be empty
    std::function<void(Sprite&)> change;
    bool changed;
    RectangleNM marked; // the rectangle and the region's bounds
};

class Marking : public ::testing::TestWithParam<MarkCase> {};

// The rectangle and the region's bounds must agree, and a second tick must report nothing.
TEST_P(Marking, MarksExactlyTheAreasThatChange) {
    MarkCase const& c = GetParam();
    auto s = spriteAt10x20();
    // Set-up is handed over first so its marks do not count.
    if (c.setUp) {
        c.setUp(*s);
        tick(*s);
    }
    c.change(*s);
    Handover h = tick(*s);
    EXPECT_EQ(h.changed, c.changed);
    EXPECT_EQ(h.rect, c.marked);
    EXPECT_EQ(h.region, c.marked);
    EXPECT_FALSE(tick(*s).changed) << "marks are handed over once";
}

// The zero rectangle, which is what extentsOf gives for an empty region.
RectangleNM const kNone;
RectangleNM const kBounds(10, 20, 30, 40);
RectangleNM rect(int x, int y, int w, int h) {
    return RectangleNM(x, y, w, h);
}

// A move marks the old and new places: from (10, 20) to (15, 25) at 30 x 40, the union reaches
// (45, 65), so it is 35 x 45. forcePosition, a move while hidden, and changes to exclude, shadow
// offset or image loading mark nothing. Alpha 128 and colour balance 128 are neutral and mark
// nothing. A resize to 50 x 10 marks its union with 30 x 40, which is 50 x 40. A null image keeps
// the size.
INSTANTIATE_TEST_SUITE_P(
    Operations, Marking,
    ::testing::Values(
        MarkCase{"MoveToTheSamePlace", {}, [](Sprite& s) { s.setPosition(10, 20); }, false, kNone},
        MarkCase{"Move", {}, [](Sprite& s) { s.setPosition(15, 25); }, true, rect(10, 20, 35, 45)},
        MarkCase{"ForcePosition", {}, [](Sprite& s) { s.forcePosition(50, 60); }, false, kNone},
        MarkCase{"MoveByNothing", {}, [](Sprite& s) { s.movePosition(0, 0); }, false, kNone},
        MarkCase{
            "MoveBy", {}, [](Sprite& s) { s.movePosition(5, -5); }, true, rect(10, 15, 35, 45)},
        MarkCase{"SameSize", {}, [](Sprite& s) { s.setSize(30, 40); }, false, kNone},
        MarkCase{"Resize", {}, [](Sprite& s) { s.setSize(50, 10); }, true, rect(10, 20, 50, 40)},
        MarkCase{"Hide", {}, [](Sprite& s) { s.show(0); }, true, kBounds},
        MarkCase{"ShowWhenShown", {}, [](Sprite& s) { s.show(1); }, false, kNone},
        MarkCase{"ShowWhenHidden", [](Sprite& s) { s.show(0); }, [](Sprite& s) { s.show(1); }, true,
                 kBounds},
        MarkCase{"MoveWhileHidden", [](Sprite& s) { s.show(0); },
                 [](Sprite& s) { s.setPosition(100, 100); }, false, kNone},
        MarkCase{"HideThenShowInOneFrame",
                 {},
                 [](Sprite& s) {
                     // Hiding and showing again within one frame still marks the bounds.
                     s.show(0);
                     s.show(1);
                 },
                 true,
                 kBounds},
        MarkCase{"Clip",
                 {},
                 [](Sprite& s) {
                     RectangleNM clip(0, 0, 20, 30);
                     s.setClip(&clip);
                 },
                 true,
                 kBounds},
        MarkCase{"ClipWhenClipped",
                 [](Sprite& s) {
                     RectangleNM clip(0, 0, 20, 30);
                     s.setClip(&clip);
                 },
                 [](Sprite& s) {
                     // The old clip meets the sprite in (10, 20, 10, 10) and the new one in (20,
                     // 30, 20, 30); their union is (10, 20, 30, 40).
                     RectangleNM clip(20, 30, 100, 100);
                     s.setClip(&clip);
                 },
                 true, rect(10, 20, 30, 40)},
        MarkCase{"Exclude",
                 {},
                 [](Sprite& s) {
                     RectangleNM r(12, 22, 5, 5);
                     s.setExclude(&r);
                 },
                 false,
                 kNone},
        MarkCase{"ShadowOffset", {}, [](Sprite& s) { s.setShadowOffset(4, 4, 1); }, false, kNone},
        MarkCase{"UnloadAndReloadImage",
                 {},
                 [](Sprite& s) {
                     s.unloadImage();
                     s.reloadImage();
                 },
                 false,
                 kNone},
        MarkCase{"EqualAlpha", {}, [](Sprite& s) { s.setAlpha(128); }, false, kNone},
        MarkCase{"Alpha", {}, [](Sprite& s) { s.setAlpha(64); }, true, kBounds},
        MarkCase{"AlphaBalance", {}, [](Sprite& s) { s.setAlphaBalance(0); }, true, kBounds},
        MarkCase{"NeutralColorBalance",
                 {},
                 [](Sprite& s) { s.setColorBalance(128, 128, 128, 128); },
                 false,
                 kNone},
        MarkCase{"ColorBalance",
                 {},
                 [](Sprite& s) { s.setColorBalance(128, 64, 128, 128); },
                 true,
                 kBounds},
        MarkCase{"ImageOfAnotherSize",
                 {},
                 [](Sprite& s) { s.setImage(solidImage(50, 10, kRed)); },
                 true,
                 rect(10, 20, 50, 40)},
        MarkCase{
            "NullImageKeepsTheSize", {}, [](Sprite& s) { s.setImage(nullptr); }, true, kBounds},
        MarkCase{"RightEdgeAtTheOrigin",
                 [](Sprite& s) {
                     // Spans x from -20 to 0, so its right edge touches the origin and hiding it
                     // is still marked.
                     s.setPosition(-20, 20);
                     s.setSize(20, 40);
                 },
                 [](Sprite& s) { s.show(0); }, true, rect(-20, 20, 20, 40)},
        MarkCase{"WhollyLeftOfTheOrigin",
                 [](Sprite& s) {
                     // Ends one pixel left of the origin, so hiding it marks nothing.
                     s.setPosition(-21, 20);
                     s.setSize(20, 40);
                 },
                 [](Sprite& s) { s.show(0); }, false, kNone},
        MarkCase{"NoSize", [](Sprite& s) { s.setSize(0, 0); },
                 [](Sprite& s) {
                     // With no size, neither the move nor the hide marks anything. A width of -1
                     // in the next case likewise blocks marking.
                     s.setPosition(1, 1);
                     s.show(0);
                 },
                 false, kNone},
        MarkCase{"SizeNotKnownYet", [](Sprite& s) { s.setSize(-1, 40); },
                 [](Sprite& s) { s.setPosition(1, 1); }, false, kNone}),
    [](auto const& p) { return std::string(p.param.name); });

TEST(SpriteMarking, ANewSpriteOfNoSizeIsNeverMarked) {
    // A sprite never given an image or size marks nothing, even when hidden and shown again.
    Sprite s;
    s.setPosition(5, 5);
    s.show(0);
    s.show(1);
    EXPECT_FALSE(tick(s).changed);
}

TEST(SpriteMarking, VisibilityReachesDrawingAtTheNextTick) {
    auto s = spriteAt10x20();
    // visible() follows show() at once, but visibleNow() changes only at the next tick, so showing
    // again before the tick leaves it true.
    s->show(0);
    EXPECT_FALSE(s->visible());
    EXPECT_TRUE(s->visibleNow());
    s->show(1);
    EXPECT_TRUE(s->visibleNow());
    s->show(0);
    tick(*s);
    EXPECT_FALSE(s->visibleNow());
}

TEST(SpriteMarking, BoundsAreTheClipMeetingTheRectangleAndHitTestsUseTheLastComputed) {
    auto s = spriteAt10x20();
    RectangleNM clip(0, 0, 20, 30);
    // The clip (0, 0, 20, 30) meets the sprite's (10, 20, 30, 40) in (10, 20, 10, 10), so (19, 29)
    // is inside and (20, 29) is not.
    s->setClip(&clip);
    EXPECT_EQ(*s->getBounding(), rect(10, 20, 10, 10));
    EXPECT_TRUE(s->hittest(19, 29));
    EXPECT_FALSE(s->hittest(20, 29));
    // hittest uses the bounds from the last getBounding call. After the move, the old place still
    // hits until the bounds are computed again.
    s->forcePosition(100, 100);
    EXPECT_TRUE(s->hittest(15, 25)) << "bounds not recomputed since the move";
    s->setClip(nullptr);
    EXPECT_EQ(*s->getBounding(), rect(100, 100, 30, 40));
    EXPECT_TRUE(s->hittest(129, 139));
}

TEST(SpriteMarking, MarksFromAnotherThreadAreAllCollected) {
    // Marks move rightwards, so each frame's rectangle covers only the marks of that frame: a
    // lost mark leaves a column uncovered.
    constexpr int kMarks = 10000;
    Sprite s;
    util::Region collected;
    std::atomic<bool> done{false};
    // Both threads pass the latch together, so the marking overlaps the collecting frames.
    std::latch start(2);
    std::thread marker([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kMarks; ++i) {
            RectangleNM r(i, 0, 1, 1);
            s.addToBounding(r);
        }
        done = true;
    });
    start.arrive_and_wait();
    int frames = 0;
    auto collect = [&] {
        RectangleNM r;
        s.nextFrame(frames++, r, collected);
    };
    while (!done)
        collect();
    marker.join();
    // A last frame after the join collects the marks made after the loop's final frame.
    collect();
    int missing = 0;
    for (int i = 0; i < kMarks; ++i)
        missing += !collected.inRegion(RectangleNM(i, 0, 1, 1));
    EXPECT_EQ(missing, 0);
    // The union of all marks must be exactly the 10000 columns of row 0.
    EXPECT_EQ(sprite_test::extentsOf(collected), rect(0, 0, kMarks, 1));
}

// ---- drawing ----

constexpr uint32_t kBackground = 0xFF203040u;
// A 24 x 20 target with the sprite at (5, 7), inside the target on every side.
constexpr int kTargetW = 24, kTargetH = 20;
constexpr int kSx = 5, kSy = 7;

// A 6 x 4 picture with a different colour in each pixel.
Ref<Image> picture(uint32_t alpha) {
    // Red 40 x and green 60 y give every pixel of the 6 x 4 picture its own colour, so a pixel
    // drawn at the wrong place shows.
    return makeImage(6, 4, [alpha](int x, int y) {
        return (alpha << 24) | uint32_t(40 * x) << 16 | uint32_t(60 * y) << 8 | 0x33u;
    });
}

Ref<Sprite> pictureSprite(uint32_t alpha) {
    auto s = lang::adoptRef(new Sprite());
    s->setImage(picture(alpha));
    s->setPosition(kSx, kSy);
    return s;
}

struct OpaqueDrawCase {
    char const* name;
    std::function<void(Sprite&)> setUp;
    std::function<bool(int, int)> drawn; // target pixel inside the sprite's rectangle
};

class OpaqueDrawing : public ::testing::TestWithParam<OpaqueDrawCase> {};

TEST_P(OpaqueDrawing, CopiesThePictureWhereItIsDrawnAndNothingElse) {
    OpaqueDrawCase const& c = GetParam();
    auto target = solidImage(kTargetW, kTargetH, kBackground);
    auto s = pictureSprite(0xFF);
    // The set-up is ticked so that hiding reaches the state drawing uses.
    c.setUp(*s);
    tick(*s);
    auto g = lang::adoptRef(target->getGraphics());
    s->drawSprite(*g);
    Ref<Image> source = picture(0xFF);
    // Background everywhere, with the picture's pixel wherever the case's predicate says it is
    // drawn.
    std::vector<uint32_t> expected(size_t(kTargetW * kTargetH), kBackground);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (c.drawn(kSx + x, kSy + y))
                expected[size_t((kSy + y) * kTargetW + kSx + x)] =
                    source->getImageBuffer()[y * 6 + x];
    EXPECT_TRUE(sprite_test::imageMatches(std::string("opaque-") + c.name, *target, expected));
}

bool inside(RectangleNM const& r, int x, int y) {
    return r.inside(x, y);
}

// The clip (6, 8, 3, 10) meets the sprite's (5, 7, 6, 4) in columns 6 to 8 and rows 8 to 10. The
// exclude (7, 7, 2, 2) removes a 2 x 2 block at its top, and with both the drawn part is the clip
// less the exclude. Calling getFancy() without changing anything must still give the plain copy. A
// hidden sprite or alpha 0 draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpaqueDrawing,
    ::testing::Values(
        OpaqueDrawCase{"Plain", [](Sprite&) {}, [](int, int) { return true; }},
        OpaqueDrawCase{"NeutralParameters", [](Sprite& s) { s.getFancy(); },
                       [](int, int) { return true; }},
        OpaqueDrawCase{"Clip",
                       [](Sprite& s) {
                           RectangleNM clip(6, 8, 3, 10);
                           s.setClip(&clip);
                       },
                       [](int x, int y) { return inside(RectangleNM(6, 8, 3, 10), x, y); }},
        OpaqueDrawCase{"Exclude",
                       [](Sprite& s) {
                           RectangleNM ex(7, 7, 2, 2);
                           s.setExclude(&ex);
                       },
                       [](int x, int y) { return !inside(RectangleNM(7, 7, 2, 2), x, y); }},
        OpaqueDrawCase{"ClipAndExclude",
                       [](Sprite& s) {
                           RectangleNM clip(5, 8, 6, 3), ex(9, 7, 5, 2);
                           s.setClip(&clip);
                           s.setExclude(&ex);
                       },
                       [](int x, int y) {
                           return inside(RectangleNM(5, 8, 6, 3), x, y) &&
                                  !inside(RectangleNM(9, 7, 5, 2), x, y);
                       }},
        OpaqueDrawCase{"Hidden", [](Sprite& s) { s.show(0); }, [](int, int) { return false; }},
        OpaqueDrawCase{"AlphaZero", [](Sprite& s) { s.setAlpha(0); },
                       [](int, int) { return false; }}),
    [](auto const& p) { return std::string(p.param.name); });

struct BlendCase {
    char const* name;
    int alpha, red, green, blue;
};

class BlendedDrawing : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendedDrawing, DrawsAsTheContextsBlitterWithTheSameParameters) {
    BlendCase const& c = GetParam();
    auto s = pictureSprite(0x90);
    s->setColorBalance(c.alpha, c.red, c.green, c.blue);
    auto target = solidImage(kTargetW, kTargetH, kBackground);
    auto g = lang::adoptRef(target->getGraphics());
    s->drawSprite(*g);
    // Drawing must leave the context's blitter back at the neutral alpha balance of 128.
    EXPECT_EQ(g->getFancyHelper()->getAlphaBalance(), 128) << "the context's blitter is reset";

    auto reference = solidImage(kTargetW, kTargetH, kBackground);
    // The reference blits through its own FancyHelper given the same balance, so the sprite must
    // draw exactly as the graphics would with those parameters.
    auto blitter = lang::adoptRef(new window::FancyHelper());
    blitter->setColorBalance(c.alpha, c.red, c.green, c.blue);
    window::GraphicsI rg(*reference, blitter);
    Ref<Image> source = picture(0x90);
    // The picture carries alpha 0x90, and this flag makes the reference blend it.
    source->setHasAlpha(1);
    rg.drawImage(*source, kSx, kSy);
    std::vector<uint32_t> expected = sprite_test::pixelsOf(*reference);
    // Guards against a draw that does nothing, which would leave both images equal to the
    // background and pass the comparison.
    EXPECT_NE(expected, std::vector<uint32_t>(expected.size(), kBackground)) << "drew something";
    EXPECT_TRUE(sprite_test::imageMatches(std::string("blend-") + c.name, *target, expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendedDrawing,
                         ::testing::Values(BlendCase{"Neutral", 128, 128, 128, 128},
                                           BlendCase{"AlphaQuarter", 64, 128, 128, 128},
                                           BlendCase{"Balanced", 100, 200, 64, 128}),
                         [](auto const& p) { return std::string(p.param.name); });

TEST(SpriteDrawing, NeutralParametersDrawAsAPlainImage) {
    auto target = solidImage(kTargetW, kTargetH, kBackground);
    auto reference = solidImage(kTargetW, kTargetH, kBackground);
    auto s = pictureSprite(0x90);
    // Alpha 128 is neutral, so the result must equal a plain drawImage of the same picture.
    s->setAlpha(128);
    s->drawSprite(*lang::adoptRef(target->getGraphics()));
    Ref<Image> source = picture(0x90);
    lang::adoptRef(reference->getGraphics())->drawImage(*source, kSx, kSy);
    EXPECT_TRUE(sprite_test::imageMatches("plain", *target, sprite_test::pixelsOf(*reference)));
}

TEST(SpriteDrawing, OnAWindowWithoutABlitterASpriteWithAlphaIsCopied) {
    // Window graphics over a shadow buffer; the checks below expect alpha 64 to have no effect
    // here.
    window::ShadowBuffer buffer(kTargetW, kTargetH);
    auto g = lang::adoptRef(new window::GraphicsW(&buffer));
    auto s = pictureSprite(0x40);
    s->setAlpha(64);
    s->drawSprite(*g);
    Ref<Image> source = picture(0x40);
    int copied = 0, wrong = 0;
    for (int y = 0; y < kTargetH; ++y)
        for (int x = 0; x < kTargetW; ++x) {
            // Only the colour bytes are compared; the buffer's alpha byte is masked off.
            uint32_t const got = buffer.getPixels()[y * kTargetW + x] & 0xFFFFFFu;
            bool const in = RectangleNM(kSx, kSy, 6, 4).inside(x, y);
            uint32_t const want =
                in ? source->getImageBuffer()[(y - kSy) * 6 + (x - kSx)] & 0xFFFFFFu : 0u;
            wrong += got != want;
            // All 24 pixels of the 6 x 4 picture must be copied unblended, and nothing else may
            // change.
            copied += in && got == want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(copied, 24);
}

TEST(SpriteDrawing, BoundsAreOutlinedInBlueAndWhenHiddenInGray) {
    for (bool hidden : {false, true}) {
        auto target = solidImage(kTargetW, kTargetH, 0);
        auto s = pictureSprite(0xFF);
        if (hidden) {
            // Hiding takes effect at the tick, and the outline colour follows it.
            s->show(0);
            tick(*s);
        }
        s->drawBounds(*lang::adoptRef(target->getGraphics()));
        uint32_t const colour =
            (hidden ? window::Color::gray : window::Color::blue).getRGB() | 0xFF000000u;
        std::vector<uint32_t> expected(size_t(kTargetW * kTargetH), 0);
        // A one-pixel outline along the edges of the 6 x 4 rectangle, in opaque blue or gray.
        for (int y = kSy; y < kSy + 4; ++y)
            for (int x = kSx; x < kSx + 6; ++x)
                if (x == kSx || x == kSx + 5 || y == kSy || y == kSy + 3)
                    expected[size_t(y * kTargetW + x)] = colour;
        EXPECT_TRUE(
            sprite_test::imageMatches(hidden ? "bounds-hidden" : "bounds", *target, expected));
    }
}

// ---- hit tests on pixels ----

struct HitCase {
    int x, y;
    bool hit;
};

TEST(SpriteHitTest, HitsWherethePixelIsNotTransparent) {
    // 4 x 3 at (10, 20): alpha 1 at (0, 0), 0 at (1, 0), 255 elsewhere.
    auto s = lang::adoptRef(new Sprite());
    // Alpha 1 counts as a hit and alpha 0 does not; points off the 4 x 3 image miss.
    s->setImage(makeImage(4, 3, [](int x, int y) {
        return x == 0 && y == 0 ? 0x01FFFFFFu : x == 1 && y == 0 ? 0x00FFFFFFu : 0xFF000000u;
    }));
    s->setPosition(10, 20);
    HitCase const cases[] = {{10, 20, true},  {11, 20, false}, {13, 22, true}, {14, 22, false},
                             {13, 23, false}, {9, 21, false},  {12, 19, false}};
    for (HitCase const& c : cases)
        EXPECT_EQ(s->hittestImage(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST(SpriteHitTest, WithoutAnImageTheBoundsDecideAndWithoutPixelsNothingHits) {
    Sprite s;
    s.setSize(5, 5);
    // Without an image, the bounds decide, and hittestImage uses the bounds computed by this call.
    s.getBounding();
    EXPECT_TRUE(s.hittestImage(2, 2));
    EXPECT_FALSE(s.hittestImage(6, 2));

    auto failed = lang::adoptRef(new Image(lang::String("no-such-picture.png")));
    // The file cannot be loaded, so the image is invalid and has no pixels, and nothing hits even
    // inside the set size.
    ASSERT_FALSE(failed->valid());
    s.setImage(failed);
    s.setSize(5, 5);
    EXPECT_FALSE(s.hittestImage(2, 2));
}

struct OpaqueScanCase {
    char direction;
    int threshold;
    bool found;
    int x, y; // after the call
};

class FindOpaquePixel : public ::testing::TestWithParam<OpaqueScanCase> {};

// 8 x 8 at (10, 20): column 1 and row 2 carry the alphas below, every other pixel is clear.
uint8_t const kColumn1[8] = {0, 10, 50, 100, 127, 128, 255, 40};
uint8_t const kRow2[8] = {0, 50, 0, 128, 255, 0, 130, 10};

// From column 1, row 2, the scan runs from the named edge along that column or row and stores the
// first pixel whose alpha is at least the threshold. From the top with 128, column 1 holds 0, 10,
// 50, 100, 127, 128, so row 5 is found and y becomes 25. From the right with 128, row 2 ends 10,
// 130, so x becomes 16.
TEST_P(FindOpaquePixel, StoresTheFirstPixelFromTheEdgeAtTheThreshold) {
    OpaqueScanCase const& c = GetParam();
    auto s = lang::adoptRef(new Sprite());
    s->setImage(makeImage(8, 8, [](int x, int y) {
        uint32_t a = x == 1 ? kColumn1[y] : y == 2 ? kRow2[x] : 0;
        return a << 24 | 0x808080u;
    }));
    s->setPosition(10, 20);
    int x = 11, y = 22; // column 1, row 2
    EXPECT_EQ(s->findOpaquePixel(x, y, c.direction, c.threshold), c.found);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

// Threshold 0 takes the very first pixel from the edge, alpha 0 included. An unknown direction
// returns false and leaves x and y as they were.
INSTANTIATE_TEST_SUITE_P(
    Directions, FindOpaquePixel,
    ::testing::Values(OpaqueScanCase{'T', 0, true, 11, 20}, OpaqueScanCase{'T', 128, true, 11, 25},
                      OpaqueScanCase{'T', 255, true, 11, 26}, OpaqueScanCase{'B', 0, true, 11, 27},
                      OpaqueScanCase{'B', 128, true, 11, 26},
                      OpaqueScanCase{'B', 255, true, 11, 26}, OpaqueScanCase{'L', 0, true, 10, 22},
                      OpaqueScanCase{'L', 128, true, 13, 22},
                      OpaqueScanCase{'L', 255, true, 14, 22}, OpaqueScanCase{'R', 0, true, 17, 22},
                      OpaqueScanCase{'R', 128, true, 16, 22},
                      OpaqueScanCase{'R', 255, true, 14, 22},
                      OpaqueScanCase{'X', 0, false, 11, 22}));

TEST(SpriteHitTest, FindOpaquePixelOutsideTheImageOrWithoutPixelsFindsNothing) {
    auto s = lang::adoptRef(new Sprite());
    s->setImage(solidImage(8, 8, 0xFF000000u));
    s->setPosition(10, 20);
    // Each start lies outside the image in the coordinate that picks the column or row to scan: x
    // 18 and 9 for T and B, y 28 and 19 for L and R.
    struct {
        int x, y;
        char direction;
    } const outside[] = {{18, 22, 'T'}, {9, 22, 'B'}, {11, 28, 'L'}, {11, 19, 'R'}};
    for (auto const& c : outside) {
        int x = c.x, y = c.y;
        EXPECT_FALSE(s->findOpaquePixel(x, y, c.direction, 0)) << c.direction;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // An image that fails to load has no pixels, so the scan finds nothing and y stays.
    s->setImage(lang::adoptRef(new Image(lang::String("no-such-picture.png"))));
    int x = 11, y = 22;
    EXPECT_FALSE(s->findOpaquePixel(x, y, 'T', 0));
    EXPECT_EQ(y, 22);
}

// ---- set-up and copying ----

// Reads a sprite's image, which only subclasses see.
struct Peek : Sprite {
    // The member pointer is taken through Peek, which may name the protected member, and is then
    // applied to any Sprite.
    static Image* imageOf(Sprite& s) { return (s.*(&Peek::image)).get(); }
};

// Restores the image-load policy at the end of the scope.
struct LoadPolicy {
    // setAlwaysLoad returns the policy it replaces, which is kept for the destructor. Decoding
    // clears g_hiddenContainers and sizing only sets it.
    explicit LoadPolicy(bool decode) : m_old(sprite::DataLoader::setAlwaysLoad(decode ? 1 : 0)) {
        sprite::DataLoader::g_hiddenContainers = decode ? 0 : 1;
    }
    ~LoadPolicy() {
        sprite::DataLoader::setAlwaysLoad(m_old);
        // The flag is reset to zero, not to its earlier value.
        sprite::DataLoader::g_hiddenContainers = 0;
    }
    unsigned char m_old;
};

lang::IntArray& ints(lang::IntArray& a, std::vector<int> const& values) {
    // Resized to fit the values, so each case sets exactly as many integers as it lists.
    a.setSize(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        a[int(i)] = values[i];
    return a;
}

TEST(SpriteInit, TwoImagesWhileDecodingGiveAMaskedCloneAndLeaveThePictureAlone) {
    LoadPolicy policy(true);
    auto colour = solidImage(4, 2, 0xFF112233u);
    // The mask's blue 0x7F turns into alpha 0xFF minus 0x7F, which is 0x80, as the clone's first
    // pixel 0x80112233 shows.
    auto mask = solidImage(4, 2, 0xFF0000FFu - 0x80); // blue 0x7F: alpha 0x80
    window::ImageArray images(2);
    images[0] = colour.get();
    images[1] = mask.get();
    lang::IntArray a;
    Sprite s;
    ASSERT_TRUE(s.init(images, ints(a, {3, 4})));
    EXPECT_EQ(s.getX(), 3);
    EXPECT_EQ(s.getY(), 4);
    EXPECT_EQ(colour->getImageBuffer()[0], 0xFF112233u);
    // Only the test's own reference remains, so the sprite holds none to the picture, and the
    // picture's pixels are unchanged.
    EXPECT_EQ(colour->refCount(), 1) << "the sprite holds a clone, not the picture";
    EXPECT_EQ(s.getWidth(), 4);
    // Alpha 0x80 is not zero, so the pixel at the sprite's corner hits.
    EXPECT_TRUE(s.hittestImage(3, 4));
    Image* made = Peek::imageOf(s);
    ASSERT_NE(made, colour.get());
    EXPECT_EQ(made->getImageBuffer()[0], 0x80112233u);
}

TEST(SpriteInit, TwoImagesWhileOnlySizingGiveAnImageNamedAfterBoth) {
    // Without decoding, two images give one image whose source joins both names with a bar. It has
    // no pixels, so hit tests miss, and a copy shares that same image.
    LoadPolicy policy(false);
    auto a = lang::adoptRef(new Image(lang::String("a")));
    auto b = lang::adoptRef(new Image(lang::String("b")));
    window::ImageArray images(2);
    images[0] = a.get();
    images[1] = b.get();
    lang::IntArray n;
    auto s = lang::adoptRef(new Sprite());
    ASSERT_TRUE(s->init(images, ints(n, {0, 0})));
    EXPECT_FALSE(s->hittestImage(0, 0));
    auto copy = lang::adoptRef(s->copy());
    Image* made = Peek::imageOf(*s);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(static_cast<char const*>(made->getImageSource()), "a|b");
    EXPECT_FALSE(made->valid());
    EXPECT_EQ(Peek::imageOf(*copy), made);
}

struct InitCase {
    char const* name;
    int imageCount; // 0, 1, or 2 with a null second image
    std::vector<int> ints;
    bool ok;
    int x, y, width;
};

class SpriteInitTable : public ::testing::TestWithParam<InitCase> {};

TEST_P(SpriteInitTable, SetsUpOrChangesNothing) {
    InitCase const& c = GetParam();
    auto picture = solidImage(7, 3, kRed);
    window::ImageArray images(c.imageCount);
    if (c.imageCount > 0)
        images[0] = picture.get();
    if (c.imageCount > 1)
        images[1] = nullptr;
    lang::IntArray a;
    Sprite s;
    EXPECT_EQ(s.init(images, ints(a, c.ints)), c.ok);
    EXPECT_EQ(s.getX(), c.x);
    EXPECT_EQ(s.getY(), c.y);
    EXPECT_EQ(s.getWidth(), c.width);
    // A sprite that took the picture holds a second reference to it; when the width stays 0 it
    // took none.
    EXPECT_EQ(picture->refCount(), c.width ? 2 : 1);
}

// The two integers are x and y; with fewer, init fails and leaves position and size at zero. A
// null second image acts as no mask, and no image at all still succeeds with width 0.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteInitTable,
                         ::testing::Values(InitCase{"OneImage", 1, {5, 6}, true, 5, 6, 7},
                                           InitCase{"NullMask", 2, {5, 6}, true, 5, 6, 7},
                                           InitCase{"NoImage", 0, {5, 6}, true, 5, 6, 0},
                                           InitCase{"OneInt", 1, {5}, false, 0, 0, 0},
                                           InitCase{"NoInts", 1, {}, false, 0, 0, 0}),
                         [](auto const& p) { return std::string(p.param.name); });

// A copy takes position, size and the shown state, but its alpha is back at the neutral 128 and it
// starts clean.
TEST(SpriteCopy, CopiesLookAndPlaceWithItsOwnClip) {
    auto s = spriteAt10x20();
    RectangleNM clip(12, 22, 5, 5);
    s->setClip(&clip);
    s->show(0);
    s->setAlpha(10);
    auto c = lang::adoptRef(s->copy());
    EXPECT_EQ(c->getX(), 10);
    EXPECT_EQ(c->getY(), 20);
    EXPECT_EQ(c->getWidth(), 30);
    EXPECT_FALSE(c->visible());
    EXPECT_TRUE(c->visibleNow());
    EXPECT_EQ(c->getAlpha(), 128) << "parameters are not copied";
    EXPECT_FALSE(tick(*c).changed) << "nor the dirty state";
    // getClip hands over a reference, adopted here. The copy's clip is a rectangle of its own with
    // an equal value, so changing the source's clip later leaves it as it was.
    Ref<RectangleNM> theirs = Ref<RectangleNM>::adopt(c->getClip());
    Ref<RectangleNM> ours = Ref<RectangleNM>::adopt(s->getClip());
    ASSERT_NE(theirs.get(), nullptr);
    EXPECT_NE(theirs.get(), ours.get());
    EXPECT_EQ(*theirs, clip);
    RectangleNM other(0, 0, 1, 1);
    s->setClip(&other);
    EXPECT_EQ(*theirs, clip);
}

} // namespace
