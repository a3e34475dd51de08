/*
 * Tests window::ReadPNG and window::CheckPNG against PNGs built in memory. Each case builder
 * writes rows of samples from a fixed pattern and, alongside them, the ARGB words a correct reader
 * must return. fixtures::encodePng turns a case into PNG bytes, and readPng decodes those bytes
 * into a Decoded. The tests then compare the result flag, size, alpha flag and pixels. Other tests
 * cover truncated, corrupt, oversized and missing input, and a size-only load.
 */
#include "window/PNGReader.h"

#include "tests/support/PixelCheck.h"
#include "tests/window/ImageFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <memory>

using fixtures::Bytes;
using fixtures::Decoded;
using fixtures::PngLayout;

namespace {

// Decodes a buffer held in memory. The pixel array goes into d.pixels, which takes ownership, so
// each test frees it whatever the outcome.
Decoded readPng(Bytes const& data) {
    Decoded d;
    uint32_t* pixels = nullptr;
    d.result = window::ReadPNG(reinterpret_cast<char const*>(data.data()), int(data.size()), pixels,
                               d.width, d.height, d.hasAlpha);
    d.pixels.reset(pixels);
    return d;
}

// A picture of `width` x `height` whose samples follow a fixed pattern, with the ARGB words
// that a reader must deliver for it.
struct PngCase {
    char const* name;
    PngLayout layout;
    std::vector<uint32_t> expected;
    unsigned char hasAlpha;
};

// Packs four 0..255 channels into one word with alpha in the top byte, so argb(255, 1, 2, 3) gives
// 0xFF010203.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// A 7x5 grey picture at any bit depth. A transparentGrey of -1 matches no sample and means no tRNS
// grey.
PngCase greyCase(int bitDepth, int transparentGrey) {
    PngCase c{"grey", {}, {}, 0};
    c.layout = PngLayout(7, 5, PNG_COLOR_TYPE_GRAY, bitDepth);
    c.layout.transparentGrey = transparentGrey;
    int levels = 1 << bitDepth;
    for (int y = 0; y < 5; ++y) {
        // Rows are packed to whole bytes: at depth 1, 7 pixels take (7 + 7) / 8 = 1 byte; at depth
        // 4 they take 4 bytes.
        Bytes row((7 * bitDepth + 7) / 8, 0);
        for (int x = 0; x < 7; ++x) {
            // At depth 16 the product is spread over the whole 16-bit range. At lower depths it
            // wraps at 1 << bitDepth, so every level up to the maximum appears.
            int v = bitDepth == 16 ? ((x * 3 + y * 5) * 1777) & 0xFFFF : (x * 3 + y * 5) % levels;
            if (bitDepth == 16) {
                row[x * 2] = (unsigned char)(v >> 8), row[x * 2 + 1] = (unsigned char)v;
            } else {
                // Pixels sit most-significant first within a byte: at depth 4, x = 1 gives shift 8
                // - 4 - 4 = 0, the low nibble.
                int shift = 8 - bitDepth - (x * bitDepth) % 8;
                row[x * bitDepth / 8] |= (unsigned char)(v << shift);
            }
            // Low depths are scaled up to 8 bits, so at depth 4 the level 9 becomes 9 * 255 / 15 =
            // 153. At depth 16 the reader is expected to keep the high byte.
            uint32_t grey = bitDepth == 16 ? uint32_t(v >> 8) : uint32_t(v * 255 / (levels - 1));
            // Only the exact sample that equals transparentGrey turns transparent. For
            // Grey4WithTransparentGrey that sample is 9, which still becomes grey 153.
            uint32_t alpha = (transparentGrey == v) ? 0 : 255;
            c.expected.push_back(argb(alpha, grey, grey, grey));
        }
        c.layout.rows.push_back(row);
    }
    c.hasAlpha = transparentGrey >= 0 ? 1 : 0;
    return c;
}

// An 11x9 picture with 8-bit or 16-bit samples, taken from fixtures::gradient. It covers
// grey-with-alpha, RGB and RGBA, with or without interlacing.
PngCase rgbCase(int colorType, int bitDepth, bool interlaced) {
    bool alpha = colorType == PNG_COLOR_TYPE_RGB_ALPHA || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    bool grey = colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
    int bytes = bitDepth / 8;
    PngCase c{"rgb", {}, {}, (unsigned char)(alpha ? 1 : 0)};
    c.layout = PngLayout(11, 9, colorType, bitDepth, interlaced);
    std::vector<uint32_t> source = fixtures::gradient(11, 9, alpha);
    for (int y = 0; y < 9; ++y) {
        Bytes row;
        for (int x = 0; x < 11; ++x) {
            uint32_t p = source[y * 11 + x];
            // Sample order is R, G, B, A. For grey-alpha only the first two are written, so the
            // alpha is moved into slot 1.
            uint32_t samples[4] = {p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24};
            if (grey)
                samples[1] = samples[3];
            for (int s = 0; s < channels; ++s) {
                row.push_back((unsigned char)samples[s]);
                if (bytes == 2)
                    row.push_back((unsigned char)(samples[s] * 3)); // low byte, stripped
            }
            // The expected words hold the high bytes only. The low byte written at depth 16 is
            // samples[s] * 3 truncated, so a reader that mixes it in fails.
            uint32_t a = alpha ? p >> 24 : 255;
            if (grey)
                c.expected.push_back(argb(a, samples[0], samples[0], samples[0]));
            else
                c.expected.push_back(argb(a, samples[0], samples[1], samples[2]));
        }
        c.layout.rows.push_back(row);
    }
    return c;
}

// A 6x4 picture indexing a four-entry palette. With withAlpha, the tRNS table covers only entries
// 0 and 1.
PngCase paletteCase(int bitDepth, bool withAlpha) {
    PngCase c{"palette", {}, {}, (unsigned char)(withAlpha ? 1 : 0)};
    c.layout = PngLayout(6, 4, PNG_COLOR_TYPE_PALETTE, bitDepth);
    c.layout.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    if (withAlpha)
        c.layout.paletteAlpha = {0, 128}; // entries 2 and 3 stay opaque
    for (int y = 0; y < 4; ++y) {
        Bytes row((6 * bitDepth + 7) / 8, 0);
        for (int x = 0; x < 6; ++x) {
            // Indices cycle 0..3 along each row and shift by one per row, so every entry appears
            // on every row.
            int i = (x + y) % 4;
            int shift = 8 - bitDepth - (x * bitDepth) % 8;
            row[x * bitDepth / 8] |= (unsigned char)(i << shift);
            uint32_t a = withAlpha && i < 2 ? c.layout.paletteAlpha[i] : 255;
            c.expected.push_back(a << 24 | c.layout.palette[i]);
        }
        c.layout.rows.push_back(row);
    }
    return c;
}

// The full matrix of colour types, depths and interlacing. add gives each case a unique name for
// the trace and the pixel dump.
std::vector<PngCase> allCases() {
    std::vector<PngCase> cases;
    auto add = [&](char const* name, PngCase c) {
        c.name = name;
        cases.push_back(std::move(c));
    };
    add("Grey8", greyCase(8, -1));
    add("Grey1", greyCase(1, -1));
    add("Grey4WithTransparentGrey", greyCase(4, 9));
    add("Grey8WithTransparentGrey", greyCase(8, 31));
    add("Grey16", greyCase(16, -1));
    add("GreyAlpha8", rgbCase(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false));
    add("GreyAlpha16", rgbCase(PNG_COLOR_TYPE_GRAY_ALPHA, 16, false));
    add("Rgb8", rgbCase(PNG_COLOR_TYPE_RGB, 8, false));
    add("Rgb16", rgbCase(PNG_COLOR_TYPE_RGB, 16, false));
    add("Rgba8", rgbCase(PNG_COLOR_TYPE_RGB_ALPHA, 8, false));
    add("Rgba16Interlaced", rgbCase(PNG_COLOR_TYPE_RGB_ALPHA, 16, true));
    add("Rgb8Interlaced", rgbCase(PNG_COLOR_TYPE_RGB, 8, true));
    add("Palette8", paletteCase(8, false));
    add("Palette2", paletteCase(2, false));
    add("Palette8WithTransparency", paletteCase(8, true));
    add("Palette4WithTransparency", paletteCase(4, true));
    return cases;
}

} // namespace

TEST(PNGReader, DecodesEveryColourTypeDepthAndInterlace) {
    for (PngCase const& c : allCases()) {
        SCOPED_TRACE(c.name);
        Decoded d = readPng(fixtures::encodePng(c.layout));
        // An ASSERT inside the loop returns from the whole test, so one case that fails to decode
        // hides the cases after it.
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.width, c.layout.width);
        EXPECT_EQ(d.height, c.layout.height);
        EXPECT_EQ(d.hasAlpha, c.hasAlpha);
        EXPECT_TRUE(tess_test::pixelsMatch(std::string("png-") + c.name, d.pixels.get(), d.width,
                                           c.expected, c.layout.width, c.layout.height));
    }
}

TEST(PNGReader, ReadsAFileByPath) {
    PngCase c = paletteCase(8, true);
    fixtures::TempFile file(fixtures::encodePng(c.layout), ".png");
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    unsigned char hasAlpha = 0;
    // A length of 0 makes ReadPNG treat the first argument as a file path. PixelsHolder frees the
    // pixels only after the assert has succeeded.
    ASSERT_EQ(window::ReadPNG(file.path().c_str(), 0, pixels, width, height, hasAlpha), 1);
    window::PixelsHolder owned(pixels);
    EXPECT_EQ(hasAlpha, 1);
    EXPECT_TRUE(tess_test::pixelsMatch("png-file", pixels, width, c.expected, 6, 4));
}

TEST(PNGReader, MissingFileAnswersZero) {
    uint32_t* pixels = nullptr;
    int width = -1, height = -1;
    unsigned char hasAlpha = 0;
    // A failed open must leave the outputs as they were, so the -1 sentinels stay.
    EXPECT_EQ(window::ReadPNG("/nonexistent/tess.png", 0, pixels, width, height, hasAlpha), 0);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(width, -1);
}

TEST(PNGReader, SizeOnlyLoadReportsTheSizeAndDecodesNothing) {
    Bytes data = fixtures::encodePng(rgbCase(PNG_COLOR_TYPE_RGB_ALPHA, 8, true).layout);
    // While sizeOnly lives, ReadPNG is expected to fill in the size and return success without
    // allocating pixels.
    fixtures::SizeOnlyScope sizeOnly;
    Decoded d = readPng(data);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.width, 11);
    EXPECT_EQ(d.height, 9);
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_EQ(d.hasAlpha, 77); // untouched
}

// Every prefix of a PNG is refused: the memory callback never reads past the data it was
// given (ASan checks the bounds) and a short read is a libpng error, not a success.
TEST(PNGReader, EveryTruncationAnswersZeroWithoutReadingPastTheData) {
    for (bool interlaced : {false, true}) {
        Bytes data = fixtures::encodePng(rgbCase(PNG_COLOR_TYPE_RGB, 16, interlaced).layout);
        // Tries every proper prefix, from the signature alone up to a file missing only its last
        // byte, for both plain and interlaced data.
        for (size_t length = 1; length < data.size(); ++length) {
            Bytes cut(data.begin(), data.begin() + length); // exact-size heap copy
            Decoded d = readPng(cut);
            ASSERT_EQ(d.result, 0) << "length " << length;
            EXPECT_EQ(d.pixels, nullptr);
        }
        // The untruncated data still decodes, which proves that the zeros above come from the
        // truncation.
        EXPECT_EQ(readPng(data).result, 1);
    }
}

TEST(PNGReader, SidesAboveTheLimitAreRefusedBeforeDecoding) {
    auto wide = [](int width) {
        PngLayout layout(width, 1, PNG_COLOR_TYPE_GRAY, 1);
        // A 1-bit row packs 8 pixels per byte, so a width of 16385 needs 2049 bytes.
        layout.rows.push_back(Bytes((width + 7) / 8, 0xAA));
        return fixtures::encodePng(layout);
    };
    Decoded atLimit = readPng(wide(16384));
    EXPECT_EQ(atLimit.result, 1);
    EXPECT_EQ(atLimit.width, 16384);
    Decoded over = readPng(wide(16385));
    EXPECT_EQ(over.result, 0);
    EXPECT_EQ(over.pixels, nullptr);
    fixtures::SizeOnlyScope sizeOnly;
    // The width limit also holds when only the size is asked for.
    EXPECT_EQ(readPng(wide(16385)).result, 0);
}

TEST(PNGReader, MalformedDataAnswersZero) {
    Bytes good = fixtures::encodePng(greyCase(8, -1).layout);
    Bytes badCrc = good;
    badCrc[29] ^= 0xFF; // inside the IHDR chunk's CRC
    Bytes badIdat = good;
    // Offset 41 follows the 8-byte signature, the 25-byte IHDR chunk and the IDAT length and type.
    // Stopping 12 bytes short of the end leaves the empty IEND chunk intact, so only the
    // compressed data and its CRC are spoiled.
    for (size_t i = 41; i < badIdat.size() - 12; ++i)
        badIdat[i] = 0x5A;
    Bytes signatureOnly(good.begin(), good.begin() + 8);
    // A correct signature followed by zeros, so no valid IHDR chunk follows.
    signatureOnly.resize(64, 0);
    for (Bytes const& data : {badCrc, badIdat, signatureOnly}) {
        Decoded d = readPng(data);
        EXPECT_EQ(d.result, 0);
        EXPECT_EQ(d.pixels, nullptr);
    }
}

TEST(PNGReader, CheckPNGLooksAtTheFirstFourBytes) {
    // Only the first four bytes are set to the PNG pattern; the bytes after them are zeros.
    unsigned char png[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_TRUE(window::CheckPNG(png));
    EXPECT_FALSE(window::CheckPNG(gif));
}
