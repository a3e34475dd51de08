/*
 * Unit tests for Font and FontMetrics, run under GoogleTest. Most tests build a Measured holder,
 * which creates a font and takes its metrics, then compare the results of bytesWidth, stringWidth
 * and stringDimensions with each other or with fixed numbers. The Font tests check that the style
 * keeps only its low three bits. They also check that one metrics object is shared between
 * concurrent askers with counted references, and that metrics keep working after their font is
 * released.
 */
#include "window/Font.h"
#include "window/FontMetrics.h"

#include "core/TRelease.h"
#include "host/FontFace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <thread>
#include <vector>

using lang::String;
using lang::TRelease;
using window::Font;
using window::FontMetrics;

namespace {

// Metrics of a font made for the test; the font goes when the holder does.
struct Measured {
    Measured(char const* name, int style, int size)
        : font(new Font(name, style, size, 0, 0, 0)), metrics(font->getFontMetrics()) {}
    // font must stay declared before metrics, because the constructor fills metrics from font and
    // members are initialised in declaration order.
    TRelease<Font> font;
    TRelease<FontMetrics> metrics;

    int bytes(char const* text) const {
        // The length comes from strlen, so the range always ends at the first zero byte of the
        // literal.
        return metrics->bytesWidth(reinterpret_cast<unsigned char const*>(text), 0,
                                   int(std::strlen(text)));
    }
    int width(char const* text) const { return metrics->stringWidth(String(text)); }
};

} // namespace

TEST(Font, KeepsOnlyTheBoldItalicAndUnderlineBits) {
    struct Case {
        int style;
        int kept;
    };
    // Only the low three bits survive: 9 is 8+1 and keeps 1, 8 keeps 0, and 0xFF and -1 both keep
    // 7.
    for (Case c : {Case{9, 1}, Case{0xFF, 7}, Case{6, 6}, Case{8, 0}, Case{-1, 7}}) {
        Font f("Helvetica", c.style, 12, 0, 0, 0);
        EXPECT_EQ(f.getStyle(), c.kept) << c.style;
    }
    Font f("Helvetica", 0, 12, 0, 0, 0);
    EXPECT_STREQ(f.classname(), "Font");
    EXPECT_TRUE(f.typeof(Font::type()));
}

TEST(Font, MetricsAreMadeOnceAndSharedWithEveryAsker) {
    TRelease<Font> font(new Font("Verdana", 2, 15, 0, 0, 0));
    int const threads = 6;
    std::vector<FontMetrics*> got(threads, nullptr);
    // The latch releases all six threads together, so the first calls to getFontMetrics overlap.
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            got[t] = font->getFontMetrics();
        });
    for (auto& w : workers)
        w.join();
    for (FontMetrics* m : got)
        EXPECT_EQ(m, got[0]);
    // The font holds one reference and each of the six getFontMetrics calls adds one, giving 7.
    EXPECT_EQ(got[0]->refCount(), threads + 1) << "the font's own reference and one per asker";
    for (FontMetrics* m : got)
        m->release();
    EXPECT_EQ(got[0]->refCount(), 1);
}

// The metrics reference from getFontMetrics is the caller's own, so it stays valid after the
// font's TRelease goes out of scope.
TEST(Font, MetricsOutliveTheirFont) {
    FontMetrics* metrics;
    {
        TRelease<Font> font(new Font("Helvetica", 0, 12, 0, 0, 0));
        metrics = font->getFontMetrics();
    }
    TRelease<FontMetrics> held(metrics);
    EXPECT_GT(held->stringWidth(String("still measures")), 0);
}

TEST(FontMetrics, LineHeightIsAscentDescentAndLeading) {
    for (char const* name : {"Helvetica", "Verdana"}) {
        Measured m(name, 0, 12);
        EXPECT_GT(m.metrics->getAscent(), 0) << name;
        EXPECT_GT(m.metrics->getDescent(), 0) << name;
        EXPECT_GE(m.metrics->getHeight(), m.metrics->getAscent() + m.metrics->getDescent());
        int w = 0, h = 0;
        m.metrics->stringDimensions(String("Ag"), w, h);
        EXPECT_EQ(h, m.metrics->getHeight()) << name;
        m.metrics->stringDimensions(String("Ag\rAg"), w, h);
        // A carriage return starts a new line, so two lines measure twice the line height.
        EXPECT_EQ(h, 2 * m.metrics->getHeight()) << name;
    }
}

TEST(FontMetrics, BytesWidthIsOneMoreThanStringWidth) {
    Measured m("Helvetica", 0, 12);
    for (char const* text : {"a", "ab", "Hello, world", "x y", " lead", "\xE9t\xE9 \x80", "W "}) {
        EXPECT_GT(m.width(text), 0) << text;
        EXPECT_EQ(m.bytes(text), m.width(text) + 1) << text;
    }
}

TEST(FontMetrics, AFinalSpaceAddsOneSpaceWidthHoweverManyThereAre) {
    Measured m("Verdana", 1, 14);
    int const space = m.width(" ");
    EXPECT_GT(space, 0);
    EXPECT_EQ(m.width("ab "), m.width("ab") + space);
    EXPECT_EQ(m.bytes("ab "), m.width("ab") + space + 1);
    // Trailing spaces after the first add no width.
    EXPECT_EQ(m.width("ab   "), m.width("ab "));
    EXPECT_GT(m.width("a b"), m.width("ab")) << "inner spaces count in full";
}

TEST(FontMetrics, EmptyTextMeasuresZero) {
    Measured m("Helvetica", 0, 12);
    unsigned char const data[] = "abc";
    EXPECT_EQ(m.metrics->bytesWidth(data, 0, 0), 0);
    // A negative length, a negative offset and null data all measure zero instead of failing.
    EXPECT_EQ(m.metrics->bytesWidth(data, 1, -4), 0);
    EXPECT_EQ(m.metrics->bytesWidth(data, -1, 2), 0) << "a range before the text";
    EXPECT_EQ(m.metrics->bytesWidth(nullptr, 0, 3), 0);
    EXPECT_EQ(m.width(""), 0);
    int w = -1, h = -1;
    m.metrics->stringDimensions(String(""), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(FontMetrics, MeasuresTheGivenRangeAndStopsStringsAtTheirFirstZeroByte) {
    Measured m("Helvetica", 0, 12);
    unsigned char const data[] = "xxabyy";
    EXPECT_EQ(m.metrics->bytesWidth(data, 2, 2), m.bytes("ab"));
    String s("abWW");
    // The zero byte ends the measured text but not the string, so the length stays 4 while the
    // width matches "ab".
    s.setCharAt(2, 0);
    ASSERT_EQ(s.length(), 4);
    EXPECT_EQ(m.metrics->stringWidth(s), m.width("ab"));
}

TEST(FontMetrics, HelveticaMeasuresLikeHelvetica) {
    // Advances of Helvetica in thousandths of an em: H 722, e 556, l 222, o 556, W 944, a 556,
    // r 333, m 833. At 100 pixels the text is about a tenth of the sum wide.
    Measured m("Helvetica", 0, 100);
    // H+e+l+l+o is 722+556+222+222+556 = 2278 thousandths, and at 100 pixels that is 227.8, or
    // about 228.
    EXPECT_NEAR(m.width("Hello"), 228, 3);
    // W+a+r+m is 944+556+333+833 = 2666 thousandths, which gives about 267 pixels.
    EXPECT_NEAR(m.width("Warm"), 267, 3);
}

TEST(FontMetrics, SizeZeroIsTheDefaultTextSize) {
    // A size of 0 gives the same height and widths as size 12.
    Measured zero("Verdana", 0, 0);
    Measured twelve("Verdana", 0, 12);
    EXPECT_EQ(zero.metrics->getHeight(), twelve.metrics->getHeight());
    EXPECT_EQ(zero.width("console"), twelve.width("console"));
}

TEST(FontMetrics, AnUnknownFamilyStillMeasures) {
    Measured m("No Such Family 7", 0, 12);
    EXPECT_GT(m.metrics->getHeight(), 0);
    EXPECT_GT(m.width("text"), 0);
    // A null family name still produces positive widths.
    Measured nameless(nullptr, 0, 12);
    EXPECT_GT(nameless.width("text"), 0);
}

TEST(FontMetrics, LargerSizesMeasureWider) {
    int previous = 0;
    // Each size must measure strictly wider than the size before it, starting from 0.
    for (int size : {6, 9, 12, 18, 24, 48}) {
        Measured m("Helvetica", 0, size);
        int w = m.width("Tessaloon");
        EXPECT_GT(w, previous) << size;
        previous = w;
    }
}
