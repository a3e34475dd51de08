/*
 * Checks FancyHelper, which draws an ARGB source Image onto int buffers with alpha and colour
 * balances, an optional drop shadow, additive mode and translucent fills, and the PixelBlend row
 * kernels under it. A table of hand-worked edge cases is drawn onto tiny buffers and compared as
 * pictures. Parameterised tests switch the process-wide kernel set to each one available and
 * compare the fast rows, fill and whole blit, word for word, with the plain reference functions on
 * random data. Further tests cover the balance setters, getPixelValue, fills, clipping and the
 * order of shadow and source.
 */
#include "window/FancyHelper.h"
#include "window/Image.h"
#include "window/PixelBlend.h"
#include "window/PixelRows.h"

#include "core/TRelease.h"
#include "tests/support/PixelCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using lang::TRelease;
using util::RectangleNM;
using window::FancyHelper;
using window::Image;
using window::PixelBlend;

namespace {

// The blitter takes buffers of ARGB words as int arrays.
int* ints(std::vector<uint32_t>& words) {
    // Reinterprets the words in place, so writes through the result land in the vector.
    return reinterpret_cast<int*>(words.data());
}

// A source image holding the given words, row by row.
Image* sourceImage(int width, int height, std::vector<uint32_t> const& words) {
    // Copies the words into the new image's buffer, so words must not outnumber width x height;
    // the caller owns the returned reference.
    Image* image = new Image(width, height, 1, 0);
    std::copy(words.begin(), words.end(), image->getImageBuffer());
    return image;
}

// FillAlpha draws no image; its colour is the first source word.
enum class Op { Draw, Add, Shadow, FillAlpha };

struct Balances {
    // 128 is the neutral balance for every channel, the value a new helper starts with.
    int alpha = 128, red = 128, green = 128, blue = 128;
};

struct Shadow {
    int dx = 0, dy = 0;
    bool on = false;
};

// One drawing onto a small destination filled with one word. The expected destination is a
// picture: '.' keeps the fill, a digit n is value n of the row's list.
struct EdgeCase {
    char const* name;
    Op op = Op::Draw;
    Balances balances{};
    Shadow shadow{};
    // Source words (a 1 x 1 source when there is one word); for FillAlpha the colour.
    std::vector<uint32_t> source;
    int sourceWidth = 1;
    uint32_t fill = 0;
    bool dstHasAlpha = false;
    int x = 0, y = 0;
    // The default one-cell picture with no values expects the destination unchanged.
    std::vector<std::string> expected{"."};
    std::vector<uint32_t> values{};
    // Destination size; its row length may exceed its width.
    int width = 1, height = 1, rowLength = 0;
    std::optional<RectangleNM> clip{};
    std::optional<RectangleNM> sourceRect{};
};

// Values worked out by hand from the blend rules: blends round down (toward minus infinity),
// balances are limited to 0..255 per channel.
std::vector<EdgeCase> const kEdgeCases = {
    // Neutral parameters over an opaque destination.
    {.name = "alpha 0 leaves the destination", .source = {0x00FFFFFF}, .fill = 0xFF102030},
    {.name = "alpha 255 copies the source word",
     .source = {0xFF123456},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF123456}},
    {.name = "alpha 254 blends rather than copies",
     .source = {0xFEFFFFFF},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFFFDFDFD}},
    {.name = "white of alpha 128 over black gives 127",
     .source = {0x80FFFFFF},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF7F7F7F}},
    {.name = "a darkening blend rounds down",
     .source = {0x80000000},
     .fill = 0xFFFFFFFF,
     .expected = {"0"},
     .values = {0xFF7F7F7F}},
    // Alpha balance.
    {.name = "alpha balance 0 draws nothing",
     .balances = {.alpha = 0},
     .source = {0xFFFFFFFF},
     .fill = 0xFF000000},
    {.name = "alpha balance 0 draws no shadow either",
     .balances = {.alpha = 0},
     .shadow = {.on = true},
     .source = {0xFFFFFFFF},
     .fill = 0xFFC8C8C8},
    {.name = "a negative alpha balance counts as 0",
     .balances = {.alpha = -5},
     .source = {0xFFFFFFFF},
     .fill = 0xFF000000},
    {.name = "alpha 200 under balance 200 is copied with its alpha byte",
     .balances = {.alpha = 200},
     .source = {0xC8123456},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xC8123456}},
    {.name = "alpha balance 64 weighs an opaque source 127",
     .balances = {.alpha = 64},
     .source = {0xFFFFFFFF},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF7E7E7E}},
    // Colour balance over an opaque destination.
    {.name = "colour balance 0 turns an opaque source black",
     .balances = {.red = 0, .green = 0, .blue = 0},
     .source = {0xFF808080},
     .fill = 0xFFFFFFFF,
     .expected = {"0"},
     .values = {0xFF000000}},
    {.name = "colour balance 255 doubles and limits",
     .balances = {.red = 255, .green = 255, .blue = 255},
     .source = {0xFF408090},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF7FFFFF}},
    {.name = "a colour balance above 255 counts as 255",
     .balances = {.red = 1000, .green = 1000, .blue = 1000},
     .source = {0xFF101010},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF1F1F1F}},
    {.name = "a negative colour balance counts as 0",
     .balances = {.red = -50, .green = 128, .blue = 128},
     .source = {0xFF808080},
     .fill = 0xFFFFFFFF,
     .expected = {"0"},
     .values = {0xFF008080}},
    {.name = "a translucent source blends its balanced value",
     .balances = {.red = 64},
     .source = {0x80C8C8C8},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF326464}},
    {.name = "the balanced value is not limited before the blend",
     .balances = {.red = 255, .green = 255, .blue = 255},
     .source = {0x80C8C8C8},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFFC7C7C7}},
    // Destinations with alpha.
    {.name = "white 128 over black 128 composites to alpha 191",
     .source = {0x80FFFFFF},
     .fill = 0x80000000,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0xBFAAAAAA}},
    {.name = "onto a transparent destination the source is copied",
     .source = {0x80123456},
     .fill = 0x00FFFFFF,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0x80123456}},
    {.name = "alpha 0 leaves a transparent destination",
     .source = {0x00FFFFFF},
     .fill = 0x00000000,
     .dstHasAlpha = true},
    {.name = "over an opaque destination with alpha it blends",
     .source = {0x80FFFFFF},
     .fill = 0xFF000000,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0xFF7F7F7F}},
    {.name = "alpha balance 64 onto a transparent destination copies",
     .balances = {.alpha = 64},
     .source = {0xFF123456},
     .fill = 0x00ABCDEF,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0xFF123456}},
    {.name = "alpha balance 64 over a translucent destination blends to alpha 255",
     .balances = {.alpha = 64},
     .source = {0xFFFFFFFF},
     .fill = 0x80000000,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0xFF7E7E7E}},
    {.name = "over a translucent destination the balance applies after the blend",
     .balances = {.red = 64, .green = 64, .blue = 64},
     .source = {0x80FFFFFF},
     .fill = 0x80000000,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0xFF3F3F3F}},
    {.name = "a balanced translucent source onto a transparent pixel goes unbalanced",
     .balances = {.red = 64, .green = 64, .blue = 64},
     .source = {0x80FFFFFF},
     .fill = 0x00000000,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0x80FFFFFF}},
    {.name = "a balanced opaque source onto a transparent pixel is balanced",
     .balances = {.red = 64, .green = 64, .blue = 64},
     .source = {0xFFFFFFFF},
     .fill = 0x00000000,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0xFF7F7F7F}},
    // Additive mode.
    {.name = "add: opaque channels add",
     .op = Op::Add,
     .source = {0xFF804020},
     .fill = 0xFF203040,
     .expected = {"0"},
     .values = {0xFFA07060}},
    {.name = "add: 128 plus 192 is limited to 255",
     .op = Op::Add,
     .source = {0xFF808080},
     .fill = 0xFFC0C0C0,
     .expected = {"0"},
     .values = {0xFFFFFFFF}},
    {.name = "add: a translucent source adds its share",
     .op = Op::Add,
     .source = {0x80FF8040},
     .fill = 0xFF101010,
     .expected = {"0"},
     .values = {0xFF8F5030}},
    {.name = "add: alpha 0 adds nothing",
     .op = Op::Add,
     .source = {0x00FFFFFF},
     .fill = 0xFF101010},
    {.name = "add: onto a transparent destination even alpha 0 is copied",
     .op = Op::Add,
     .source = {0x00123456},
     .fill = 0x00FFFFFF,
     .dstHasAlpha = true,
     .expected = {"0"},
     .values = {0x00123456}},
    {.name = "add: the colour balance scales the opaque source",
     .op = Op::Add,
     .balances = {.red = 64, .green = 64, .blue = 64},
     .source = {0xFF808080},
     .fill = 0xFF101010,
     .expected = {"0"},
     .values = {0xFF505050}},
    {.name = "add: the colour balance scales the translucent share",
     .op = Op::Add,
     .balances = {.red = 64, .green = 64, .blue = 64},
     .source = {0x80FFFFFF},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF3F3F3F}},
    {.name = "add: alpha balance 0 adds nothing",
     .op = Op::Add,
     .balances = {.alpha = 0},
     .source = {0xFFFFFFFF},
     .fill = 0xFF000000},
    // Translucent fills: the alpha byte is unsigned.
    {.name = "fill: opaque white over black gives 254",
     .op = Op::FillAlpha,
     .source = {0xFFFFFFFF},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFFFEFEFE}},
    {.name = "fill: alpha 0 changes nothing",
     .op = Op::FillAlpha,
     .source = {0x00FFFFFF},
     .fill = 0xFF000000},
    {.name = "fill: alpha 128 is a weight, not a sign",
     .op = Op::FillAlpha,
     .source = {0x80FFFFFF},
     .fill = 0xFF000000,
     .expected = {"0"},
     .values = {0xFF7F7F7F}},
    {.name = "fill: over a translucent pixel the result is opaque and rounds down",
     .op = Op::FillAlpha,
     .source = {0xC0000000},
     .fill = 0x40FFFFFF,
     .expected = {"0"},
     .values = {0xFF3F3F3F}},
    // The shadow.
    {.name = "shadow: full alpha about halves, rounding the darkening up",
     .op = Op::Shadow,
     .source = {0xFF000000},
     .fill = 0x40C8FF00,
     .expected = {"0"},
     .values = {0xFF648000}},
    {.name = "shadow: alpha balance 64 darkens by a quarter",
     .op = Op::Shadow,
     .balances = {.alpha = 64},
     .source = {0xFF000000},
     .fill = 0xFFC8C8C8,
     .expected = {"0"},
     .values = {0xFF969696}},
    {.name = "shadow: a transparent source casts none",
     .op = Op::Shadow,
     .source = {0x00000000},
     .fill = 0xFFC8C8C8},
    {.name = "shadow offset (1, 1): shadow first, then the source",
     .shadow = {.dx = 1, .dy = 1, .on = true},
     .source = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
     .sourceWidth = 2,
     .fill = 0xFFC8C8C8,
     .expected = {"00..", "001.", ".11.", "...."},
     .values = {0xFFFFFFFF, 0xFF646464},
     .width = 4,
     .height = 4},
    {.name = "the shadow is clipped by the same clip rectangle",
     .shadow = {.dx = 1, .dy = 1, .on = true},
     .source = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
     .sourceWidth = 2,
     .fill = 0xFFC8C8C8,
     .expected = {"00..", "001.", "....", "...."},
     .values = {0xFFFFFFFF, 0xFF646464},
     .width = 4,
     .height = 4,
     .clip = RectangleNM(0, 0, 3, 2)},
    {.name = "a negative shadow offset with the source cut on the left",
     .shadow = {.dx = 2, .dy = -1, .on = true},
     .source = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
     .sourceWidth = 2,
     .fill = 0xFFC8C8C8,
     .x = -1,
     .y = 1,
     .expected = {".11.", "011.", "0...", "...."},
     .values = {0xFFFFFFFF, 0xFF646464},
     .width = 4,
     .height = 4},
    {.name = "the shadow is clipped against the row length, the source against the width",
     .shadow = {.dx = 1, .dy = 1, .on = true},
     .source = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
     .sourceWidth = 2,
     .fill = 0xFFC8C8C8,
     .x = 2,
     .expected = {"..0.", "..01", "...1", "...."},
     .values = {0xFFFFFFFF, 0xFF646464},
     .width = 3,
     .height = 4,
     .rowLength = 4},
    // Placement of the source.
    {.name = "a source at negative x shows from column -x",
     .source = {0xFF000001, 0xFF000002, 0xFF000003},
     .sourceWidth = 3,
     .fill = 0xFF000000,
     .x = -2,
     .expected = {"0..."},
     .values = {0xFF000003},
     .width = 4},
    {.name = "a source rectangle past the right edge is cut to the image",
     .source = {0xFF000001, 0xFF000002, 0xFF000003},
     .sourceWidth = 3,
     .fill = 0xFF000000,
     .expected = {"01.."},
     .values = {0xFF000002, 0xFF000003},
     .width = 4,
     .sourceRect = RectangleNM(1, 0, 5, 1)},
    {.name = "a source rectangle left of the image keeps its pixels in place",
     .source = {0xFF000001, 0xFF000002, 0xFF000003},
     .sourceWidth = 3,
     .fill = 0xFF000000,
     .expected = {".01."},
     .values = {0xFF000001, 0xFF000002},
     .width = 4,
     .sourceRect = RectangleNM(-1, 0, 3, 1)},
    {.name = "a source rectangle above the image keeps its rows in place",
     .source = {0xFF000001, 0xFF000002},
     .sourceWidth = 1,
     .fill = 0xFF000000,
     .expected = {".", "0", "1"},
     .values = {0xFF000001, 0xFF000002},
     .height = 3,
     .sourceRect = RectangleNM(0, -1, 1, 5)},
    {.name = "a source rectangle beside the image draws nothing",
     .source = {0xFF000001, 0xFF000002, 0xFF000003},
     .sourceWidth = 3,
     .fill = 0xFF000000,
     .expected = {"...."},
     .width = 4,
     .sourceRect = RectangleNM(3, 0, 2, 1)},
};

// Starts from the fill word everywhere, including columns between the width and the row length,
// then writes each digit's value. values.at throws if a digit has no value instead of reading past
// the list.
std::vector<uint32_t> expectedPicture(EdgeCase const& c, int rowLength) {
    std::vector<uint32_t> out(size_t(rowLength) * c.height, c.fill);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < int(c.expected[y].size()); ++x)
            if (c.expected[y][x] != '.')
                out[y * rowLength + x] = c.values.at(c.expected[y][x] - '0');
    return out;
}

// Builds the destination, sets balances and shadow, and dispatches on op. The default clip spans
// the whole row length, not just the width, which lets the row-length case show its shadow in
// column 3. draw and drawAdd get the row length in bytes, four per word, whereas drawShadow and
// fillRectAlpha get it in words.
std::vector<uint32_t> run(EdgeCase const& c, int rowLength) {
    std::vector<uint32_t> dst(size_t(rowLength) * c.height, c.fill);
    FancyHelper helper;
    // A colour balance scales a channel by balance / 128. For example, "colour balance 255 doubles
    // and limits" takes 0x40 to 64 x 255 >> 7 = 127, and 0x90 to 286, held at 255.
    helper.setColorBalance(c.balances.alpha, c.balances.red, c.balances.green, c.balances.blue);
    helper.setShadowOffset(c.shadow.dx, c.shadow.dy, c.shadow.on ? 1 : 0);
    RectangleNM const clip = c.clip.value_or(RectangleNM(0, 0, rowLength, c.height));
    RectangleNM const* srcRect = c.sourceRect ? &*c.sourceRect : nullptr;
    if (c.op == Op::FillAlpha) {
        // The fill path needs no Image, so it returns before one is created.
        helper.fillRectAlpha(ints(dst), rowLength, c.height, c.source[0], clip);
        return dst;
    }
    // The source height comes from the word count, so every case's word list must be a whole
    // number of rows.
    int sourceHeight = int(c.source.size()) / c.sourceWidth;
    TRelease<Image> source(sourceImage(c.sourceWidth, sourceHeight, c.source));
    // A false here fails the case, but drawing still runs and its picture is still compared.
    EXPECT_TRUE(helper.setImage(*source));
    // In the Draw cases with the shadow on, draw itself lays the shadow first. With offset (1, 1)
    // the 2 x 2 shadow at (1, 1) is covered by the source at (0, 0) except the three cells marked
    // 1.
    if (c.op == Op::Shadow)
        helper.drawShadow(ints(dst), rowLength, c.height, c.x, c.y, clip, srcRect);
    else if (c.op == Op::Add)
        helper.drawAdd(ints(dst), rowLength * 4, c.width, c.height, c.x, c.y, clip, srcRect,
                       c.dstHasAlpha);
    else
        helper.draw(ints(dst), rowLength * 4, c.width, c.height, c.x, c.y, clip, srcRect,
                    c.dstHasAlpha);
    return dst;
}

// For example, "alpha 254 blends rather than copies" gives 0 + (254 x 255) >> 8 = 253, 0xFD, while
// only alpha 255 copies. "A darkening blend rounds down" gives 255 + (128 x -255) >> 8 = 255 - 128
// = 127.
TEST(FancyHelperTest, EdgeValuesOfEveryRule) {
    for (EdgeCase const& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        int rowLength = c.rowLength > 0 ? c.rowLength : c.width;
        std::vector<uint32_t> actual = run(c, rowLength);
        // The picture is labelled by the case's index in the table, found by pointer difference,
        // while SCOPED_TRACE adds the case's name to any failure.
        EXPECT_TRUE(tess_test::pixelsMatch(
            std::string("edge_") + std::to_string(&c - &kEdgeCases[0]), actual.data(), rowLength,
            expectedPicture(c, rowLength), rowLength, c.height));
    }
}

// Random pictures whose alpha comes in runs, as in sprites: transparent and opaque stretches of
// every length with blended pixels between them.
std::vector<uint32_t> runsOfAlpha(std::mt19937& random, int count) {
    std::vector<uint32_t> out;
    // Kind 0 makes a transparent run, 1 an opaque one, and 2 and 3 runs of random alpha, so about
    // half the runs are mixed; lengths of 1 to 19 mix short and long runs.
    std::uniform_int_distribution<int> kind(0, 3), length(1, 19), byte(0, 255);
    while (int(out.size()) < count) {
        int k = kind(random), n = length(random);
        for (int i = 0; i < n; ++i) {
            uint32_t alpha = k == 0 ? 0 : k == 1 ? 255 : uint32_t(byte(random));
            uint32_t rgb =
                uint32_t(byte(random)) << 16 | uint32_t(byte(random)) << 8 | uint32_t(byte(random));
            out.push_back(alpha << 24 | rgb);
        }
    }
    // The last run usually overshoots, so the result is cut back to exactly count words; count 0
    // gives an empty vector.
    out.resize(count);
    return out;
}

std::vector<uint32_t> randomWords(std::mt19937& random, int count, bool opaque) {
    std::vector<uint32_t> out(count);
    for (uint32_t& w : out)
        w = uint32_t(random()) | (opaque ? 0xFF000000u : 0u);
    return out;
}

// The fast forms are compiled once per instruction set; each test below runs with every set
// that this build and processor have, against the plain rules.
class FancyHelperKernelsTest : public ::testing::TestWithParam<PixelBlend::Kernels> {
protected:
    void SetUp() override {
        // useKernels switches a process-wide setting and answers false when the set is
        // unavailable, so the test is skipped rather than run with another set.
        if (!PixelBlend::useKernels(GetParam()))
            GTEST_SKIP() << "this build or processor has no such kernel set";
        ASSERT_EQ(PixelBlend::inUse(), GetParam());
    }
    // Puts the best set back, which TheBestKernelSetIsInUseAndTheBaselineIsAlwaysThere and the
    // other unparameterised tests expect to be in use.
    void TearDown() override { PixelBlend::useKernels(PixelBlend::best()); }
};

INSTANTIATE_TEST_SUITE_P(EveryKernelSet, FancyHelperKernelsTest,
                         ::testing::Values(PixelBlend::Kernels::Baseline,
                                           PixelBlend::Kernels::Avx2),
                         [](auto const& param) {
                             // Gives each instance a readable name suffix instead of an index.
                             return param.param == PixelBlend::Kernels::Baseline ? "Baseline"
                                                                                 : "Avx2";
                         });

TEST(FancyHelperTest, TheBestKernelSetIsInUseAndTheBaselineIsAlwaysThere) {
    // Holds only while every kernel test's TearDown has restored the best set.
    EXPECT_EQ(PixelBlend::inUse(), PixelBlend::best());
    EXPECT_TRUE(PixelBlend::available(PixelBlend::Kernels::Baseline));
#if defined(__x86_64__)
    // A build that lost the AVX2 compile options would quietly fall back to the baseline.
    EXPECT_NE(window::PixelRows::avx2(), nullptr);
    // __builtin_cpu_supports asks the running processor, so whenever it can run AVX2 the best set
    // must be Avx2.
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_EQ(PixelBlend::best(), PixelBlend::Kernels::Avx2);
    }
#endif
}

// overOpaque and shadow run through both the fast path and their Plain references on identical
// input. Alpha balances lie on both sides of the neutral 128 and at both ends.
TEST_P(FancyHelperKernelsTest, FastRowsGiveTheWordsOfThePlainRules) {
    std::mt19937 random(7);
    for (int alphaBalance : {128, 0, 1, 64, 127, 129, 200, 255}) {
        // n from 0 to 40 covers the empty row and every short length up to 40.
        for (int n = 0; n <= 40; ++n) {
            std::vector<uint32_t> src = runsOfAlpha(random, n);
            std::vector<uint32_t> dst = randomWords(random, n, true);
            std::vector<uint32_t> fast = dst, plain = dst, shade = dst, shadePlain = dst;
            // Each form writes its own copy of the same destination, so the results can be
            // compared whole.
            PixelBlend::overOpaque(fast.data(), src.data(), n, alphaBalance);
            PixelBlend::overOpaquePlain(plain.data(), src.data(), n, alphaBalance);
            PixelBlend::shadow(shade.data(), src.data(), n, alphaBalance);
            PixelBlend::shadowPlain(shadePlain.data(), src.data(), n, alphaBalance);
            ASSERT_EQ(fast, plain) << "blend, alpha balance " << alphaBalance << ", " << n;
            ASSERT_EQ(shade, shadePlain) << "shadow, alpha balance " << alphaBalance << ", " << n;
        }
        // Whole steps of one alpha, every alpha: the fast form sorts such steps into skipped,
        // copied and blended ones by thresholds that must match the rules exactly.
        for (uint32_t alpha = 0; alpha < 256; ++alpha) {
            std::vector<uint32_t> src = randomWords(random, 16, false);
            for (uint32_t& w : src)
                w = (w & 0xFFFFFF) | alpha << 24;
            std::vector<uint32_t> dst = randomWords(random, 16, true);
            std::vector<uint32_t> fast = dst, plain = dst, shade = dst, shadePlain = dst;
            PixelBlend::overOpaque(fast.data(), src.data(), 16, alphaBalance);
            PixelBlend::overOpaquePlain(plain.data(), src.data(), 16, alphaBalance);
            PixelBlend::shadow(shade.data(), src.data(), 16, alphaBalance);
            PixelBlend::shadowPlain(shadePlain.data(), src.data(), 16, alphaBalance);
            ASSERT_EQ(fast, plain)
                << "blend, alpha balance " << alphaBalance << ", alpha " << alpha;
            ASSERT_EQ(shade, shadePlain)
                << "shadow, alpha balance " << alphaBalance << ", alpha " << alpha;
        }
    }
}

TEST_P(FancyHelperKernelsTest, FastFillGivesTheWordsOfThePlainBlend) {
    std::mt19937 random(5);
    // Alpha 0 is left out; the edge table shows that a fill of alpha 0 leaves the destination as
    // it is.
    for (uint32_t alpha = 1; alpha < 256; ++alpha) {
        // Lengths below one step, of whole steps, and with every remainder.
        int const n = alpha < 16 ? 13 : int(alpha % 27);
        uint32_t const colour = alpha << 24 | (uint32_t(random()) & 0xFFFFFF);
        // The destination may be translucent; the fill result is opaque whatever its alpha.
        std::vector<uint32_t> dst = randomWords(random, n, false);
        std::vector<uint32_t> fast = dst;
        PixelBlend::fillAlpha(fast.data(), n, colour);
        for (int i = 0; i < n; ++i) {
            // Reference blend per channel is d + (alpha x (c - d)) >> 8, shifting toward minus
            // infinity, with the alpha byte forced to 0xFF. For alpha 192, c = 0 and d = 255: 255
            // + (-48960 >> 8) = 255 - 192 = 63.
            uint32_t expected = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                int c = int(colour >> shift & 255), d = int(dst[i] >> shift & 255);
                expected |= uint32_t(d + ((int(alpha) * (c - d)) >> 8)) << shift;
            }
            ASSERT_EQ(fast[i], expected) << "alpha " << alpha << ", pixel " << i;
        }
    }
}

// The blitter on whole random pictures, at offsets that put the pixels at every position of
// the fast path's steps, against the plain rules applied row by row.
TEST_P(FancyHelperKernelsTest, FastDrawingOfRandomPicturesMatchesThePlainRules) {
    std::mt19937 random(11);
    int const width = 61, height = 23, dstWidth = 97, dstHeight = 41;
    TRelease<Image> source(sourceImage(width, height, runsOfAlpha(random, width * height)));
    uint32_t const* src = source->getImageBuffer();
    for (int alphaBalance : {128, 64, 200}) {
        // x takes -9, -6, ... 9, putting the picture's left edge before, at and after column 0.
        for (int x = -9; x < 12; x += 3) {
            std::vector<uint32_t> frame = randomWords(random, dstWidth * dstHeight, true);
            std::vector<uint32_t> fast = frame, plain = frame;
            FancyHelper helper;
            // Only the alpha balance is changed, since it is the one parameter the Plain reference
            // functions take.
            helper.setAlphaBalance(alphaBalance);
            helper.setShadowOffset(5, 3, 1);
            helper.setImage(*source);
            RectangleNM clip(0, 0, dstWidth, dstHeight);
            // The fast draw uses the kernel set chosen in SetUp; the reference is then built on
            // plain by hand with the same balance and the shadow offset (5, 3).
            helper.draw(ints(fast), dstWidth * 4, dstWidth, dstHeight, x, 2, clip, nullptr, 0);

            // For x = -9, left is 0, skip is 9, and 52 of the 61 columns show. The shadow starts
            // at x + 5 = -4, so it skips 4 columns.
            int left = std::max(x, 0), skip = left - x, columns = width - skip;
            // The shadow lies at (x + 5, 2 + 3) and goes first, in full.
            int shadowLeft = std::max(x + 5, 0), shadowSkip = shadowLeft - (x + 5);
            // The destination is 97 wide and 41 high, so no row is cut on the right or at the
            // bottom. The farthest column is 9 + 5 + 61 = 75, and the lowest row is 22 + 5 = 27.
            for (int row = 0; row < height; ++row)
                PixelBlend::shadowPlain(plain.data() + (row + 5) * dstWidth + shadowLeft,
                                        src + row * width + shadowSkip, width - shadowSkip,
                                        alphaBalance);
            // Source rows go over the shadow afterwards, in the same order draw uses.
            for (int row = 0; row < height; ++row)
                PixelBlend::overOpaquePlain(plain.data() + (row + 2) * dstWidth + left,
                                            src + row * width + skip, columns, alphaBalance);
            ASSERT_TRUE(tess_test::pixelsMatch("random_draw", fast.data(), dstWidth, plain,
                                               dstWidth, dstHeight))
                << "alpha balance " << alphaBalance << ", x " << x;
        }
    }
}

TEST(FancyHelperTest, BalancesAnswerWhetherTheyChanged) {
    FancyHelper helper;
    EXPECT_EQ(helper.getAlphaBalance(), 128);
    // setColorBalance answers true only when some balance changes, so setting the current 128s
    // answers false.
    EXPECT_FALSE(helper.setColorBalance(128, 128, 128, 128));
    // After a setColorBalance call the static s_bInited reads 1.
    EXPECT_EQ(FancyHelper::s_bInited.load(), 1);
    EXPECT_TRUE(helper.setColorBalance(90, 128, 128, 128));
    EXPECT_EQ(helper.getAlphaBalance(), 90);
    EXPECT_FALSE(helper.setColorBalance(90, 128, 128, 128));

    FancyHelper sprite;
    sprite.setColorBalance(40, 10, 20, 30);
    sprite.setShadowOffset(4, 4, 1);
    // setParameters copies the sprite's balances, so setting the same values again changes
    // nothing; resetParameters returns to the 128s.
    helper.setParameters(sprite);
    EXPECT_FALSE(helper.setColorBalance(40, 10, 20, 30));
    helper.resetParameters();
    EXPECT_FALSE(helper.setColorBalance(128, 128, 128, 128));
    EXPECT_TRUE(helper.typeof("FancyHelper"));
    EXPECT_TRUE(helper.typeof("Object"));
}

TEST(FancyHelperTest, PixelValueUnderTheColourBalance) {
    FancyHelper helper;
    // At neutral balance getPixelValue packs the components with alpha 0xFF.
    EXPECT_EQ(uint32_t(helper.getPixelValue(0x12, 0x34, 0x56)), 0xFF123456u);
    helper.setColorBalance(128, 255, 255, 255);
    EXPECT_EQ(uint32_t(helper.getPixelValue(255, 255, 255)), 0xFFFFFFFFu);
    helper.setColorBalance(128, 64, 64, 64);
    // Balance 64 halves: 255 x 64 >> 7 = 127, 0x7F.
    EXPECT_EQ(uint32_t(helper.getPixelValue(255, 255, 255)), 0xFF7F7F7Fu);
    helper.setColorBalance(128, -10, 300, 128);
    // Red balance -10 counts as 0 and green 300 as 255, giving 100 x 255 >> 7 = 199, 0xC7; blue at
    // 128 keeps 7.
    EXPECT_EQ(uint32_t(helper.getPixelValue(255, 100, 7)), 0xFF00C707u);
}

TEST(FancyHelperTest, FillRectIsClippedToTheBuffer) {
    std::vector<uint32_t> dst(4 * 3, 0);
    // Reading RectangleNM as x, y, width, height, (-2, 1, 4, 5) spans columns -2 to 1 and rows 1
    // to 5. Cut to the 4 x 3 buffer, that leaves columns 0 and 1 of rows 1 and 2.
    FancyHelper::fillRect(ints(dst), 4, 3, 0xFFABCDEF, RectangleNM(-2, 1, 4, 5));
    std::vector<uint32_t> expected = {0, 0, 0,          0,          0xFFABCDEF, 0xFFABCDEF,
                                      0, 0, 0xFFABCDEF, 0xFFABCDEF, 0,          0};
    EXPECT_EQ(dst, expected);
    // Columns 3 to 11 and rows -1 to 0 cut down to index 3 alone. Black blended over 0 comes out
    // 0xFF000000 because the fill forces alpha, while index 7 in row 1 stays 0.
    FancyHelper::fillRectAlpha(ints(dst), 4, 3, 0xFF000000, RectangleNM(3, -1, 9, 2));
    EXPECT_EQ(dst[3], 0xFF000000u);
    EXPECT_EQ(dst[7], 0u);
}

TEST(FancyHelperTest, ASourceWithoutPixelsDrawsNothing) {
    TRelease<Image> empty(new Image(3, 3, 1, 0));
    // With no pixels the helper still accepts the image, and neither draw nor drawAdd, even with
    // the shadow on, touches the destination.
    empty->flush(); // no name, so it cannot come back
    FancyHelper helper;
    helper.setShadowOffset(1, 1, 1);
    EXPECT_TRUE(helper.setImage(*empty));
    std::vector<uint32_t> dst(16, 0xFF102030);
    RectangleNM clip(0, 0, 4, 4);
    // A row of 16 bytes is the 4 words of each buffer row.
    helper.draw(ints(dst), 16, 4, 4, 0, 0, clip, nullptr, 0);
    helper.drawAdd(ints(dst), 16, 4, 4, 0, 0, clip, nullptr, 1);
    EXPECT_EQ(dst, std::vector<uint32_t>(16, 0xFF102030));
}

} // namespace

// Worked values of the pixel rules, fills and placement through the int buffers that the
// drawing contexts hand over.
namespace {

// A one-pixel source and destination: draw s over d with the helper's parameters.
uint32_t drawOne(FancyHelper& f, uint32_t s, uint32_t d, bool dstHasAlpha, bool add = false) {
    // Builds a fresh 1 x 1 image per call and draws onto one int with a row of 4 bytes, returning
    // that word.
    TRelease<Image> source(new Image(1, 1, 1, 0));
    source->getImageBuffer()[0] = s;
    f.setImage(*source);
    int dst = int(d);
    util::RectangleNM clip(0, 0, 1, 1);
    if (add)
        f.drawAdd(&dst, 4, 1, 1, 0, 0, clip, nullptr, dstHasAlpha);
    else
        f.draw(&dst, 4, 1, 1, 0, 0, clip, nullptr, dstHasAlpha);
    return uint32_t(dst);
}

} // namespace

TEST(FancyHelper, NeutralPixelRulesAtTheWorkedValues) {
    struct Case {
        char const* what;
        int alphaBalance;
        uint32_t s, d;
        bool dstHasAlpha, add;
        uint32_t expected;
    };
    // Alpha balance 200 with alpha 200 gives t = 200 x 200 >> 7 = 312, above 255, hence the copy
    // with its alpha kept. Additive by alpha adds 255 x 128 >> 8 = 127 to red 0.
    Case const cases[] = {
        {"half white over black", 128, 0x80FFFFFF, 0xFF000000, false, false, 0xFF7F7F7F},
        {"opaque copied", 128, 0xFF123456, 0xFF000000, false, false, 0xFF123456},
        {"transparent leaves it", 128, 0x00FFFFFF, 0xFF010203, false, false, 0xFF010203},
        {"t above 255 copies with its alpha", 200, 0xC8ABCDEF, 0xFF000000, false, false,
         0xC8ABCDEF},
        {"alpha balance 0 draws nothing", 0, 0xFFFFFFFF, 0xFF000000, false, false, 0xFF000000},
        {"translucent over translucent", 128, 0x80FFFFFF, 0x80000000, true, false, 0xBFAAAAAA},
        {"over a transparent destination", 128, 0x40112233, 0x00FFFFFF, true, false, 0x40112233},
        // t = (255 x 64) >> 7 = 127; 127 x 255 >> 8 = 126.
        {"halved alpha balance blends with t", 64, 0xFFFFFFFF, 0xFF000000, false, false,
         0xFF7E7E7E},
        {"additive, limited to 255", 128, 0xFF808080, 0xFFC0C0C0, false, true, 0xFFFFFFFF},
        {"additive by alpha", 128, 0x80FF0000, 0xFF000010, false, true, 0xFF7F0010},
        {"additive copies over alpha 0", 128, 0x00123456, 0x00FFFFFF, true, true, 0x00123456},
    };
    for (Case const& c : cases) {
        // A fresh helper per case, so no balance carries over from one row to the next.
        FancyHelper f;
        f.setAlphaBalance(c.alphaBalance);
        EXPECT_EQ(drawOne(f, c.s, c.d, c.dstHasAlpha, c.add), c.expected) << c.what;
    }
}

TEST(FancyHelper, FillsAndPixelValues) {
    FancyHelper f;
    int px[4] = {int(0xFF000000), int(0xFF000000), int(0xFF000000), int(0xFF000000)};
    // On the 2 x 2 buffer, (-1, 0, 2, 5) leaves only column 0, px[0] and px[2]. Opaque white
    // blended over black gives 255 x 255 >> 8 = 254.
    util::RectangleNM r(-1, 0, 2, 5);
    f.fillRectAlpha(px, 2, 2, int(0xFFFFFFFF), r);
    EXPECT_EQ(uint32_t(px[0]), 0xFFFEFEFEu);
    EXPECT_EQ(uint32_t(px[1]), 0xFF000000u);
    EXPECT_EQ(uint32_t(px[2]), 0xFFFEFEFEu);
    f.fillRectAlpha(px, 2, 2, 0x00FFFFFF, r);
    EXPECT_EQ(uint32_t(px[0]), 0xFFFEFEFEu);
    util::RectangleNM all(0, 1, 9, 9);
    // fillRect stores the word as given, even 7 with alpha 0, over rows 1 onward.
    f.fillRect(px, 2, 2, 7, all);
    EXPECT_EQ(px[0], int(0xFFFEFEFE));
    EXPECT_EQ(px[2], 7);
    EXPECT_EQ(px[3], 7);

    EXPECT_EQ(uint32_t(f.getPixelValue(10, 20, 30)), 0xFF0A141Eu);
    f.setColorBalance(128, 255, 255, 255);
    EXPECT_EQ(uint32_t(f.getPixelValue(255, 255, 255)), 0xFFFFFFFFu);
    f.setColorBalance(128, 64, 64, 64);
    EXPECT_EQ(uint32_t(f.getPixelValue(255, 255, 255)), 0xFF7F7F7Fu);
    EXPECT_FALSE(f.setColorBalance(128, 64, 64, 64));
    f.resetParameters();
    // resetParameters returns the colour balance to neutral, so white maps to itself again.
    EXPECT_EQ(uint32_t(f.getPixelValue(255, 255, 255)), 0xFFFFFFFFu);
}

TEST(FancyHelper, PlacementCutsTheSourceAndTheShadowGoesFirst) {
    TRelease<Image> source(new Image(3, 1, 1, 0));
    uint32_t* s = source->getImageBuffer();
    s[0] = 0xFF0000AA, s[1] = 0xFF0000BB, s[2] = 0xFF0000CC;
    FancyHelper f;
    f.setImage(*source);
    // The 4 x 3 destination starts at 0xFFC8C8C8, 200 in every colour channel.
    std::vector<int> dst(4 * 3, int(0xFFC8C8C8));
    util::RectangleNM clip(0, 0, 4, 3);
    // Drawn at x = -1 the first source column falls outside. So dst[0] gets source column 1, and
    // dst[2], past the source's end, keeps the fill.
    f.draw(dst.data(), 16, 4, 3, -1, 0, clip, nullptr, 0);
    EXPECT_EQ(uint32_t(dst[0]), 0xFF0000BBu) << "the visible part starts at source column 1";
    EXPECT_EQ(uint32_t(dst[1]), 0xFF0000CCu);
    EXPECT_EQ(uint32_t(dst[2]), 0xFFC8C8C8u);

    std::fill(dst.begin(), dst.end(), int(0xFFC8C8C8));
    f.setShadowOffset(1, 1, 1);
    // With offset (1, 1) the shadow covers row 1, columns 1 to 3, halving 200 to 100 (0x64);
    // dst[4] in column 0 lies left of it.
    f.draw(dst.data(), 16, 4, 3, 0, 0, clip, nullptr, 0);
    EXPECT_EQ(uint32_t(dst[0]), 0xFF0000AAu);
    EXPECT_EQ(uint32_t(dst[4]), 0xFFC8C8C8u);
    EXPECT_EQ(uint32_t(dst[5]), 0xFF646464u) << "the shadow halves 200";
    EXPECT_EQ(uint32_t(dst[7]), 0xFF646464u);

    f.setAlphaBalance(0);
    std::fill(dst.begin(), dst.end(), int(0xFFC8C8C8));
    // Alpha balance 0 leaves both shadow and source undrawn, so setAlphaBalance governs the shadow
    // too.
    f.draw(dst.data(), 16, 4, 3, 0, 0, clip, nullptr, 0);
    EXPECT_EQ(uint32_t(dst[5]), 0xFFC8C8C8u) << "alpha balance 0: not even the shadow";
    EXPECT_EQ(uint32_t(dst[0]), 0xFFC8C8C8u);
}
