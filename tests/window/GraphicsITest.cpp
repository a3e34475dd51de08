/*
 * Checks GraphicsI, the Graphics context that draws into an Image's ARGB buffer, by reading pixels
 * straight from the buffer after each operation. Canvas gives a cleared image with its context and
 * access by buffer stride, and redWhereInside judges anti-aliased shapes against a signed-distance
 * rule with a tolerance band at the edge. The tests cover the exact blend values of single pixels,
 * filled rectangles and shapes, the offset and the clip rectangle and region, image drawing in
 * copy and additive modes, shadows, contexts copied with create, the shared blitter, drawing from
 * several threads, and when the image gains a system object and write record.
 */
#include "window/GraphicsI.h"

#include "core/Polygon.h"
#include "core/Region.h"
#include "core/TRelease.h"
#include "tests/support/PixelCheck.h"
#include "window/CDC.h"
#include "window/FancyHelper.h"
#include "window/Font.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using lang::String;
using lang::TRelease;
using window::Color;
using window::Graphics;
using window::GraphicsI;
using window::Image;

namespace {

// Opaque red as an ARGB word.
constexpr uint32_t kRed = 0xFFFF0000u;

// A cleared (transparent black) image of w x h with a context on it.
struct Canvas {
    // The image and context are both held by TRelease; members are destroyed in reverse order, so
    // the context goes before the image.
    Canvas(int w, int h, unsigned char world = 0)
        : image(new Image(w, h, 1, world)), g(image->getGraphics()) {}
    TRelease<Image> image;
    TRelease<Graphics> g;

    int width() const { return image->getWidth(); }
    uint32_t* pixels() { return reinterpret_cast<uint32_t*>(image->getImageBuffer()); }
    // Pixels per buffer row, from the buffer's byte width, which can be more than the image width.
    int stride() { return image->getImageBufferWidth() / 4; }
    // Indexes by stride, not width, so padding at the end of rows is skipped.
    uint32_t& at(int x, int y) { return pixels()[y * stride() + x]; }
    void fill(uint32_t v) {
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < width(); ++x)
                at(x, y) = v;
    }
    // Rows are packed at the image width, the layout the tests' expected vectors use.
    std::vector<uint32_t> copy() {
        std::vector<uint32_t> out;
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < width(); ++x)
                out.push_back(at(x, y));
        return out;
    }
    ::testing::AssertionResult matches(std::string const& name,
                                       std::vector<uint32_t> const& expected) {
        return tess_test::pixelsMatch(name, pixels(), stride(), expected, width(),
                                      image->getHeight());
    }
};

// Every pixel: a rule decides whether it must be red, must be untouched or may be either
// (pixels too close to the edge to call). Changed pixels must be exactly opaque red.
::testing::AssertionResult redWhereInside(Canvas& c, std::string const& name,
                                          std::function<double(double, double)> const& inside) {
    // A pixel centre well inside (distance above 0.75) must be red, one well outside (below -0.75)
    // must stay 0, and one in the band between may be either; any other value, such as a partial
    // alpha, counts as wrong.
    int wrong = 0, red = 0;
    std::vector<uint32_t> expected = c.copy();
    for (int y = 0; y < c.image->getHeight(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            double d = inside(x + 0.5, y + 0.5); // > 0 inside, < 0 outside, in pixels
            uint32_t p = c.at(x, y);
            red += p == kRed;
            bool ok = p == kRed ? d > -0.75 : p == 0 && d < 0.75;
            if (!ok) {
                ++wrong;
                // Only wrong pixels are changed in the copy, so the comparison's report points at
                // them alone.
                expected[y * c.width() + x] = d > 0 ? kRed : 0;
            }
        }
    // Checked first, so a call that drew nothing cannot pass on tolerance alone.
    if (red == 0)
        return ::testing::AssertionFailure() << name << ": nothing drawn";
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return c.matches(name, expected);
}

} // namespace

// Blending 0x80FF0000 over opaque blue gives 0x7F in both red and blue: each channel mixes the two
// colours by the source alpha out of 256, and the result is opaque.
TEST(GraphicsI, SetPixelBlendsOrStoresAtTheWorkedValues) {
    Canvas c(4, 2);
    c.at(0, 0) = 0xFF0000FF;
    c.g->setPixel(0, 0, 0x80FF0000);
    EXPECT_EQ(c.at(0, 0), 0xFF7F007Fu);
    c.at(1, 0) = 0x40A0B0C0;
    c.g->setPixel(1, 0, 0x00123456);
    EXPECT_EQ(c.at(1, 0), 0xFFA0B0C0u) << "alpha 0 keeps the colour and makes it opaque";
    c.g->setPixel(2, 0, 0xFF123456);
    EXPECT_EQ(c.at(2, 0), 0xFF123456u);

    // Writes outside the image are dropped and reads outside it answer 0.
    std::vector<uint32_t> before = c.copy();
    c.g->setPixel(-1, 0, kRed);
    c.g->setPixel(0, 2, kRed);
    c.g->setPixel(4, 1, kRed);
    EXPECT_EQ(c.copy(), before);
    EXPECT_EQ(c.g->getPixel(4, 0), 0u);
    EXPECT_EQ(c.g->getPixel(0, -1), 0u);
    EXPECT_EQ(c.g->getPixel(2, 0), 0xFF123456u);

    // The current colour is stored as it is, its alpha kept, and the offset moves both.
    c.g->setOffset(1, 1);
    // The default colour writes 0 at (0, 0) + offset (1, 1), replacing nothing with a blend.
    c.g->setColor(Color());
    c.g->setPixel(0, 0);
    EXPECT_EQ(c.at(1, 1), 0u);
    c.at(3, 1) = 0x11223344;
    // getPixel applies the offset as well: (2, 0) reads image pixel (3, 1).
    EXPECT_EQ(c.g->getPixel(2, 0), 0x11223344u);
}

TEST(GraphicsI, FillRectIsOpaqueInsideTheClipRectangleOnly) {
    Canvas c(10, 8);
    // Colour (10, 20, 30) is stored opaque as 0xFF0A141E.
    c.g->setColor(Color(10, 20, 30));
    c.g->setOffset(2, 1);
    c.g->clipRect(0, 0, 5, 4); // image 2..6, 1..4
    util::Region elsewhere;
    elsewhere.addRect(8, 6, 1, 1);
    c.g->clipRgn(elsewhere); // not consulted by fillRect
    c.g->fillRect(-10, -10, 100, 100);
    std::vector<uint32_t> expected(80, 0);
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 7; ++x)
            expected[y * 10 + x] = 0xFF0A141E;
    EXPECT_TRUE(c.matches("GraphicsI_fillRect", expected));

    // Clip bounds come from the region set last, at column 8 and one wide, even though fillRect
    // did not use it.
    util::RectangleNM b = c.g->getClipBounds();
    EXPECT_EQ(b.x, 8);
    EXPECT_EQ(b.width, 1);
}

TEST(GraphicsI, FillRectAlphaBlendsInsideTheClipRegion) {
    Canvas c(8, 4);
    c.fill(0xFF000000);
    // The colour goes through int, the parameter type; 0xFFFFFFFF over black mixes 255 with 255
    // out of 256 and gives 254.
    c.g->fillRectAlpha(0, 0, 2, 4, int(0xFFFFFFFF));
    EXPECT_EQ(c.at(0, 0), 0xFFFEFEFEu) << "no exact-copy case: 255 gives 254";
    c.g->fillRectAlpha(0, 0, 8, 4, 0x00FFFFFF);
    EXPECT_EQ(c.at(5, 0), 0xFF000000u) << "alpha 0 changes nothing";

    c.g->setOffset(1, 0);
    c.g->clipExclude(3, 0, 1, 4);               // image column 4
    // The offset moves the fill to image columns 3 to 6; column 4 is excluded, so 4 stays black
    // while 3 and 6 get 0x80 red over black, that is 0x7F.
    c.g->fillRectAlpha(2, 1, 4, 2, 0x80FF0000); // image 3..6, rows 1..2
    EXPECT_EQ(c.at(3, 1), 0xFF7F0000u);
    EXPECT_EQ(c.at(4, 1), 0xFF000000u);
    EXPECT_EQ(c.at(6, 2), 0xFF7F0000u);
    EXPECT_EQ(c.at(7, 2), 0xFF000000u);
    EXPECT_EQ(c.at(3, 0), 0xFF000000u);
}

TEST(GraphicsI, ShapesAndTextInOpaqueRedOverTransparencyAreExactlyRed) {
    Canvas oval(40, 30);
    oval.g->setColor(Color(255, 0, 0));
    oval.g->fillOval(4, 3, 30, 20);
    // Centre (19, 13) and radii 15 and 10 come from the box at (4, 3) of 30 x 20. The normalised
    // radius is scaled by the smaller radius to give a rough distance in pixels.
    EXPECT_TRUE(redWhereInside(oval, "GraphicsI_oval", [](double x, double y) {
        double dx = (x - 19) / 15, dy = (y - 13) / 10;
        return (1 - std::sqrt(dx * dx + dy * dy)) * 10;
    }));

    Canvas poly(40, 30);
    poly.g->setColor(Color(255, 0, 0));
    TRelease<util::Polygon> triangle(new util::Polygon);
    triangle->addPoint(2, 2);
    triangle->addPoint(36, 6);
    triangle->addPoint(10, 27);
    poly.g->fillPolygon(triangle);
    // The cross product of an edge with the point, divided by the edge length, is the signed
    // distance; with these three vertices in this order it is positive inside.
    EXPECT_TRUE(redWhereInside(poly, "GraphicsI_polygon", [](double x, double y) {
        // The least signed distance to the three edges, positive inside.
        double const px[] = {2, 36, 10}, py[] = {2, 6, 27};
        double least = 1e9;
        for (int i = 0; i < 3; ++i) {
            double ax = px[i], ay = py[i], bx = px[(i + 1) % 3], by = py[(i + 1) % 3];
            double len = std::hypot(bx - ax, by - ay);
            least = std::min(least, ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / len);
        }
        return least;
    }));

    Canvas text(60, 30);
    TRelease<window::Font> font(new window::Font("Helvetica", 1, 18, 0, 0, 0));
    text.g->setFont(font);
    text.g->setColor(Color(255, 0, 0));
    text.g->drawString(String("Hi!"), 3, 22);
    // Text pixels may only be full red, red with a partial alpha at the edges, or untouched 0; any
    // other colour means the glyph colour was changed by the blend.
    int full = 0, partial = 0, other = 0;
    for (uint32_t p : text.copy()) {
        if (p == kRed)
            ++full;
        else if ((p & 0xFFFFFF) == 0xFF0000 && p != 0)
            ++partial; // an anti-aliased edge: the colour, with the coverage as alpha
        else if (p != 0)
            ++other;
    }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 0);
    EXPECT_EQ(other, 0);
    // The picture is saved only when a pixel of another colour was found.
    if (other != 0)
        tess_test::writeArgbPng("GraphicsI_text.actual.png", text.pixels(), 60, 30, text.stride());
}

TEST(GraphicsI, ShapesCompositeOverTranslucentPixels) {
    Canvas c(4, 4);
    // Translucent blue under opaque red: covered pixels must become exactly red, not a mix.
    c.fill(0x800000FF);
    c.g->setColor(Color(255, 0, 0));
    c.g->fillRect(0, 0, 1, 1);
    EXPECT_EQ(c.at(0, 0), kRed);
    TRelease<util::Polygon> square(new util::Polygon);
    // The square spans 1 to 3, so it covers pixels 1 and 2 on each axis and leaves (3, 3) as it
    // was.
    for (tagPOINT p : {tagPOINT{1, 1}, tagPOINT{3, 1}, tagPOINT{3, 3}, tagPOINT{1, 3}})
        square->addPoint(p.x, p.y);
    c.g->fillPolygon(square);
    EXPECT_EQ(c.at(1, 1), kRed) << "full coverage replaces whatever lay there";
    EXPECT_EQ(c.at(3, 3), 0x800000FFu);
}

// The host-drawn operations honour the offset and both clips, as the window's do.
TEST(GraphicsI, DrawnShapesHonourOffsetClipRectangleAndRegion) {
    auto draw = [](Graphics& g) {
        g.setColor(Color(255, 0, 0));
        g.fillOval(0, 0, 30, 20);
        g.drawLine(0, 19, 29, 0, 2);
        g.drawString(String("Ag"), 2, 16);
    };
    // plain draws without offset or clip and serves as the reference for moved.
    Canvas plain(48, 40), moved(48, 40);
    draw(*plain.g);
    moved.g->setOffset(6, 9);
    moved.g->clipRect(4, 2, 20, 14);   // before binding: kept by the clip rectangle
    moved.g->clipExclude(10, 6, 4, 4); // binds; the region is rectangle minus this
    draw(*moved.g);
    std::vector<uint32_t> expected(48 * 40, 0);
    // The clip rectangle is 4 to 23 by 2 to 15 in context coordinates minus the 4 x 4 hole at (10,
    // 6); each kept pixel of plain is shifted by the offset (6, 9).
    for (int y = 2; y < 16; ++y)
        for (int x = 4; x < 24; ++x)
            if (!(x >= 10 && x < 14 && y >= 6 && y < 10))
                expected[(y + 9) * 48 + x + 6] = plain.at(x, y);
    EXPECT_TRUE(moved.matches("GraphicsI_offset_clip", expected));
}

TEST(GraphicsI, DrawImageBlendsInsideTheClipRegionWithTheOffset) {
    Canvas source(4, 3);
    source.fill(0xFF00FF00);
    source.at(0, 0) = 0x8000FF00;
    source.at(3, 2) = 0x00123456;
    // With the alpha flag set, drawImage blends each source pixel by its alpha.
    source.image->setHasAlpha(1);

    Canvas target(10, 8);
    target.fill(0xFF000000);
    target.g->setOffset(3, 2);
    // The clip keeps image columns 0 to 5, so source column 3, drawn at image column 6, is cut off
    // along with its transparent corner.
    target.g->clipRect(-3, -2, 6, 10); // image columns 0..5
    EXPECT_TRUE(target.g->drawImage(*source.image, 0, 0));
    std::vector<uint32_t> expected(80, 0xFF000000);
    for (int y = 2; y < 5; ++y)
        for (int x = 3; x < 6; ++x)
            expected[y * 10 + x] = 0xFF00FF00;
    expected[2 * 10 + 3] = 0xFF007F00; // alpha 128 over black
    EXPECT_TRUE(target.matches("GraphicsI_drawImage", expected));

    // Additive mode through the same walk.
    target.g->setDrawMode(1);
    // In mode 1 the source's green 0xFF is added to 0x02 and stops at 0xFF, while red and blue
    // keep the target's values.
    target.at(4, 2) = 0xFF010203;
    target.g->drawImage(*source.image, 0, 0);
    EXPECT_EQ(target.at(4, 2), 0xFF01FF03u);
}

TEST(GraphicsI, OpaqueImagesBetweenSurfacesAreCopiedInModeZeroAndAddedInModeOne) {
    // Both images are made with a fourth argument of 1, and the source has no alpha flag.
    Canvas source(2, 1, 1), target(2, 1, 1);
    source.at(0, 0) = 0x10800000;
    source.at(1, 0) = 0x00000000;
    target.fill(0xFF402010);
    ASSERT_FALSE(source.image->hasAlpha());
    target.g->drawImage(*source.image, 0, 0);
    // In mode 0 an image without the alpha flag is copied word for word, so the 0x10 alpha byte
    // ends up in the target.
    EXPECT_EQ(target.at(0, 0), 0x10800000u) << "copied as it is, alpha byte included";
    EXPECT_EQ(target.at(1, 0), 0x00000000u);

    target.fill(0xFF402010);
    target.g->setDrawMode(1);
    target.g->drawImage(*source.image, 0, 0);
    // Through the blitter: 0x10 alpha gives t = 16, red 0x40 + (0x80 x 16 >> 8) = 0x48.
    EXPECT_EQ(target.at(0, 0), 0xFF482010u);
    // A source alpha of 0 adds nothing.
    EXPECT_EQ(target.at(1, 0), 0xFF402010u);
}

TEST(GraphicsI, DrawImageShadowDarkensUnderTheOpaqueParts) {
    Canvas source(2, 2);
    // An opaque black 2 x 2 image with one transparent corner; with offset (1, 1) the corner lands
    // on target (2, 2), which must stay unchanged.
    source.fill(0xFF000000);
    source.at(1, 1) = 0;
    source.image->setHasAlpha(1);
    Canvas target(4, 4);
    target.fill(0xFFC8FFC8);
    target.g->setOffset(1, 1);
    EXPECT_TRUE(target.g->drawImageShadow(*source.image, 0, 0));
    EXPECT_EQ(target.at(1, 1), 0xFF648064u) << "200 gives 100, 255 gives 128";
    EXPECT_EQ(target.at(2, 2), 0xFFC8FFC8u);
    EXPECT_EQ(target.at(0, 0), 0xFFC8FFC8u);
}

TEST(GraphicsI, DrawImageShadowDarkensOnlyInsideAClipRegionOfTwoBoxes) {
    // A fully opaque shadow caster over the whole target, clipped to two boxes whose bounding
    // box is the whole target: each pixel inside a box is darkened once, none outside.
    Canvas source(8, 6);
    source.fill(0xFF000000);
    source.image->setHasAlpha(1);
    // The region's bounding box covers the whole target, so a walk over the bounds alone would
    // darken the pixels between the boxes as well.
    Canvas target(8, 6);
    target.fill(0xFFC8FFC8);
    util::Region clip;
    clip.addRect(0, 0, 3, 2);
    clip.addRect(5, 4, 3, 2);
    target.g->clipRgn(clip);
    EXPECT_TRUE(target.g->drawImageShadow(*source.image, 0, 0));
    std::vector<uint32_t> expected;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            bool const inside = (x < 3 && y < 2) || (x >= 5 && y >= 4);
            expected.push_back(inside ? 0xFF648064u : 0xFFC8FFC8u);
        }
    EXPECT_TRUE(target.matches("shadow_two_boxes", expected));
}

TEST(GraphicsI, ACopyBeforeBindingIsUnboundAndSharesTheImage) {
    Canvas c(6, 6);
    c.g->setOffset(1, 1);
    c.g->clipRect(0, 0, 3, 3);
    // The copy takes the offset and clip rectangle, so its fill covers image pixels 1 to 3 on each
    // axis, and setPixel(0, 0) lands on (1, 1).
    TRelease<Graphics> child(c.g->create());
    child->setColor(Color(0, 0, 255));
    child->fillRect(0, 0, 10, 10);
    child->setPixel(0, 0);
    EXPECT_FALSE(c.image->hasSystemObj()) << "software drawing does not bind";
    EXPECT_EQ(c.at(1, 1), 0xFF0000FFu);
    EXPECT_EQ(c.at(3, 3), 0xFF0000FFu);
    EXPECT_EQ(c.at(4, 4), 0u);
    EXPECT_STREQ(child->classname(), "GraphicsI");
    EXPECT_TRUE(child->typeof(GraphicsI::type()));
    EXPECT_TRUE(child->typeof("GraphicsW"));
    EXPECT_EQ(static_cast<GraphicsI*>(child.get())->getImage(), c.image.get());

    // fillOval is host-drawn, so it binds the shared image, and the copy's port is then that
    // image.
    child->fillOval(0, 0, 3, 3);
    EXPECT_TRUE(c.image->hasSystemObj()) << "host-drawn shapes bind";
    EXPECT_EQ(child->getMacPort(), c.image.get());
    util::RectangleNM b = child->getClipBounds();
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.width, 3);
    // Three references: the Canvas's own, c.g and child.
    EXPECT_EQ(c.image->refCount(), 3) << "the test's and one per context";
}

TEST(GraphicsI, TheBlitterIsMadeOnceOrTakenFromTheCaller) {
    Canvas c(2, 2);
    // Made on the first call and returned again after; its alpha balance starts at 128.
    window::FancyHelper* made = c.g->getFancyHelper();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(c.g->getFancyHelper(), made);
    EXPECT_EQ(made->getAlphaBalance(), 128);

    TRelease<window::FancyHelper> given(new window::FancyHelper);
    {
        TRelease<GraphicsI> g(new GraphicsI(*c.image, given));
        EXPECT_EQ(g->getFancyHelper(), given.get());
        TRelease<Graphics> child(g->create());
        EXPECT_EQ(child->getFancyHelper(), given.get());
        // Three references: the test's, g's and child's; both contexts give theirs back when the
        // block ends.
        EXPECT_EQ(given->refCount(), 3);
    }
    EXPECT_EQ(given->refCount(), 1);
}

TEST(GraphicsI, ThreadsDrawTheirOwnImagesWithASharedFont) {
    TRelease<window::Font> font(new window::Font("Verdana", 0, 13, 0, 0, 0));
    tagPOINT const curve[] = {{0, 0}, {8, 24}, {30, -6}, {40, 16}};
    auto draw = [&](Graphics& g) {
        g.setFont(font);
        g.setColor(Color(0, 0, 255));
        g.drawString(String("Shared"), 2, 14);
        g.drawBezier(curve, 4, 2, 20, 1);
        g.fillBezier(curve, 4, 1);
    };
    // A single-thread drawing serves as the reference every thread's picture must match.
    Canvas alone(48, 40);
    draw(*alone.g);

    int const threads = 4;
    std::vector<std::unique_ptr<Canvas>> canvases;
    for (int i = 0; i < threads; ++i)
        canvases.push_back(std::make_unique<Canvas>(48, 40));
    // The latch holds each worker until all four arrive, so they draw with the shared font at the
    // same time.
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, i] {
            start.arrive_and_wait();
            draw(*canvases[size_t(i)]->g);
        });
    for (std::thread& w : workers)
        w.join();
    for (int i = 0; i < threads; ++i)
        EXPECT_TRUE(
            canvases[size_t(i)]->matches("GraphicsI_thread" + std::to_string(i), alone.copy()));
}

TEST(GraphicsI, TheImagesWriteRecordIsMadeOnceAndOutlivesAFlush) {
    TRelease<Image> image(new Image(3, 3, 1, 0));
    EXPECT_FALSE(image->hasSystemObj());
    // Asking for the write record creates it and binds the image; a second call returns the same
    // record.
    window::CDC* dc = image->getWriteDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(image->hasSystemObj());
    EXPECT_EQ(image->getWriteDC(), dc);
    EXPECT_EQ(image->bitMapForCopyBits(), image->getImageBuffer());

    TRelease<Graphics> g(image->getGraphics());
    g->setColor(Color(255, 0, 0));
    g->fillOval(0, 0, 3, 3); // binds: the context holds the record too
    EXPECT_EQ(dc->refCount(), 2);
    // held adopts the reference added by addRef on the next line, so the record stays alive after
    // the image drops its own.
    TRelease<window::CDC> held(dc);
    dc->addRef();
    image->flush();
    // The flush dropped the image's reference; the context's and held's remain, and dispose below
    // removes the context's.
    EXPECT_EQ(dc->refCount(), 2) << "the context's and the test's";
    g->dispose();
    EXPECT_EQ(dc->refCount(), 1);
}
