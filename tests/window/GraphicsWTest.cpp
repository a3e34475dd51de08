/*
 * Tests a graphics context that draws into a shadow pixel buffer. It covers offsets that add up,
 * clips given in offset or port coordinates, what create copies, opaque painting with dirty
 * tracking, text placement, middle truncation, the pen width carried into polygon outlines,
 * dispose, and image copies. Each test builds a Window fixture and draws through its context. It
 * then reads the buffer's row-major pixels one by one, compares them whole with pixelsMatch, or
 * checks reference counts.
 */
#include "window/GraphicsW.h"

#include "core/Polygon.h"
#include "core/Region.h"
#include "core/TRelease.h"
#include "tests/support/PixelCheck.h"
#include "window/CPaintDC.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Image.h"
#include "window/ShadowBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using lang::String;
using lang::TRelease;
using window::Color;
using window::Font;
using window::GraphicsW;
using window::ShadowBuffer;

namespace {

// Pixels are 0xAARRGGBB. A fresh buffer reads as opaque black, and Color(255, 0, 0) lands as kRed.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;

// Copies exactly width * height pixels, so two snapshots can be compared with == after drawing.
std::vector<uint32_t> pixelsOf(ShadowBuffer& sb) {
    return std::vector<uint32_t>(sb.getPixels(), sb.getPixels() + sb.getWidth() * sb.getHeight());
}

// A window of w x h pixels and a context on it drawing in opaque red.
struct Window {
    // The context holds its own reference to the buffer. The dirty region is taken and thrown away
    // here, so later dirty checks see only what the test itself draws.
    Window(int w, int h) : buffer(new ShadowBuffer(w, h)), g(new GraphicsW(buffer.get())) {
        g->setColor(Color(255, 0, 0));
        util::Region dropped;
        buffer->takeDirty(dropped);
    }
    TRelease<ShadowBuffer> buffer;
    TRelease<GraphicsW> g;

    // Row-major lookup in window coordinates, which ignores any offset set on g. For example, in a
    // 64-wide window (3, 2) is index 131.
    uint32_t at(int x, int y) { return buffer->getPixels()[y * buffer->getWidth() + x]; }
    std::vector<uint32_t> pixels() { return pixelsOf(*buffer); }
};

// The caller owns the new polygon. Every use wraps it in TRelease so it is released after drawing.
util::Polygon* polygonOf(std::vector<tagPOINT> const& points) {
    return new util::Polygon(points.data(), int(points.size()));
}

} // namespace

// Offsets accumulate rather than replace, so two calls of 5 give 10. create then copies only the
// offset and the clip. The child starts with colour 0 and no font, and it adds no reference to the
// parent's font.
TEST(GraphicsW, OffsetsAddAndCreateCopiesOffsetAndClipOnly) {
    Window w(64, 64);
    w.g->setOffset(5, 5);
    w.g->setOffset(5, 5);
    int x = 0, y = 0;
    w.g->getOffset(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);

    // After setFont the font is held by this TRelease and by w.g. A third reference would mean
    // create shared it.
    TRelease<Font> font(new Font("Helvetica", 0, 12, 0, 0, 0));
    w.g->setFont(font);
    w.g->clipRect(0, 0, 20, 20);
    TRelease<window::Graphics> child(w.g->create());
    child->getOffset(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    util::RectangleNM clip = child->getClipBounds();
    EXPECT_EQ(clip.x, 10);
    EXPECT_EQ(clip.width, 20);
    // Colour 0 and no font: a fill in the child paints transparent black, made opaque.
    child->fillRect(0, 0, 1, 1);
    EXPECT_EQ(w.at(10, 10), kBlack);
    EXPECT_EQ(font->refCount(), 2) << "the parent's reference only";
    EXPECT_STREQ(child->classname(), "GraphicsW");
    EXPECT_TRUE(child->typeof("Graphics"));
}

// clipRect takes offset coordinates: (0, 0, 10, 10) at offset 20 becomes port 20..29.
// getClipBounds reports it in port coordinates. The fill from (-20, -20) covers the whole port, so
// only the clipped square turns red.
TEST(GraphicsW, ClipRectIsMovedByTheOffsetAndBoundsAnswerPortCoordinates) {
    Window w(64, 64);
    w.g->setOffset(20, 20);
    w.g->clipRect(0, 0, 10, 10);
    util::RectangleNM b = w.g->getClipBounds();
    EXPECT_EQ(b.x, 20);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.width, 10);
    EXPECT_EQ(b.height, 10);
    w.g->fillRect(-20, -20, 64, 64);
    std::vector<uint32_t> expected(64 * 64, kBlack);
    for (int y = 20; y < 30; ++y)
        for (int x = 20; x < 30; ++x)
            expected[y * 64 + x] = kRed;
    EXPECT_TRUE(
        tess_test::pixelsMatch("GraphicsW_clipRect", w.buffer->getPixels(), 64, expected, 64, 64));
}

// clipExclude removes a rectangle from the clip, and it is moved by the offset like clipRect.
// clipRgn then replaces the clip rather than intersecting with it. That is why port (2, 2),
// excluded before, turns blue, while (3, 3) stays black and (10, 10) keeps the earlier red.
TEST(GraphicsW, ClipExcludeRegionAndCopies) {
    Window w(16, 16);
    w.g->setOffset(2, 2);
    w.g->clipExclude(0, 0, 4, 4); // port 2..5
    w.g->fillRect(-2, -2, 16, 16);
    EXPECT_EQ(w.at(3, 3), kBlack);
    EXPECT_EQ(w.at(6, 6), kRed);
    EXPECT_EQ(w.at(0, 0), kRed);

    // clipRgn takes the region as it is, without the offset.
    util::Region region;
    region.addRect(0, 0, 3, 3);
    w.g->clipRgn(region);
    // Clearing the caller's region must not change the clip, and adding to the returned copy must
    // not widen it. Bounds width 3 confirms both.
    region.reset(); // the clip is a copy
    TRelease<util::Region> copy(w.g->getClipRgn());
    copy->addRect(10, 10, 2, 2); // and so is the answer
    w.g->setColor(Color(0, 0, 255));
    w.g->fillRect(-2, -2, 16, 16);
    EXPECT_EQ(w.at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(w.at(2, 2), 0xFF0000FFu);
    EXPECT_EQ(w.at(3, 3), kBlack);
    EXPECT_EQ(w.at(10, 10), kRed);
    util::RectangleNM b = w.g->getClipBounds();
    EXPECT_EQ(b.width, 3);
}

// Every drawing operation, drawn with an offset and a clip, gives the picture that it draws
// without them, moved by the offset and cut by the clip.
TEST(GraphicsW, EveryDrawingOperationHonoursTheOffsetAndTheClip) {
    // The control point at y = -10 lies outside the window, so the curve cases also pass through
    // coordinates that are clipped away.
    tagPOINT const curve[] = {{0, 0}, {10, 30}, {30, -10}, {36, 20}};
    struct Case {
        char const* name;
        std::function<void(GraphicsW&)> draw;
    };
    Case const cases[] = {
        {"fillRect", [](GraphicsW& g) { g.fillRect(2, 3, 30, 20); }},
        {"fillRectAlpha", [](GraphicsW& g) { g.fillRectAlpha(2, 3, 30, 20, 0x4000FF00); }},
        {"fillOval", [](GraphicsW& g) { g.fillOval(1, 2, 36, 26); }},
        {"drawLine", [](GraphicsW& g) { g.drawLine(0, 0, 35, 27, 3); }},
        {"drawPath",
         [](GraphicsW& g) {
             TRelease<util::Polygon> p(polygonOf({{1, 1}, {30, 5}, {4, 25}}));
             g.drawPath(p, 2);
         }},
        {"drawPolygon",
         [](GraphicsW& g) {
             TRelease<util::Polygon> p(polygonOf({{1, 1}, {30, 5}, {4, 25}}));
             // A zero-length line of width 2 sets the pen that drawPolygon then uses, as
             // PolygonOutlineUsesThePenOfTheLastLine shows.
             g.drawLine(0, 0, 0, 0, 2);
             g.drawPolygon(p);
         }},
        {"fillPolygon",
         [](GraphicsW& g) {
             TRelease<util::Polygon> p(polygonOf({{1, 1}, {36, 5}, {4, 28}}));
             g.fillPolygon(p);
         }},
        {"drawBezier", [&](GraphicsW& g) { g.drawBezier(curve, 4, 1, 4, 1); }},
        {"fillBezier", [&](GraphicsW& g) { g.fillBezier(curve, 4, 1); }},
        {"drawString", [](GraphicsW& g) { g.drawString(String("Wg#"), 2, 20); }},
        {"drawTruncated",
         [](GraphicsW& g) {
             g.drawTruncated(String("a long name to shorten"), util::RectangleNM(1, 2, 34, 20));
         }},
    };
    // The clip (5, 7, 22, 14) in offset coordinates covers port columns 18..39 and rows 16..29
    // once moved by (13, 9).
    int const side = 64, dx = 13, dy = 9;
    util::RectangleNM const clip(5, 7, 22, 14); // before the offset
    for (Case const& c : cases) {
        Window plain(side, side), moved(side, side);
        c.draw(*plain.g);
        moved.g->setOffset(dx, dy);
        moved.g->clipRect(clip.x, clip.y, clip.width, clip.height);
        c.draw(*moved.g);

        // Outside the moved clip the expected picture stays black. Inside it is the plain picture
        // shifted by (dx, dy).
        std::vector<uint32_t> expected(side * side, kBlack);
        int inside = 0;
        for (int y = clip.y; y < clip.y + clip.height; ++y)
            for (int x = clip.x; x < clip.x + clip.width; ++x) {
                expected[(y + dy) * side + x + dx] = plain.at(x, y);
                inside += plain.at(x, y) != kBlack;
            }
        // Guards against a case that draws nothing inside the clip, which would pass without
        // testing anything.
        EXPECT_GT(inside, 0) << c.name << ": the case must draw inside the clip";
        EXPECT_TRUE(tess_test::pixelsMatch(std::string("GraphicsW_offset_clip_") + c.name,
                                           moved.buffer->getPixels(), side, expected, side, side))
            << c.name;
    }
}

TEST(GraphicsW, AWindowPaintsOpaqueAndRecordsWhatChanged) {
    Window w(32, 32);
    // On a window the alpha byte is ignored and the colour lands opaque, so 0x0000FF00 reads back
    // as 0xFF00FF00.
    w.g->fillRectAlpha(4, 4, 8, 8, 0x0000FF00); // alpha 0 still paints on a window
    EXPECT_EQ(w.at(4, 4), 0xFF00FF00u);
    util::Region dirty;
    w.buffer->takeDirty(dirty);
    // The dirty region holds the painted rectangle and not the untouched strip to its left. After
    // takeDirty the buffer reports clean.
    EXPECT_TRUE(dirty.inRegion(util::RectangleNM(4, 4, 8, 8)));
    EXPECT_FALSE(dirty.inRegion(util::RectangleNM(0, 0, 4, 32)));
    EXPECT_FALSE(w.buffer->isDirty());

    // Anti-aliased text over the opaque window blends with what lies there, staying opaque.
    w.g->drawString(String("Ow"), 2, 24);
    int partial = 0;
    // Every pixel must stay opaque. A pixel counts as partial when its colour is neither black,
    // nor full red, nor the green of the earlier fill, so it can only come from blending at glyph
    // edges.
    for (uint32_t p : w.pixels()) {
        EXPECT_EQ(p >> 24, 0xFFu);
        partial += (p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFF0000 && (p & 0xFFFFFF) != 0xFF00;
    }
    EXPECT_GT(partial, 0) << "text edges are anti-aliased";
    EXPECT_TRUE(w.buffer->isDirty());
}

TEST(GraphicsW, TextBoxHangsFromTheAscentOrNineWithoutAFont) {
    // Returns the first and last rows holding any non-black pixel, or -1 for both if nothing was
    // drawn.
    auto inkRows = [](Window& w) {
        int top = -1, bottom = -1;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (w.at(x, y) != kBlack) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        return std::pair<int, int>(top, bottom);
    };
    // Without a font the box starts 9 above the baseline: a capital is cut at its top.
    Window bare(64, 64);
    bare.g->drawString(String("H"), 4, 40);
    auto [top, bottom] = inkRows(bare);
    // With no font the top of the text box is 9 above the baseline, so ink cannot start above row
    // 31.
    EXPECT_GE(top, 40 - 9);
    EXPECT_GT(bottom, top);

    Window fonted(64, 64);
    TRelease<Font> font(new Font("Helvetica", 0, 20, 0, 0, 0));
    TRelease<window::FontMetrics> metrics(font->getFontMetrics());
    fonted.g->setFont(font);
    fonted.g->drawString(String("H"), 4, 40);
    auto [fTop, fBottom] = inkRows(fonted);
    // With an ascent of 18, for example, the ink's top must lie in rows 22..30.
    EXPECT_GE(fTop, 40 - metrics->getAscent());
    EXPECT_LT(fTop, 40 - metrics->getAscent() / 2) << "a capital reaches well above the baseline";
    EXPECT_LE(fBottom, 40) << "and stands on it";
}

TEST(GraphicsW, TruncateMiddleKeepsBothEndsAroundAnEllipsis) {
    TRelease<Font> font(new Font("Helvetica", 0, 12, 0, 0, 0));
    TRelease<window::FontMetrics> m(font->getFontMetrics());
    String const name("Sunflowers by the old mill");
    int const full = m->stringWidth(name);
    int const ellipsis = m->stringWidth(String("\x85"));
    ASSERT_GT(full, 40);
    ASSERT_GT(ellipsis, 0);

    // These cases pin the edges. The full width returns the name unchanged. Exactly the width of
    // the \x85 marker returns the marker alone, one pixel less returns the empty string, and an
    // empty name stays empty.
    EXPECT_STREQ(GraphicsW::truncateMiddle(name, full, font), name) << "fits as it is";
    EXPECT_STREQ(GraphicsW::truncateMiddle(name, ellipsis, font), "\x85");
    EXPECT_STREQ(GraphicsW::truncateMiddle(name, ellipsis - 1, font), "");
    EXPECT_STREQ(GraphicsW::truncateMiddle(name, 0, font), "");
    EXPECT_STREQ(GraphicsW::truncateMiddle(String(""), 0, font), "");

    // Each width forces a cut. The result must fit, keep a head and tail of equal length (or a
    // head one longer), take them from the name's two ends, and be as long as fits.
    for (int width : {full - 1, full / 2, full / 3, ellipsis + 8}) {
        String t = GraphicsW::truncateMiddle(name, width, font);
        std::string s(t, size_t(t.length()));
        size_t at = s.find('\x85');
        ASSERT_NE(at, std::string::npos) << width;
        std::string head = s.substr(0, at), tail = s.substr(at + 1);
        EXPECT_LE(m->stringWidth(t), width);
        EXPECT_TRUE(head.size() == tail.size() || head.size() == tail.size() + 1) << s;
        EXPECT_EQ(std::string(name).substr(0, head.size()), head);
        EXPECT_EQ(std::string(name).substr(name.length() - tail.size()), tail);
        // One more byte would not fit.
        std::string wider =
            std::string(name).substr(0, (head.size() + tail.size() + 2) / 2) + '\x85' +
            std::string(name).substr(name.length() - (head.size() + tail.size() + 1) / 2);
        EXPECT_GT(m->stringWidth(String(wider.c_str())), width) << s;
    }
}

// drawTruncated must match drawing truncateMiddle's result at the rectangle's left edge, with the
// baseline one ascent below its top: (3, 5 + ascent).
TEST(GraphicsW, DrawTruncatedDrawsTheShortenedTextFromTheRectanglesTop) {
    TRelease<Font> font(new Font("Helvetica", 0, 12, 0, 0, 0));
    TRelease<window::FontMetrics> m(font->getFontMetrics());
    String const name("Sunflowers by the old mill");
    int const width = m->stringWidth(name) / 2;
    Window truncated(160, 40), direct(160, 40);
    truncated.g->setFont(font);
    direct.g->setFont(font);
    truncated.g->drawTruncated(name, util::RectangleNM(3, 5, width, 30));
    direct.g->drawString(GraphicsW::truncateMiddle(name, width, font), 3, 5 + m->getAscent());
    EXPECT_TRUE(tess_test::pixelsMatch("GraphicsW_drawTruncated", truncated.buffer->getPixels(),
                                       160, direct.pixels(), 160, 40));
}

// The default pen draws a one-pixel outline on the vertices' rows and columns, 2 and 12. A pen of
// 3, set by the earlier zero-length line, extends right and down to 4 and 14 while leaving 5
// untouched.
TEST(GraphicsW, PolygonOutlineUsesThePenOfTheLastLine) {
    Window thin(20, 20), thick(20, 20);
    TRelease<util::Polygon> square(polygonOf({{2, 2}, {12, 2}, {12, 12}, {2, 12}}));
    thin.g->drawPolygon(square);
    thick.g->drawLine(0, 0, 0, 0, 3);
    thick.g->drawPolygon(square);
    EXPECT_EQ(thin.at(2, 2), kRed);
    EXPECT_EQ(thin.at(3, 3), kBlack);
    EXPECT_EQ(thin.at(12, 12), kRed);
    EXPECT_EQ(thin.at(13, 13), kBlack);
    EXPECT_EQ(thick.at(4, 4), kRed);
    EXPECT_EQ(thick.at(14, 14), kRed);
    EXPECT_EQ(thick.at(5, 5), kBlack);
    // The filled polygon covers the inside, without the pen's extra row and column.
    Window filled(20, 20);
    // The fill covers 2..11 and leaves out row and column 12.
    filled.g->fillPolygon(square);
    EXPECT_EQ(filled.at(11, 11), kRed);
    EXPECT_EQ(filled.at(12, 12), kBlack);
}

TEST(GraphicsW, DisposeLetsGoOfTheWindow) {
    Window w(8, 8);
    ShadowBuffer* buffer = w.buffer.get();
    EXPECT_EQ(buffer->refCount(), 2) << "the test's and the record's";
    TRelease<window::CDC> paint(new window::CPaintDC(buffer));
    {
        // A context on a paint DC holds the DC, reports the DC's buffer as its port, and clips to
        // the whole 8 x 8 buffer.
        TRelease<GraphicsW> pass(new GraphicsW(paint.get()));
        EXPECT_EQ(paint->refCount(), 2);
        EXPECT_EQ(pass->getMacPort(), buffer);
        util::RectangleNM b = pass->getClipBounds();
        EXPECT_EQ(b.width, 8);
        EXPECT_EQ(b.height, 8);
        // After dispose the context has released the DC, and further drawing leaves the pixels
        // untouched.
        pass->dispose();
        EXPECT_EQ(paint->refCount(), 1);
        pass->setColor(Color(255, 0, 0));
        pass->fillRect(0, 0, 8, 8);
        EXPECT_EQ(w.at(0, 0), kBlack);
    }
    w.g->dispose();
    w.g->fillRect(0, 0, 8, 8);
    EXPECT_EQ(w.at(0, 0), kBlack);
    EXPECT_EQ(buffer->refCount(), 2) << "the paint record's";
}

// The alpha byte is set deliberately: 0x00, 0x80, 0xFF and 0x01 must all come through unchanged
// and unblended, unlike fills, which are made opaque.
TEST(GraphicsW, DrawImageCopiesThePixelsInsideTheClipWithoutAlpha) {
    TRelease<window::Image> picture(new window::Image(3, 2, 1, 0));
    uint32_t* p = picture->getImageBuffer();
    uint32_t const values[] = {0x00112233, 0x80445566, 0xFF778899,
                               0x01AABBCC, 0xFFDDEEFF, 0x00000000};
    std::copy(values, values + 6, p);
    picture->setHasAlpha(1);

    Window w(8, 6);
    w.g->setOffset(2, 1);
    // At offset (2, 1) this clip is port columns 0..3. The 3 x 2 image lands on columns 2..4 and
    // rows 1..2, so its third column (values[2] and values[5]) is cut away.
    w.g->clipRect(-2, -1, 4, 8); // window columns 0..3
    EXPECT_TRUE(w.g->drawImage(*picture, 0, 0));
    std::vector<uint32_t> expected(8 * 6, kBlack);
    expected[1 * 8 + 2] = values[0];
    expected[1 * 8 + 3] = values[1];
    expected[2 * 8 + 2] = values[3];
    expected[2 * 8 + 3] = values[4];
    EXPECT_TRUE(
        tess_test::pixelsMatch("GraphicsW_drawImage", w.buffer->getPixels(), 8, expected, 8, 6));

    TRelease<window::Image> missing(new window::Image(String("/nonexistent/picture.png")));
    std::vector<uint32_t> before = w.pixels();
    // A picture that failed to load makes drawImage return false and leaves every pixel as it was.
    EXPECT_FALSE(w.g->drawImage(*missing, 0, 0));
    EXPECT_EQ(w.pixels(), before);
}
