/*
 * Checks window::ReadGIF by building GIF byte streams with fixtures::GifWriter, decoding them, and
 * comparing the ARGB result with pixels computed from the same indices and colour table. readGif
 * wraps the decoder and takes ownership of its pixel buffer. expectedPixels turns indices into the
 * words a correct decode must give. pattern and colourTable make repeatable inputs from a seed.
 * The tests move from plain one-frame files through interlacing, local tables, several frames,
 * full LZW tables, sub-frames and clipping to size-only loads, loading from a path, and broken or
 * truncated data, where the decoder must answer 0 with no pixels.
 */
#include "window/GifReader.h"

#include "tests/support/PixelCheck.h"
#include "tests/window/ImageFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using fixtures::Bytes;
using fixtures::Decoded;
using fixtures::GifWriter;

namespace {

// Passes the bytes with their length, so the decoder reads from memory rather than a path. Result,
// size and alpha flag land in the Decoded, and the returned buffer is handed to d.pixels so it is
// released with it.
Decoded readGif(Bytes const& data) {
    Decoded d;
    uint32_t* pixels = nullptr;
    d.result = window::ReadGIF(reinterpret_cast<char const*>(data.data()), int(data.size()),
                               d.width, d.height, pixels, d.hasAlpha);
    // Reset even when the decoder left pixels null, so the refusal tests can compare d.pixels with
    // nullptr.
    d.pixels.reset(pixels);
    return d;
}

// The ARGB words of indices through a colour table: opaque colours, black beyond the table,
// transparent black for the transparent index.
std::vector<uint32_t> expectedPixels(std::vector<unsigned char> const& indices,
                                     std::vector<uint32_t> const& table, int transparent = -1) {
    std::vector<uint32_t> out;
    for (unsigned char i : indices) {
        // An index at or past the table size gives 0, which the opaque alpha below turns into
        // opaque black.
        uint32_t c = i < table.size() ? table[i] : 0;
        // The index is an unsigned char promoted to int, so the default of -1 never matches and
        // nothing becomes transparent.
        out.push_back(i == transparent ? 0u : 0xFF000000u | c);
    }
    return out;
}

// A fixed seed gives the same indices on every run; each value lies in 0 to colours - 1.
std::vector<unsigned char> pattern(int width, int height, int colours, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<unsigned char> out;
    for (int i = 0; i < width * height; ++i)
        out.push_back((unsigned char)(gen() % colours));
    return out;
}

// Colours are 24-bit RGB without alpha; the decoder is expected to add 0xFF000000.
std::vector<uint32_t> const kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};

// Multiplies each index by a fixed odd constant, adds the salt and keeps the low 24 bits, so
// neighbouring entries get unrelated colours and a misplaced index shows.
std::vector<uint32_t> colourTable(int n, unsigned salt) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back((uint32_t(i) * 2654435761u + salt) & 0xFFFFFF);
    return out;
}

GifWriter::Frame frameOf(int width, int height, std::vector<unsigned char> indices) {
    GifWriter::Frame f;
    f.width = width;
    f.height = height;
    f.indices = std::move(indices);
    return f;
}

// transparent selects the extension: -2 writes no graphic control extension, -1 writes one without
// transparency, and any index 0 to 3 marks that index transparent.
Bytes simpleGif(int width, int height, std::vector<unsigned char> const& indices,
                int transparent = -1, bool interlaced = false) {
    GifWriter gif(width, height, kFour);
    if (transparent != -2)
        gif.graphicControl(transparent);
    GifWriter::Frame f = frameOf(width, height, indices);
    f.interlaced = interlaced;
    gif.image(f);
    return gif.finish();
}

// An ASSERT in this void helper returns only from the helper, so after a failed decode the
// remaining checks for this case are skipped. Pixels are compared with a row stride equal to the
// width.
void expectDecoded(char const* name, Bytes const& data, int width, int height,
                   std::vector<uint32_t> const& expected, unsigned char hasAlpha) {
    Decoded d = readGif(data);
    ASSERT_EQ(d.result, 1) << name;
    EXPECT_EQ(d.width, width) << name;
    EXPECT_EQ(d.height, height) << name;
    EXPECT_EQ(d.hasAlpha, hasAlpha) << name;
    EXPECT_TRUE(tess_test::pixelsMatch(std::string("gif-") + name, d.pixels.get(), width, expected,
                                       width, height));
}

} // namespace

// All three files share the same indices, so only the extension decides the alpha flag and the
// transparent pixels.
TEST(GifReader, DecodesPlainAndTransparentImages) {
    std::vector<unsigned char> indices = pattern(7, 5, 4, 1);
    // No graphic control extension: everything opaque, no alpha.
    expectDecoded("plain", simpleGif(7, 5, indices, -2), 7, 5, expectedPixels(indices, kFour), 0);
    // A graphic control extension without the flag changes nothing.
    expectDecoded("no-flag", simpleGif(7, 5, indices, -1), 7, 5, expectedPixels(indices, kFour), 0);
    // Transparent index 3: those pixels become 0, the others stay opaque.
    expectDecoded("transparent", simpleGif(7, 5, indices, 3), 7, 5,
                  expectedPixels(indices, kFour, 3), 1);
}

// Only the two real signatures decode; a wrong version digit, lower case or another format's magic
// must be refused with no pixels and width -1.
TEST(GifReader, AcceptsBothVersionsAndRefusesOtherSignatures) {
    std::vector<unsigned char> indices = pattern(3, 3, 4, 2);
    for (char const* version : {"GIF87a", "GIF89a"}) {
        GifWriter gif(3, 3, kFour, version);
        gif.image(frameOf(3, 3, indices));
        expectDecoded(version, gif.finish(), 3, 3, expectedPixels(indices, kFour), 0);
    }
    for (char const* version : {"GIF88a", "gif89a", "PNG89a"}) {
        GifWriter gif(3, 3, kFour, version);
        gif.image(frameOf(3, 3, indices));
        Decoded d = readGif(gif.finish());
        EXPECT_EQ(d.result, 0) << version;
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(d.width, -1);
    }
}

TEST(GifReader, InterlacedRowsLandInTheirPasses) {
    // Ten rows, each of one index: the raster sends rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<uint32_t> table = colourTable(16, 7);
    std::vector<unsigned char> rows;
    // Each row is three pixels of its own index, 0 to 9, so a row written to the wrong place shows
    // as a whole wrong row. The 16-entry table covers all ten indices.
    for (int y = 0; y < 10; ++y)
        rows.insert(rows.end(), 3, (unsigned char)y);
    GifWriter gif(3, 10, table);
    GifWriter::Frame f = frameOf(3, 10, rows);
    f.interlaced = true;
    gif.image(f);
    expectDecoded("interlace-10", gif.finish(), 3, 10, expectedPixels(rows, table), 0);

    // Every height from 1 to 17, so that passes with no rows are skipped correctly.
    for (int height = 1; height <= 17; ++height) {
        // The height doubles as the seed, so each height gets different indices.
        std::vector<unsigned char> indices = pattern(5, height, 4, height);
        std::string name = "interlace-h" + std::to_string(height);
        expectDecoded(name.c_str(), simpleGif(5, height, indices, -2, true), 5, height,
                      expectedPixels(indices, kFour), 0);
    }
}

// Global kFour and the local table are both four colours, but they differ, so the expected pixels
// prove which one was used.
TEST(GifReader, ALocalTableReplacesTheGlobalOne) {
    std::vector<uint32_t> local = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    std::vector<unsigned char> indices = pattern(6, 4, 4, 3);
    GifWriter gif(6, 4, kFour);
    GifWriter::Frame f = frameOf(6, 4, indices);
    f.localTable = local;
    gif.image(f);
    expectDecoded("local-table", gif.finish(), 6, 4, expectedPixels(indices, local), 0);

    // Without a global table the local one is enough.
    GifWriter noGlobal(6, 4, {});
    noGlobal.image(f);
    expectDecoded("local-only", noGlobal.finish(), 6, 4, expectedPixels(indices, local), 0);
}

// Only two table entries, but indices reach 3, so a minimum code size of 2 is needed. Indices 2
// and 3 lie beyond the table and must come out opaque black, as expectedPixels gives them.
TEST(GifReader, IndicesBeyondASmallTableAreOpaqueBlack) {
    std::vector<uint32_t> two = {0xFFFFFF, 0x123456};
    std::vector<unsigned char> indices = pattern(8, 8, 4, 4); // indices 0 to 3
    GifWriter gif(8, 8, two);
    GifWriter::Frame f = frameOf(8, 8, indices);
    f.minCodeSize = 2;
    gif.image(f);
    expectDecoded("two-colours", gif.finish(), 8, 8, expectedPixels(indices, two), 0);
}

// The second frame has different indices and a transparent index 2 in its own extension; the
// result must equal the first frame with no alpha, so neither the later frame nor its extension is
// applied.
TEST(GifReader, OnlyTheFirstOfSeveralFramesIsDelivered) {
    std::vector<unsigned char> first = pattern(5, 5, 4, 5), second = pattern(5, 5, 4, 6);
    GifWriter gif(5, 5, kFour);
    gif.netscapeLoop();
    gif.graphicControl(-1);
    gif.image(frameOf(5, 5, first));
    gif.graphicControl(2);
    gif.image(frameOf(5, 5, second));
    expectDecoded("frames", gif.finish(), 5, 5, expectedPixels(first, kFour), 0);
}

// Rasters long enough to fill the 4096-entry table: with clear codes when it is full, with
// the clear deferred (the full table stays in use), and with frequent clears.
TEST(GifReader, LongRastersFillTheCodeTable) {
    // At 160 x 120, that is 19200 pixels of mostly random indices, the 4096-entry code table fills
    // several times. The deferred cases keep decoding with the full table, the clearEvery case
    // resets it every 100 codes, and the three-colour case builds long strings before the table
    // fills.
    std::vector<uint32_t> table = colourTable(256, 99);
    struct Case {
        char const* name;
        bool deferred;
        int clearEvery;
        int colours;
    } const cases[] = {{"full-table-clear", false, 0, 256},
                       {"full-table-deferred", true, 0, 256},
                       {"clear-every-100", false, 100, 256},
                       {"full-table-deferred-few-colours", true, 0, 3}};
    for (Case const& c : cases) {
        std::vector<unsigned char> indices = pattern(160, 120, c.colours, 7);
        GifWriter gif(160, 120, table);
        GifWriter::Frame f = frameOf(160, 120, indices);
        f.deferredClear = c.deferred;
        f.clearEvery = c.clearEvery;
        gif.image(f);
        expectDecoded(c.name, gif.finish(), 160, 120, expectedPixels(indices, table), 0);
    }
}

// A 3 x 2 frame at (2, 1) on a 6 x 5 screen. Outside it the screen keeps the fill index: 0 without
// transparency, else the transparent index 3, which pattern never produces inside the frame.
TEST(GifReader, FramesSmallerThanTheScreenLeaveTheRestAtTheFillIndex) {
    std::vector<unsigned char> indices = pattern(3, 2, 3, 8); // indices 0 to 2
    auto gifWith = [&](int transparent) {
        GifWriter gif(6, 5, kFour);
        if (transparent >= 0)
            gif.graphicControl(transparent);
        GifWriter::Frame f = frameOf(3, 2, indices);
        f.left = 2, f.top = 1;
        gif.image(f);
        return gif.finish();
    };
    for (int transparent : {-1, 3}) {
        // Fill index everywhere, then the frame copied in at row 1 + y, column 2 + x; for example
        // indices[0] lands at 1 * 6 + 2 = 8.
        std::vector<unsigned char> screen(30, (unsigned char)(transparent >= 0 ? transparent : 0));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                screen[(1 + y) * 6 + 2 + x] = indices[y * 3 + x];
        expectDecoded(transparent >= 0 ? "sub-frame-transparent" : "sub-frame",
                      gifWith(transparent), 6, 5, expectedPixels(screen, kFour, transparent),
                      transparent >= 0 ? 1 : 0);
    }
}

// A 5 x 4 frame on a 4 x 4 screen is always at least one column too wide. The expected screen
// keeps only the pixels whose shifted position is inside: at (2, 1) frame columns 0 and 1 of rows
// 0 to 2 survive, and at (9, 9) nothing does, so the whole screen stays at index 0.
TEST(GifReader, FramesBeyondTheScreenAreClipped) {
    std::vector<unsigned char> indices = pattern(5, 4, 4, 9);
    struct Case {
        int left, top;
        bool interlaced;
    } const cases[] = {{2, 1, false}, {2, 1, true}, {0, 3, false}, {3, 0, true}, {9, 9, false}};
    for (Case const& c : cases) {
        GifWriter gif(4, 4, kFour);
        GifWriter::Frame f = frameOf(5, 4, indices);
        f.left = c.left, f.top = c.top, f.interlaced = c.interlaced;
        gif.image(f);
        std::vector<unsigned char> screen(16, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                if (c.top + y < 4 && c.left + x < 4)
                    screen[(c.top + y) * 4 + c.left + x] = indices[y * 5 + x];
        std::string name = "clipped-" + std::to_string(c.left) + "-" + std::to_string(c.top);
        expectDecoded(name.c_str(), gif.finish(), 4, 4, expectedPixels(screen, kFour), 0);
    }
}

// While the SizeOnlyScope lives the decoder reports only the screen size, with result 2 and no
// pixel buffer.
TEST(GifReader, SizeOnlyLoadAnswersTwoWithTheScreenSize) {
    Bytes data = simpleGif(9, 4, pattern(9, 4, 4, 10), 1);
    fixtures::SizeOnlyScope sizeOnly;
    Decoded d = readGif(data);
    EXPECT_EQ(d.result, 2);
    EXPECT_EQ(d.width, 9);
    EXPECT_EQ(d.height, 4);
    EXPECT_EQ(d.pixels, nullptr);
}

// A length of 0 makes ReadGIF take the first argument as a file path instead of bytes.
TEST(GifReader, ReadsAFileByPath) {
    std::vector<unsigned char> indices = pattern(4, 4, 4, 11);
    fixtures::TempFile file(simpleGif(4, 4, indices, 0), ".gif");
    int width = 0, height = 0;
    uint32_t* pixels = nullptr;
    unsigned char hasAlpha = 0;
    ASSERT_EQ(window::ReadGIF(file.path().c_str(), 0, width, height, pixels, hasAlpha), 1);
    // PixelsHolder takes the returned buffer so it is released when the test ends.
    window::PixelsHolder owned(pixels);
    EXPECT_EQ(hasAlpha, 1);
    EXPECT_TRUE(
        tess_test::pixelsMatch("gif-file", pixels, 4, expectedPixels(indices, kFour, 0), 4, 4));
    // A path that cannot be opened answers 0.
    EXPECT_EQ(window::ReadGIF("/nonexistent/tess.gif", 0, width, height, pixels, hasAlpha), 0);
}

// A raster that stops early, or that sends a code the table does not hold yet, keeps the
// rows decoded before it; the rest stays at the fill index.
TEST(GifReader, ARasterThatEndsEarlyKeepsWhatWasDecoded) {
    // The test writes its own raster so that a code not yet in the table can be sent on purpose.
    std::vector<unsigned char> indices = pattern(4, 4, 4, 12);
    // Literal codes of 3 bits after a clear: clear(4), then eight indices, then code 7, which
    // is beyond the table (next free entry 6 + entries added so far).
    auto rasterWithCodes = [](std::vector<int> const& codes) {
        Bytes data;
        uint32_t acc = 0;
        // With minimum code size 2, clear is 4, end is 5, the first free entry is 6, and codes
        // start at 3 bits.
        int bits = 0, size = 3, next = 6;
        bool first = true;
        for (int code : codes) {
            // Codes are packed least significant bit first, and whole bytes are flushed as they
            // fill.
            acc |= uint32_t(code) << bits;
            bits += size;
            while (bits >= 8) {
                data.push_back((unsigned char)acc);
                acc >>= 8;
                bits -= 8;
            }
            // Mirrors the decoder's table growth: after a clear the first code adds no entry, each
            // later code adds one, and the width grows when the next entry reaches 1 << size.
            // Traced here: the second index makes next 7, the third makes it 8 so size becomes 4,
            // and after the eighth index next is 13, so code 15 is sent in 4 bits and is not in
            // the table.
            if (code != 4 && !first && next < 4096 && ++next == (1 << size))
                ++size;
            first = code == 4;
        }
        if (bits)
            data.push_back((unsigned char)acc);
        // A raster block is the minimum code size, one sub-block of the packed bytes, and the zero
        // terminator; one sub-block holds at most 255 bytes, enough for these few codes.
        Bytes out = {2, (unsigned char)data.size()};
        out.insert(out.end(), data.begin(), data.end());
        out.push_back(0);
        return out;
    };
    std::vector<int> codes = {4};
    for (int i = 0; i < 8; ++i)
        codes.push_back(indices[i]);
    codes.push_back(15); // not in the table: ends the raster
    codes.push_back(1);
    GifWriter gif(4, 4, kFour);
    // Image descriptor: separator 0x2C, left and top 0, width and height 4 as little-endian 16-bit
    // values, no local table and no interlace.
    gif.raw({0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0});
    gif.raw(rasterWithCodes(codes));
    // The eight indices sent before the bad code are the first two rows; the other eight pixels
    // stay at index 0.
    std::vector<unsigned char> screen(indices.begin(), indices.begin() + 8);
    screen.resize(16, 0);
    expectDecoded("early-end", gif.finish(), 4, 4, expectedPixels(screen, kFour), 0);
}

TEST(GifReader, AShortGraphicControlBlockIsIgnored) {
    std::vector<unsigned char> indices = pattern(3, 3, 4, 13);
    GifWriter gif(3, 3, kFour);
    // 0x21 0xF9 introduces a graphic control extension, declared here with 3 data bytes instead of
    // 4.
    gif.raw({0x21, 0xF9, 3, 1, 0, 0, 0}); // flag set, but no transparent index byte
    gif.graphicControl(-1);               // a later block without the flag changes nothing
    gif.image(frameOf(3, 3, indices));
    expectDecoded("short-gce", gif.finish(), 3, 3, expectedPixels(indices, kFour), 0);

    // A transparent index set by one extension is not cleared by a later extension without the
    // flag.
    GifWriter later(3, 3, kFour);
    later.graphicControl(1);
    later.graphicControl(-1); // keeps index 1
    later.image(frameOf(3, 3, indices));
    expectDecoded("later-gce", later.finish(), 3, 3, expectedPixels(indices, kFour, 1), 1);
}

// Malformed data that the decoder refuses with 0 and no pixels.
TEST(GifReader, MalformedDataIsRefused) {
    std::vector<unsigned char> indices = pattern(3, 3, 4, 14);
    // Writes a header and screen with the given size and table, then the raw blocks as they are.
    auto withBlocks = [&](int width, int height, std::vector<uint32_t> const& table,
                          Bytes const& blocks) {
        GifWriter gif(width, height, table);
        gif.raw(blocks);
        return gif.finish();
    };
    // The raster's first byte is its minimum code size, which imageWithMinCode replaces while
    // keeping the rest.
    Bytes image = GifWriter::lzw(indices, 2, false, 0);
    Bytes descriptor = {0x2C, 0, 0, 0, 0, 3, 0, 3, 0, 0};
    auto imageWithMinCode = [&](int minCode) {
        Bytes b = descriptor;
        b.push_back((unsigned char)minCode);
        b.insert(b.end(), image.begin() + 1, image.end());
        return b;
    };
    // A 3 x 3 descriptor followed by a valid raster; the cases around it break one other part of
    // the file.
    Bytes normal = descriptor;
    normal.insert(normal.end(), image.begin(), image.end());
    struct Case {
        char const* name;
        Bytes data;
    } const cases[] = {
        {"trailer-first", withBlocks(3, 3, kFour, {})},
        {"unknown-block", withBlocks(3, 3, kFour, {0x99})},
        {"no-colour-table", withBlocks(3, 3, {}, normal)},
        {"min-code-12", withBlocks(3, 3, kFour, imageWithMinCode(12))},
        {"min-code-255", withBlocks(3, 3, kFour, imageWithMinCode(255))},
        {"zero-width-screen", withBlocks(0, 3, kFour, normal)},
        {"screen-too-high", withBlocks(3, 16385, kFour, normal)},
        {"header-only", Bytes{'G', 'I', 'F', '8', '9', 'a', 3, 0}},
        {"extension-cut", withBlocks(3, 3, kFour, {0x21, 0xF9, 4, 1, 0})},
        {"descriptor-cut", Bytes(normal.begin(), normal.begin() + 5)},
    };
    // Every refusal must also leave no pixels and width -1.
    for (Case const& c : cases) {
        Decoded d = readGif(c.data);
        EXPECT_EQ(d.result, 0) << c.name;
        EXPECT_EQ(d.pixels, nullptr) << c.name;
        EXPECT_EQ(d.width, -1) << c.name;
    }
    // The largest screens within the picture budget pass the size check (size-only, so nothing
    // is allocated); one pixel more of either is too large.
    fixtures::SizeOnlyScope sizeOnly;
    EXPECT_EQ(readGif(withBlocks(16384, 4096, kFour, normal)).result, 2);
    EXPECT_EQ(readGif(withBlocks(8192, 8192, kFour, normal)).result, 2);
    EXPECT_EQ(readGif(withBlocks(16384, 4097, kFour, normal)).result, 0);
    EXPECT_EQ(readGif(withBlocks(16384, 16384, kFour, normal)).result, 0);
}

// Every prefix of several GIFs decodes or fails without reading or writing outside the
// buffers (ASan watches), and a cut inside the raster still gives a picture.
TEST(GifReader, EveryTruncationEndsCleanly) {
    std::vector<uint32_t> table = colourTable(256, 5);
    // The first frame is interlaced, has a 128-entry local table while its indices reach 199, and
    // at (8, 5) with size 36 x 28 it runs past the 40 x 30 screen on the right and bottom. A loop
    // extension, a transparent index and a second frame give the cuts more block kinds to land in.
    GifWriter gif(40, 30, table);
    gif.netscapeLoop();
    gif.graphicControl(7);
    GifWriter::Frame f = frameOf(36, 28, pattern(36, 28, 200, 15));
    f.left = 8, f.top = 5, f.interlaced = true; // clipped on two sides
    f.localTable = colourTable(128, 3);
    gif.image(f);
    gif.image(frameOf(40, 30, pattern(40, 30, 9, 16)));
    Bytes data = gif.finish();
    int pictures = 0;
    // Each cut from one byte to one short of the whole file must answer 0 or 1, with pixels
    // present exactly when it answers 1.
    for (size_t length = 1; length < data.size(); ++length) {
        Bytes cut(data.begin(), data.begin() + length);
        Decoded d = readGif(cut);
        ASSERT_TRUE(d.result == 0 || d.result == 1) << length;
        ASSERT_EQ(d.pixels != nullptr, d.result == 1) << length;
        pictures += d.result;
    }
    // More than 100 successful cuts shows that cuts inside the first raster still deliver a
    // picture.
    EXPECT_GT(pictures, 100);
}
