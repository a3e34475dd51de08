/*
 * Checks BitmapScaler against small images whose pixels are known, comparing each result pixel by
 * pixel with values worked out by hand in the tests. Sources come in two layouts: imageOf packs
 * rows back to back, while StridedImage leaves padding after each row. That way a scaler that
 * ignores the reported row stride shows up in the result. looksLike checks presence and size
 * before handing the buffer and its stride in words to pixelsMatch. Sources and detached targets
 * are held by TRelease, while a target the scaler still holds belongs to it until detach.
 */
#include "game/BitmapScaler.h"

#include "core/Math.h"
#include "core/TRelease.h"
#include "tests/support/PixelCheck.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using lang::TRelease;
using util::RectangleNM;
using window::Image;

namespace {

double const kPi = lang::Math::PI;

// The copy is one contiguous run, so it relies on a plain Image's rows lying back to back; the
// caller owns the returned reference.
Image* imageOf(int width, int height, std::vector<uint32_t> const& words) {
    Image* image = new Image(width, height, 1, 0);
    std::copy(words.begin(), words.end(), image->getImageBuffer());
    return image;
}

// An image whose rows lie further apart than its width, the padding filled with a colour that
// must never show.
class StridedImage : public Image {
public:
    static constexpr int kExtra = 3;
    static constexpr uint32_t kPadding = 0xFFDEAD00u;

    // m_rows starts as (width + 3) * height padding words, and each source row is copied to the
    // start of its own row. For width 6, row 1 begins at word 9.
    StridedImage(int width, int height, std::vector<uint32_t> const& words)
        : Image(width, height, 1, 0), m_rows(size_t(width + kExtra) * size_t(height), kPadding) {
        for (int y = 0; y < height; ++y)
            std::copy_n(words.begin() + y * width, width, m_rows.begin() + y * (width + kExtra));
    }
    // The stride is reported in bytes, hence the factor 4; pixelsOf and looksLike divide by 4 to
    // get words.
    int getImageBufferWidth() const override { return (getWidth() + kExtra) * 4; }
    uint32_t* getImageBuffer() override { return m_rows.data(); }

private:
    std::vector<uint32_t> m_rows;
};

// Gathers only the visible width of each row, so stride padding never reaches the comparison.
std::vector<uint32_t> pixelsOf(Image& image) {
    uint32_t const* p = image.getImageBuffer();
    int stride = image.getImageBufferWidth() / 4;
    std::vector<uint32_t> out;
    for (int y = 0; y < image.getHeight(); ++y)
        out.insert(out.end(), p + y * stride, p + y * stride + image.getWidth());
    return out;
}

::testing::AssertionResult looksLike(std::string const& name, Image* image, int width, int height,
                                     std::vector<uint32_t> const& expected) {
    if (!image)
        return ::testing::AssertionFailure() << name << ": no image";
    // The size is checked before pixelsMatch so that it only ever compares buffers of the expected
    // shape.
    if (image->getWidth() != width || image->getHeight() != height)
        return ::testing::AssertionFailure()
               << name << ": " << image->getWidth() << " x " << image->getHeight() << " instead of "
               << width << " x " << height;
    return tess_test::pixelsMatch(name, image->getImageBuffer(), image->getImageBufferWidth() / 4,
                                  expected, width, height);
}

// 6 x 6 opaque pixels with every channel different.
std::vector<uint32_t> sixBySix() {
    std::vector<uint32_t> out;
    // Red runs 0 to 245 in steps of 7, green 250 down to 75, and blue is i squared mod 256, so a
    // swapped channel or misplaced pixel changes the result.
    for (int i = 0; i < 36; ++i)
        out.push_back(0xFF000000u | uint32_t(i * 7) << 16 | uint32_t(250 - i * 5) << 8 |
                      uint32_t(i * i % 256));
    return out;
}

// The plain average (truncated) of each 3 x 3 block.
std::vector<uint32_t> blockAverages(std::vector<uint32_t> const& six) {
    std::vector<uint32_t> out;
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx) {
            // Each 8-bit channel is summed over the block's 9 pixels and divided by 9 on its own.
            // Alpha, for example, gives 9 * 255 / 9 = 255.
            uint32_t word = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int sum = 0;
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x)
                        sum += int(six[(by * 3 + y) * 6 + bx * 3 + x] >> shift & 255);
                word |= uint32_t(sum / 9) << shift;
            }
            out.push_back(word);
        }
    return out;
}

TEST(BitmapScalerTest, AreaAverageOfThreeByThreeBlocks) {
    std::vector<uint32_t> const six = sixBySix();
    TRelease<Image> plain(imageOf(6, 6, six));
    TRelease<Image> strided(new StridedImage(6, 6, six));
    // The plain and strided sources must give the same averages.
    for (Image* source : {plain.get(), strided.get()}) {
        BitmapScaler scaler(*source);
        EXPECT_TRUE(looksLike("blocks", scaler.scale(2, 2, nullptr, 1), 2, 2, blockAverages(six)));
    }
}

TEST(BitmapScalerTest, EnlargingTwoByTwo) {
    uint32_t const a = 0xFFFFFFFF, b = 0x80402013, c = 0x01020304, d = 0xFE7F3F1F;
    TRelease<Image> source(imageOf(2, 2, {a, b, c, d}));
    BitmapScaler scaler(*source);
    EXPECT_TRUE(looksLike("nearest", scaler.scale(4, 4, nullptr, 0), 4, 4,
                          {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
    // A quarter-pixel weight truncates every channel to a multiple of 4: 255 becomes 252.
    uint32_t const a4 = 0xFCFCFCFC, b4 = 0x80402010, c4 = 0x00000004, d4 = 0xFC7C3C1C;
    // For example, b's low channel 0x13 (19) becomes 0x10 (16), and c's channels 1, 2 and 3 all
    // become 0.
    EXPECT_TRUE(looksLike("smooth", scaler.scale(4, 4, nullptr, 1), 4, 4,
                          {a4, a4, b4, b4, a4, a4, b4, b4, c4, c4, d4, d4, c4, c4, d4, d4}));
}

TEST(BitmapScalerTest, LargeReductionsKeepTheirAverage) {
    // 400 source pixels in one footprint: far beyond what 32-bit sums hold.
    TRelease<Image> white(imageOf(20, 20, std::vector<uint32_t>(400, 0xFFFFFFFF)));
    BitmapScaler scaler(*white);
    EXPECT_TRUE(looksLike("white", scaler.scale(1, 1, nullptr, 1), 1, 1, {0xFFFFFFFF}));

    // The top 100 rows and the bottom 100 rows have different colours. Two target rows keep each
    // half, while one pixel averages them: 0x10 and 0x30 give 0x20, 0x20 and 0x50 give 0x38.
    std::vector<uint32_t> halves(200 * 200, 0xFF102030);
    for (int y = 100; y < 200; ++y)
        std::fill_n(halves.begin() + y * 200, 200, 0xFF305070);
    TRelease<Image> big(imageOf(200, 200, halves));
    // The same scaler is reused with a new source.
    scaler.changeSourceImage(*big);
    EXPECT_TRUE(
        looksLike("halves", scaler.scale(1, 2, nullptr, 1), 1, 2, {0xFF102030, 0xFF305070}));
    EXPECT_TRUE(looksLike("mixed", scaler.scale(1, 1, nullptr, 1), 1, 1, {0xFF203850}));
}

TEST(BitmapScalerTest, SourcesFromWidth32768On) {
    // Four nearest samples of a 40000-pixel row fall at columns 0, 10000, 20000 and 30000. That
    // gives the left half's colour, the marker at 10000, the right half's colour and the marker at
    // 30000.
    int const width = 40000;
    std::vector<uint32_t> row(width);
    for (int x = 0; x < width; ++x)
        row[size_t(x)] = x < width / 2 ? 0xFF0A0A0A : 0xFF141414;
    row[10000] = 0xFF000001;
    row[30000] = 0xFF000002;
    TRelease<Image> wide(imageOf(width, 1, row));
    BitmapScaler scaler(*wide);
    EXPECT_TRUE(looksLike("nearest", scaler.scale(4, 1, nullptr, 0), 4, 1,
                          {0xFF0A0A0A, 0xFF000001, 0xFF141414, 0xFF000002}));
    // With the markers removed, each 20000-pixel half is flat, so a smooth average must give
    // exactly its colour.
    row[10000] = 0xFF0A0A0A;
    row[30000] = 0xFF141414;
    TRelease<Image> even(imageOf(width, 1, row));
    scaler.changeSourceImage(*even);
    EXPECT_TRUE(
        looksLike("smooth", scaler.scale(2, 1, nullptr, 1), 2, 1, {0xFF0A0A0A, 0xFF141414}));
}

TEST(BitmapScalerTest, OddSizedReductionWeighsPartialPixels) {
    // Blue grows by 40 per column; 5 x 5 to 2 x 2 gives footprints of 2.5 x 2.5 pixels. The
    // per-pixel truncation of the weighted alpha leaves 254 where the footprint cuts pixels.
    std::vector<uint32_t> columns;
    for (int i = 0; i < 25; ++i)
        columns.push_back(0xFF000000u | uint32_t(i % 5 * 40));
    TRelease<Image> plain(imageOf(5, 5, columns));
    TRelease<Image> strided(new StridedImage(5, 5, columns));
    for (Image* source : {plain.get(), strided.get()}) {
        BitmapScaler scaler(*source);
        // Blue is 0, 40, 80, 120 and 160 by column. The left footprint gives (0 + 40 + half of 80)
        // / 2.5 = 32 = 0x20, and the right gives (half of 80 + 120 + 160) / 2.5 = 128 = 0x80.
        EXPECT_TRUE(looksLike("odd", scaler.scale(2, 2, nullptr, 1), 2, 2,
                              {0xFE000020, 0xFE000080, 0xFE000020, 0xFE000080}));
        // Nearest sampling takes columns 0 and 2, whose blue values are 0 and 80 (0x50).
        EXPECT_TRUE(looksLike("odd nearest", scaler.scale(2, 2, nullptr, 0), 2, 2,
                              {0xFF000000, 0xFF000050, 0xFF000000, 0xFF000050}));
    }
}

TEST(BitmapScalerTest, PartOfTheSource) {
    std::vector<uint32_t> const six = sixBySix();
    TRelease<Image> source(new StridedImage(6, 6, six));
    BitmapScaler scaler(*source);
    // The expected pixels read this rectangle as x 1, y 2, width 3, height 2: source rows 2 and 3,
    // columns 1 to 3.
    RectangleNM part(1, 2, 3, 2);
    EXPECT_TRUE(looksLike("part", scaler.scale(3, 2, &part, 0), 3, 2,
                          {six[13], six[14], six[15], six[19], six[20], six[21]}));
}

TEST(BitmapScalerTest, QuarterTurns) {
    uint32_t const a = 0xFF000001, b = 0xFF000002, c = 0xFF000003, d = 0xFF000004, e = 0xFF000005,
                   f = 0xFF000006;
    std::vector<uint32_t> const words = {a, b, c, d, e, f}; // 3 x 2: a b c / d e f
    TRelease<Image> plain(imageOf(3, 2, words));
    TRelease<Image> strided(new StridedImage(3, 2, words));
    struct Turn {
        double degrees;
        int width, height;
        std::vector<uint32_t> expected;
    };
    std::vector<Turn> const turns = {
        {90, 2, 3, {d, a, e, b, f, c}},   // the top row is the left column read upward
        {-270, 2, 3, {d, a, e, b, f, c}}, //
        {180, 3, 2, {f, e, d, c, b, a}},  //
        {-180, 3, 2, {f, e, d, c, b, a}}, //
        {270, 2, 3, {c, f, b, e, a, d}},  //
        {-90, 2, 3, {c, f, b, e, a, d}},  //
        {90.4, 2, 3, {d, a, e, b, f, c}}, // to the nearest degree
    };
    for (Image* source : {plain.get(), strided.get()}) {
        BitmapScaler scaler(*source);
        for (Turn const& turn : turns) {
            SCOPED_TRACE(turn.degrees);
            // The rectangle plays no part in an exact turn, not even one outside the image.
            RectangleNM corner(turn.width == 2 ? 0 : 7, 0, 1, 1);
            EXPECT_TRUE(looksLike("turn", scaler.rotate(turn.degrees * kPi / 180, &corner, 0, 1.0),
                                  turn.width, turn.height, turn.expected));
        }
    }
}

TEST(BitmapScalerTest, HalfTurnOfAnOddSizedImage) {
    std::vector<uint32_t> words;
    for (int i = 0; i < 15; ++i)
        words.push_back(0xFF000000u + uint32_t(i));
    TRelease<Image> source(imageOf(5, 3, words));
    BitmapScaler scaler(*source);
    Image* turned = scaler.rotate(kPi, nullptr, 1, 1.0);
    std::vector<uint32_t> expected(words.rbegin(), words.rend());
    EXPECT_TRUE(looksLike("half", turned, 5, 3, expected));
    // The last pixel of each row is at column 0 of the mirrored row.
    EXPECT_EQ(turned->getImageBuffer()[2 * 5], words[4]);
}

TEST(BitmapScalerTest, SampledRotation) {
    uint32_t const a = 0xFF000001, b = 0xFF000002, c = 0xFF000003, d = 0xFF000004, e = 0xFF000005,
                   f = 0xFF000006;
    TRelease<Image> source(new StridedImage(3, 2, {a, b, c, d, e, f}));
    BitmapScaler scaler(*source);
    // No turn: the target is one larger each way and its centre samples the rectangle's.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The source sits one column in from the left, with a transparent column before it and a
        // transparent row below it.
        EXPECT_TRUE(looksLike("still", scaler.rotate(0, nullptr, mode, 1.0), 4, 3,
                              {0, a, b, c, 0, d, e, f, 0, 0, 0, 0}));
    }
    // A quarter turn at scale 2 samples: the target is about twice as large.
    Image* doubled = scaler.rotate(kPi / 2, nullptr, 0, 2.0);
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->getWidth(), 5);
    EXPECT_EQ(doubled->getHeight(), 7);
}

TEST(BitmapScalerTest, AreaSampledRotationAveragesColourOverVisiblePixels) {
    // Scale 0.5 halves: each target pixel covers 2 x 2 source pixels, half of them outside the
    // source. Transparent pixels add to the alpha average but not to the colour.
    TRelease<Image> source(imageOf(4, 2,
                                   {0xFFFF0000, 0x000000FF, 0xFF00FF00, 0xFF0000FF, //
                                    0, 0, 0, 0}));
    BitmapScaler scaler(*source);
    // The first target pixel covers columns 0 and 1. Its alpha is (255 + 0 + 0 + 0) / 4 = 63, and
    // its colour is pure red, because the transparent pixel's blue is left out. The second covers
    // columns 2 and 3: alpha 127, with green and blue at half each.
    EXPECT_TRUE(looksLike("reduced", scaler.rotate(0, nullptr, 1, 0.5), 3, 2,
                          {0x3FFF0000, 0x7F007F7F, 0, 0, 0, 0}));
}

TEST(BitmapScalerTest, RefusedRequests) {
    TRelease<Image> source(imageOf(4, 4, std::vector<uint32_t>(16, 0xFF000000)));
    BitmapScaler scaler(*source);
    Image* first = scaler.scale(2, 2, nullptr, 0);
    ASSERT_NE(first, nullptr);
    RectangleNM outside(2, 2, 3, 1), empty(1, 1, 0, 2), negative(-1, 0, 2, 2);
    // Every refused request returns null: a zero or negative size, a rectangle outside the source,
    // empty or with a negative corner, a zero or huge scale, or a NaN angle.
    EXPECT_EQ(scaler.scale(0, 5, nullptr, 1), nullptr);
    EXPECT_EQ(scaler.scale(5, -1, nullptr, 0), nullptr);
    EXPECT_EQ(scaler.scale(2, 2, &outside, 1), nullptr);
    EXPECT_EQ(scaler.scale(2, 2, &empty, 1), nullptr);
    EXPECT_EQ(scaler.rotate(0.3, &negative, 1, 1.0), nullptr);
    EXPECT_EQ(scaler.rotate(0.3, nullptr, 1, 0.0), nullptr);
    EXPECT_EQ(scaler.rotate(std::nan(""), nullptr, 1, 1.0), nullptr);
    EXPECT_EQ(scaler.rotate(0.3, nullptr, 0, 1e9), nullptr);
    // A refused request leaves the last target in place.
    EXPECT_EQ(scaler.detach(), first);
    TRelease<Image> kept(first);

    TRelease<Image> gone(new Image(4, 4, 1, 0));
    gone->flush(); // no name: it cannot come back
    scaler.changeSourceImage(*gone);
    // After flush, both scale and rotate refuse this source.
    EXPECT_EQ(scaler.scale(2, 2, nullptr, 1), nullptr);
    EXPECT_EQ(scaler.rotate(kPi / 2, nullptr, 0, 1.0), nullptr);
}

TEST(BitmapScalerTest, OtherModesLeaveTheTargetTransparent) {
    TRelease<Image> source(imageOf(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)));
    BitmapScaler scaler(*source);
    // Mode 7 is neither 0 nor 1, yet the target still has the asked size, with every word 0 and an
    // alpha channel.
    Image* target = scaler.scale(3, 3, nullptr, 7);
    EXPECT_TRUE(looksLike("blank", target, 3, 3, std::vector<uint32_t>(9, 0)));
    EXPECT_TRUE(target->hasAlpha());
}

TEST(BitmapScalerTest, EnlargingFarBeyondTheWeightsStillGivesThePixel) {
    // Footprints so small that their weights truncate to 0 must not divide by it.
    TRelease<Image> source(imageOf(1, 1, {0xFF123456}));
    BitmapScaler scaler(*source);
    EXPECT_TRUE(looksLike("huge", scaler.scale(600, 600, nullptr, 1), 600, 600,
                          std::vector<uint32_t>(600 * 600, 0xFF123456)));
}

TEST(BitmapScalerTest, TargetsBelongToTheScalerUntilDetached) {
    TRelease<Image> source(imageOf(2, 2, std::vector<uint32_t>(4, 0xFF000000)));
    EXPECT_EQ(source->refCount(), 1);
    Image* detached = nullptr;
    {
        BitmapScaler scaler(*source);
        // The scaler holds its own reference on the source and gives it up when destroyed, which
        // is why the count returns to 1 below.
        EXPECT_EQ(source->refCount(), 2);
        Image* kept = scaler.scale(1, 1, nullptr, 0);
        kept->addRef();                 // the caller's own reference
        scaler.scale(2, 1, nullptr, 0); // replaces, and releases, the first target
        EXPECT_EQ(kept->refCount(), 1);
        kept->release();
        // detach hands the current target to the caller and leaves the scaler with none, so a
        // second detach yields null.
        detached = scaler.detach();
        EXPECT_EQ(scaler.detach(), nullptr);
    }
    EXPECT_EQ(source->refCount(), 1);
    TRelease<Image> owned(detached);
    EXPECT_EQ(owned->refCount(), 1);
    EXPECT_TRUE(owned->valid());
    EXPECT_EQ(pixelsOf(*owned), std::vector<uint32_t>(2, 0xFF000000));
}

} // namespace
