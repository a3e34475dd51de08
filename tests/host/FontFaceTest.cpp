/*
 * Tests the host text renderer. FontFace::find maps a family, style and size to a face reference,
 * layoutBox measures text, and rasterise turns text into a TextMask. A TextMask holds one coverage
 * byte per pixel of its bounds, with the bounds placed relative to the pen on the first baseline.
 * The helpers read masks back in pen-relative terms, so masks with different bounds can be
 * compared pixel by pixel. The tests cover resolved families and metrics, size clamping, blank
 * handling in layout, determinism across threads, clipping, line spacing, underline, control bytes
 * and Windows-1252 glyphs.
 */
#include "host/FontFace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using host::FontFace;
using host::TextMask;
using host::TextRect;

namespace {

// Shorthand for the face most tests use. Style 0 is the plain face, and size 12 is the size the
// pinned metrics table measures at.
FontFace const& helvetica(int style = 0, int size = 12) {
    return FontFace::find("Helvetica", style, size);
}

// Passes the std::string's size rather than relying on a terminator, so tests can feed embedded
// NUL and control bytes.
TextMask rasterise(FontFace const& face, std::string const& text) {
    return face.rasterise(text.data(), text.size());
}

// Counts every pixel with nonzero coverage, so a faint edge pixel counts the same as a solid one.
// Used to compare how much ink two masks hold.
int inkCount(TextMask const& m) {
    int n = 0;
    for (uint8_t c : m.coverage)
        n += c != 0;
    return n;
}

// The pen-relative box of the pixels with coverage; empty when there are none.
TextRect inkBox(TextMask const& m) {
    // Starts inverted so that the first covered pixel sets every edge. If no pixel is covered,
    // left stays INT32_MAX, which is above right's INT32_MIN.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (int y = 0; y < m.bounds.height; ++y)
        for (int x = 0; x < m.bounds.width; ++x)
            if (m.at(x, y)) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    // This is true only when nothing was covered, because any hit sets right to at least left + 1.
    if (left > right)
        return TextRect{};
    // Mask indices are shifted by the mask's pen-relative origin. For example, bounds.left -1 with
    // ink in columns 2 to 7 gives left 1 and width 6.
    return TextRect{m.bounds.left + left, m.bounds.top + top, right - left, bottom - top};
}

// Coverage at a pen-relative point, 0 outside the mask.
int coverageAt(TextMask const& m, int px, int py) {
    // Turns pen-relative coordinates into mask indices. A mask whose bounds start at left -2, top
    // -11 maps pen point (0, 0) to column 2, row 11.
    int x = px - m.bounds.left, y = py - m.bounds.top;
    // Points outside the mask read as 0, so two masks with different bounds can be compared over
    // any region.
    if (x < 0 || y < 0 || x >= m.bounds.width || y >= m.bounds.height)
        return 0;
    return m.at(x, y);
}

} // namespace

// Faces come from the packaged Liberation and DejaVu files only, whatever else the machine has
// installed (the URW fonts, for one, would otherwise take Helvetica).
TEST(FontFace, HelveticaAndVerdanaResolveToInstalledFaces) {
    struct Case {
        char const* family;
        char const* resolved;
    } const cases[] = {
        {"Helvetica", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Times", "Liberation Serif"},
        {"Courier", "Liberation Mono"},
        {"liberation serif", "Liberation Serif"},
        {"DejaVu Sans Mono", "DejaVu Sans Mono"},
        {"No Such Family", "DejaVu Sans"},
        {"", "DejaVu Sans"},
    };
    // Every family is asked for in all four bold and italic combinations and must resolve to the
    // same family each time. The lowercase name shows that matching ignores case, and unknown or
    // empty names fall back to DejaVu Sans.
    int const styles[] = {0, FontFace::kBold, FontFace::kItalic,
                          FontFace::kBold | FontFace::kItalic};
    for (Case const& c : cases)
        for (int style : styles) {
            FontFace const& face = FontFace::find(c.family, style, 12);
            EXPECT_EQ(face.resolvedFamily(), c.resolved) << c.family << ", style " << style;
            // A positive ascent shows that a face was actually loaded and measured, not just
            // named.
            EXPECT_GT(face.info().ascent, 0) << c.family << ", style " << style;
        }
}

// The pinned faces measure the same on every machine: Liberation Sans keeps Helvetica's
// widths, and a style that the packaged files lack is made from the plain face.
TEST(FontFace, PinnedFacesMeasureTheSameEverywhere) {
    struct Case {
        char const* family;
        int style;
        int width, ascent, descent;
    } const cases[] = {
        {"Helvetica", 0, 76, 11, 3},
        {"Helvetica", FontFace::kBold, 79, 11, 3},
        {"Helvetica", FontFace::kItalic, 76, 11, 3},
        {"Verdana", 0, 80, 12, 3},
        {"Verdana", FontFace::kBold, 91, 12, 3},
        {"Verdana", FontFace::kItalic, 80, 12, 3},
    };
    // The expected numbers are pixel measurements of this exact string at size 12, so changing the
    // text means measuring every row again. Italic widths equal the plain ones in both families,
    // while bold widths grow.
    std::string const text = "Hello, Jigsaw!";
    for (Case const& c : cases) {
        FontFace const& face = FontFace::find(c.family, c.style, 12);
        EXPECT_EQ(face.layoutBox(text.data(), text.size()).width, c.width)
            << c.family << ", style " << c.style;
        EXPECT_EQ(face.info().ascent, c.ascent) << c.family << ", style " << c.style;
        EXPECT_EQ(face.info().descent, c.descent) << c.family << ", style " << c.style;
    }
    for (char const* family : {"Helvetica", "Verdana"}) {
        // A single tall stroke at size 24 makes the slant show as a wider ink box. Comparing box
        // widths rather than exact pixels keeps the check independent of how the slant is drawn.
        TextMask upright = rasterise(FontFace::find(family, 0, 24), "l");
        TextMask slanted = rasterise(FontFace::find(family, FontFace::kItalic, 24), "l");
        EXPECT_GT(inkBox(slanted).width, inkBox(upright).width) << family << " italic leans";
    }
}

TEST(FontFace, SizesOutsideTheRangeFallBackOrStop) {
    // Sizes of zero or below fall back to kDefaultSize, and huge sizes clamp to kMaxSize, so find
    // returns a face for any size.
    EXPECT_EQ(FontFace::find("Helvetica", 0, 0).size(), FontFace::kDefaultSize);
    EXPECT_EQ(FontFace::find("Helvetica", 0, -7).size(), FontFace::kDefaultSize);
    EXPECT_EQ(FontFace::find("Helvetica", 0, 100000).size(), FontFace::kMaxSize);
    // Comparing addresses checks that find hands back the very same face object when the requests
    // differ only in ignored style bits.
    EXPECT_EQ(&FontFace::find("Helvetica", 0, 12), &FontFace::find("Helvetica", 0xF8, 12))
        << "style bits other than bold, italic and underline pick the same face";
}

TEST(FontFace, LayoutBoxLeavesOutTheBlanksThatEndEachLine) {
    FontFace const& f = helvetica();
    // One line is ascent plus descent plus leading, so n lines measure n times this height.
    int const line = f.info().ascent + f.info().descent + f.info().leading;
    TextRect ab = f.layoutBox("ab", 2);
    EXPECT_GT(ab.width, 0);
    EXPECT_EQ(ab.height, line);
    // Trailing blanks add no width: "ab" followed by three spaces measures the same as "ab".
    EXPECT_EQ(f.layoutBox("ab   ", 5).width, ab.width);
    EXPECT_GT(f.layoutBox(" ab", 3).width, ab.width) << "leading blanks count";
    // The first line ends in a blank before CR LF. The blank is dropped and CR LF counts as one
    // break, so the box is as wide as the wider second line and two lines high.
    TextRect two = f.layoutBox("ab \r\nWWW", 8);
    EXPECT_EQ(two.width, f.layoutBox("WWW", 3).width);
    EXPECT_EQ(two.height, 2 * line);
    // Empty text gives a zero box, not one line's height.
    EXPECT_EQ(f.layoutBox("", 0).width, 0);
    EXPECT_EQ(f.layoutBox("", 0).height, 0);
}

TEST(FontFace, ShortTextLeavesInkInsideItsBoundsAndItsLine) {
    FontFace const& f = helvetica();
    TextMask m = rasterise(f, "Hello");
    ASSERT_FALSE(m.empty());
    // The coverage holds exactly one byte per pixel of the bounds, which the at accessor relies
    // on.
    ASSERT_EQ(m.coverage.size(), size_t(m.bounds.width) * size_t(m.bounds.height));
    TextRect ink = inkBox(m);
    EXPECT_GT(inkCount(m), 20);
    // Ink stays between the ascent above the baseline and the descent below it.
    EXPECT_GE(ink.top, -f.info().ascent);
    EXPECT_LE(ink.top + ink.height, f.info().descent);
    // The horizontal checks allow one pixel of slack on either side of the layout width.
    EXPECT_GE(ink.left, -1);
    EXPECT_LE(ink.left + ink.width, f.layoutBox("Hello", 5).width + 1);
}

TEST(FontFace, RasterisingIsDeterministicOnEveryThread) {
    FontFace const& f = FontFace::find("Verdana", FontFace::kBold, 17);
    // The text mixes bytes above 0x7F with ASCII, so the shared glyph path for non-ASCII
    // characters is also exercised concurrently.
    std::string const text = "Jigsaw \xE9t\xE9 \x80 12:34";
    TextMask const reference = rasterise(f, text);
    ASSERT_FALSE(reference.empty());
    int const threads = 4;
    std::vector<TextMask> results(threads);
    // The latch releases all four workers together, so their rasterise calls on the one shared
    // face overlap.
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            results[t] = rasterise(f, text);
        });
    for (auto& w : workers)
        w.join();
    for (TextMask const& r : results) {
        EXPECT_EQ(r.bounds.left, reference.bounds.left);
        EXPECT_EQ(r.bounds.top, reference.bounds.top);
        EXPECT_EQ(r.bounds.width, reference.bounds.width);
        EXPECT_EQ(r.bounds.height, reference.bounds.height);
        EXPECT_TRUE(r.coverage == reference.coverage);
    }
}

TEST(FontFace, AClippedMaskIsThatPartOfTheWholeMask) {
    FontFace const& f = helvetica(0, 20);
    TextMask whole = rasterise(f, "Quarnvale");
    // The clip is pen-relative: a band 30 by 8 pixels that starts 5 pixels right of the pen and 10
    // pixels above the baseline.
    TextRect clip{5, -10, 30, 8};
    // A clipped mask takes the clip exactly as its bounds, even where the whole mask has no ink.
    TextMask part = f.rasterise("Quarnvale", 9, clip);
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(part.bounds.left, 5);
    EXPECT_EQ(part.bounds.top, -10);
    EXPECT_EQ(part.bounds.width, 30);
    EXPECT_EQ(part.bounds.height, 8);
    int differing = 0;
    for (int y = 0; y < part.bounds.height; ++y)
        for (int x = 0; x < part.bounds.width; ++x)
            differing += part.at(x, y) != coverageAt(whole, x + 5, y - 10);
    EXPECT_EQ(differing, 0);
    // A clip that misses the text, or that has zero area, yields an empty mask rather than a mask
    // of blank pixels.
    EXPECT_TRUE(f.rasterise("Quarnvale", 9, TextRect{500, 0, 10, 10}).empty());
    EXPECT_TRUE(f.rasterise("Quarnvale", 9, TextRect{0, 0, 0, 0}).empty());
}

TEST(FontFace, LinesFollowEachOtherByTheLineHeight) {
    FontFace const& f = helvetica();
    int const line = f.info().ascent + f.info().descent + f.info().leading;
    TextMask one = rasterise(f, "Ag");
    TextMask two = rasterise(f, "Ag\nAg");
    TextRect first = inkBox(one), both = inkBox(two);
    // The second line adds exactly one line height below the first, and the ink box's top is
    // unchanged.
    EXPECT_EQ(both.top, first.top);
    EXPECT_EQ(both.height, first.height + line);
    // The second line's ink must be the first line's ink shifted down by one line height, pixel
    // for pixel.
    int differing = 0;
    for (int y = first.top; y < first.top + first.height; ++y)
        for (int x = first.left; x < first.left + first.width; ++x)
            differing += coverageAt(two, x, y + line) != coverageAt(one, x, y);
    EXPECT_EQ(differing, 0);
}

TEST(FontFace, UnderlineAddsInkBelowTheBaseline) {
    TextMask plain = rasterise(helvetica(), "ace");
    // None of the letters in "ace" has a descender, so an underline is the only thing that can
    // push the ink box's bottom lower and add covered pixels.
    TextMask underlined = rasterise(helvetica(FontFace::kUnderline), "ace");
    EXPECT_GT(inkBox(underlined).top + inkBox(underlined).height,
              inkBox(plain).top + inkBox(plain).height);
    EXPECT_GT(inkCount(underlined), inkCount(plain));
}

TEST(FontFace, TextWithoutInkGivesAnEmptyMask) {
    FontFace const& f = helvetica();
    // Spaces, control bytes, CR LF and a lone NUL all draw nothing, so each gives an empty mask
    // rather than a sized blank one.
    for (std::string text :
         {std::string(), std::string("   "), std::string("\x01\x02\r\n", 4), std::string("\0", 1)})
        EXPECT_TRUE(rasterise(f, text).empty()) << "text of length " << text.size();
}

TEST(FontFace, ControlCharactersDrawNothingAndTabsDrawAsSpaces) {
    FontFace const& f = helvetica();
    TextMask ab = rasterise(f, "AB");
    // The literal is split so that the hex escape \x7F does not swallow the B after it. The length
    // 4 keeps all four bytes.
    TextMask withControls = rasterise(f, std::string("A\x01\x7F"
                                                     "B",
                                                     4));
    // Control bytes add neither ink nor advance, so the bounds and coverage equal those of plain
    // "AB".
    EXPECT_EQ(withControls.bounds.width, ab.bounds.width);
    EXPECT_TRUE(withControls.coverage == ab.coverage);
    // A tab advances exactly as a space does.
    EXPECT_EQ(f.layoutBox("A\tB", 3).width, f.layoutBox("A B", 3).width);
}

TEST(FontFace, Windows1252LettersHaveGlyphs) {
    FontFace const& f = helvetica();
    TextMask e = rasterise(f, "e");
    // A single byte above 0x7F is read as a Windows-1252 character, so the accented letter draws
    // more ink than its base letter.
    TextMask eAcute = rasterise(f, "\xE9");
    EXPECT_FALSE(eAcute.empty());
    EXPECT_GT(inkCount(eAcute), inkCount(e)) << "the accent is missing";
    // charWidth takes a character code and gives its advance, which is positive for a drawable
    // glyph.
    EXPECT_GT(f.charWidth(0x80), 0) << "euro sign";
}
