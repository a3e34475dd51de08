// Files made by hand as a hostile pack would hold them: tiny files that declare huge pictures,
// pictures whose data ends early, and pipes or devices named like pictures. Each is refused or
// read within the picture budget, as PictureBudget's own accounting of the decoders' memory
// shows, and none blocks.
#include "window/GifReader.h"
#include "window/Image.h"
#include "window/JPEGReader.h"
#include "window/PNGReader.h"
#include "window/PictureBudget.h"

#include "core/TRelease.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/window/ImageFixtures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

using fixtures::Bytes;
using lang::TRelease;
using window::Image;
using window::PictureBudget;

namespace {

constexpr size_t kMB = size_t(1) << 20;

std::vector<uint32_t> const kTwo = {0x000000, 0xFFFFFF};

// A GIF whose logical screen is width x height around a single frame at (left, top).
Bytes gifWithFrame(int width, int height, int left, int top, int frameWidth, int frameHeight) {
    fixtures::GifWriter gif(width, height, kTwo);
    fixtures::GifWriter::Frame f;
    f.left = left, f.top = top, f.width = frameWidth, f.height = frameHeight;
    f.indices.assign(size_t(frameWidth) * size_t(frameHeight), 1);
    gif.image(f);
    return gif.finish();
}

void putBig32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = (unsigned char)(v >> (24 - 8 * i));
}

// A PNG whose header claims width x height (the CRC made right again); its data stays that of
// the small picture, so it ends long before such a picture would.
Bytes pngClaiming(int width, int height) {
    fixtures::PngLayout layout(8, 8, 0, 1);
    layout.rows.assign(8, Bytes(1, 0));
    Bytes png = fixtures::encodePng(layout);
    putBig32(png, 16, uint32_t(width));
    putBig32(png, 20, uint32_t(height));
    putBig32(png, 29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// A bomb of zeros: a legal grey 1-bit picture, a few kilobytes for width x height pixels.
Bytes pngOfZeros(int width, int height) {
    fixtures::PngLayout layout(width, height, 0, 1);
    layout.rows.assign(size_t(height), Bytes(size_t(width + 7) / 8, 0));
    return fixtures::encodePng(layout);
}

// A 4 x 4 palette picture.
Bytes png4x4() {
    fixtures::PngLayout layout(4, 4, PNG_COLOR_TYPE_PALETTE, 8);
    layout.palette = {0xFF0000, 0x00FF00};
    layout.rows.assign(4, Bytes{0, 1, 1, 0});
    return fixtures::encodePng(layout);
}

// Where the chunk of this type starts in a PNG (its length field).
size_t chunkAt(Bytes const& png, char const* type) {
    for (size_t at = 8; at + 12 <= png.size();) {
        if (std::equal(type, type + 4, png.begin() + long(at) + 4))
            return at;
        at += 12 + (size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 |
                    png[at + 3]);
    }
    throw std::runtime_error("fixture PNG without the chunk");
}

// A chunk of this type that declares `declared` bytes and holds `data`, with its CRC when the
// data is whole.
Bytes chunk(char const* type, uint32_t declared, Bytes const& data) {
    Bytes c(8);
    putBig32(c, 0, declared);
    std::copy(type, type + 4, c.begin() + 4);
    c.insert(c.end(), data.begin(), data.end());
    if (data.size() == declared) {
        c.resize(c.size() + 4);
        putBig32(c, c.size() - 4, uint32_t(crc32(0, c.data() + 4, uInt(c.size() - 8))));
    }
    return c;
}

// The 4 x 4 picture with a chunk spliced in where the chunk `before` starts; what followed is
// kept when `keepRest` is set.
Bytes pngWithChunk(char const* before, Bytes const& inserted, bool keepRest) {
    Bytes png = png4x4();
    size_t at = chunkAt(png, before);
    Bytes rest(png.begin() + long(at), png.end());
    png.resize(at);
    png.insert(png.end(), inserted.begin(), inserted.end());
    if (keepRest)
        png.insert(png.end(), rest.begin(), rest.end());
    return png;
}

// A JPEG whose frame header claims width x height, cut off right after its scan header (as a
// 212-byte file does) or a few bytes into the scan.
Bytes jpegClaiming(int width, int height, bool progressive, size_t scanBytes = 0) {
    Bytes jpeg = fixtures::encodeJpeg(16, 16, 3, Bytes(16 * 16 * 3, 90), progressive);
    for (size_t at = 2; at + 4 < jpeg.size();) {
        unsigned char marker = jpeg[at + 1];
        size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = (unsigned char)(height >> 8), jpeg[at + 6] = (unsigned char)height;
            jpeg[at + 7] = (unsigned char)(width >> 8), jpeg[at + 8] = (unsigned char)width;
        }
        if (marker == 0xDA) {
            jpeg.resize(std::min(jpeg.size(), at + 2 + length + scanBytes));
            return jpeg;
        }
        at += 2 + length;
    }
    throw std::runtime_error("fixture JPEG without a scan");
}

// What decoding some bytes through window::Image gave, the most memory the decoders held as
// the budget counts it, and the most heap held at once, the libraries' own memory included
// (0 where it cannot be told).
struct Outcome {
    bool valid;
    bool loadFailed;
    int width, height;
    size_t peak;
    size_t heap;
};

Outcome decode(Bytes const& bytes) {
    PictureBudget::resetPeak();
    size_t before = PictureBudget::peakBytes();
    tess_test::HeapPeak heap;
    TRelease<Image> image(new Image(bytes.data(), int(bytes.size())));
    return {image->valid(),
            image->loadFailed(),
            image->getWidth(),
            image->getHeight(),
            PictureBudget::peakBytes() - before,
            heap.bytes()};
}

struct Case {
    char const* name;
    std::function<Bytes()> make;
    bool decodes;
    int width, height; // when it decodes
    size_t maxPeak;    // the most the decode may hold at once, counted and on the heap
};

TEST(HostilePictures, AreRefusedOrReadWithinTheBudget) {
    size_t const screen4k = size_t(4096) * 4096 * 4;
    Case const cases[] = {
        // 35 bytes: a 16384 x 16384 screen around one pixel was 1.3 GB.
        {"gif: huge screen, 1 x 1 frame", [] { return gifWithFrame(16384, 16384, 0, 0, 1, 1); },
         false, 0, 0, kMB},
        // Within the budget the screen is allocated once, after its frame, and no index buffer
        // of the screen's size comes with it.
        {"gif: 4096 x 4096 screen, 1 x 1 frame",
         [] { return gifWithFrame(4096, 4096, 0, 0, 1, 1); }, true, 4096, 4096, screen4k + kMB},
        {"gif: frame far beyond a small screen",
         [] { return gifWithFrame(4, 4, 60000, 60000, 2, 2); }, true, 4, 4, kMB},
        {"gif: huge frame over a small screen", [] { return gifWithFrame(4, 4, 0, 0, 16000, 1); },
         true, 4, 4, kMB},
        // 31 KB of zeros at 16000 x 16000 was 1.3 GB.
        {"png: header claims 16000 x 16000", [] { return pngClaiming(16000, 16000); }, false, 0, 0,
         kMB},
        {"png: header claims 16385 x 1", [] { return pngClaiming(16385, 1); }, false, 0, 0, kMB},
        // A legal bomb within the budget: the picture, and nothing of its size besides.
        {"png: 4096 x 4096 zeros", [] { return pngOfZeros(4096, 4096); }, true, 4096, 4096,
         screen4k + kMB},
        // Data that ends early never commits the declared size.
        {"png: 4096 x 4096 claimed, data of 8 x 8", [] { return pngClaiming(4096, 4096); }, false,
         0, 0, 4 * kMB},
        // 212 bytes claiming 16384 x 16384 "succeeded" with 1.1 GB, or 2.6 GB progressive.
        {"jpeg: header claims 16384 x 16384", [] { return jpegClaiming(16384, 16384, false); },
         false, 0, 0, kMB},
        {"jpeg: progressive header claims 16384 x 16384",
         [] { return jpegClaiming(16384, 16384, true); }, false, 0, 0, kMB},
        {"jpeg: 4096 x 4096 cut after the scan header",
         [] { return jpegClaiming(4096, 4096, false); }, false, 0, 0, 4 * kMB},
        {"jpeg: 4096 x 4096 cut inside the scan",
         [] { return jpegClaiming(4096, 4096, false, 20); }, false, 0, 0, 4 * kMB},
        // 256 bytes held the library's 48 MB of coefficients, and 8192 x 4096 96 MB: a picture
        // of several scans keeps them all from the start, whatever the data holds.
        {"jpeg: progressive 4096 x 4096 cut inside the scan",
         [] { return jpegClaiming(4096, 4096, true, 20); }, false, 0, 0, 4 * kMB},
        {"jpeg: progressive 8192 x 4096 cut inside the scan",
         [] { return jpegClaiming(8192, 4096, true, 20); }, false, 0, 0, 4 * kMB},
        // Whole data of one colour, a few bits a block, still has room for its coefficients.
        {"jpeg: progressive 2048 x 2048 of one colour",
         [] {
             return fixtures::encodeJpeg(2048, 2048, 3, Bytes(size_t(2048) * 2048 * 3, 90), true);
         },
         true, 2048, 2048, 40 * kMB},
        // 48 bytes: a 4 x 4 palette picture whose sPLT chunk declares 0x4000000C bytes and ends
        // after 7 was 1 GB, taken from the chunk's length before any of its data was read.
        {"png: sPLT declares 1 GB, data ends after 7 bytes",
         [] {
             return Bytes{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                          0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04,
                          0x08, 0x03, 0x00, 0x00, 0x00, 0x9e, 0x2f, 0x6e, 0x4c, 0x40, 0x00, 0x00,
                          0x0c, 0x73, 0x50, 0x4c, 0x54, 0x45, 0x02, 0x4e, 0x53, 0x42, 0x60, 0x82};
         },
         false, 0, 0, kMB},
        {"png: zTXt before the pixels declares 1 GB, data ends after 7 bytes",
         [] { return pngWithChunk("IDAT", chunk("zTXt", 0x4000000C, Bytes(7, 'z')), false); },
         false, 0, 0, kMB},
        // Ancillary chunks are skipped unread: a whole one of 2 MB costs nothing.
        {"png: 4 x 4 with a whole 2 MB sPLT before its pixels",
         [] { return pngWithChunk("IDAT", chunk("sPLT", 2 * kMB, Bytes(2 * kMB, 'p')), true); },
         true, 4, 4, kMB},
        // A small picture whose data ends early is still finished as the library makes it.
        {"jpeg: 64 x 64 cut after the scan header", [] { return jpegClaiming(64, 64, false); },
         true, 64, 64, kMB},
    };
    for (Case const& c : cases) {
        Outcome o = decode(c.make());
        EXPECT_EQ(o.valid, c.decodes) << c.name;
        EXPECT_EQ(o.loadFailed, !c.decodes) << c.name;
        if (c.decodes) {
            EXPECT_EQ(o.width, c.width) << c.name;
            EXPECT_EQ(o.height, c.height) << c.name;
        }
        EXPECT_LE(o.peak, c.maxPeak) << c.name;
        // Pixels grow as rows arrive: while the block moves, the heap holds the old one too.
        size_t moving = c.decodes ? size_t(c.width) * size_t(c.height) * 4 : 0;
        EXPECT_LE(o.heap, c.maxPeak + moving) << c.name;
    }
}

TEST(HostilePictures, TheBudgetIsSixtyFourMegapixelsAndSixteenThousandASide) {
    EXPECT_TRUE(PictureBudget::fits(16384, 4096));
    EXPECT_TRUE(PictureBudget::fits(8192, 8192));
    EXPECT_FALSE(PictureBudget::fits(16384, 4097));
    EXPECT_FALSE(PictureBudget::fits(16385, 1));
    EXPECT_FALSE(PictureBudget::fits(0, 1));
    {
        PictureBudget thumbnails(PictureBudget::kMaxThumbnailSide);
        EXPECT_TRUE(PictureBudget::fits(1024, 1024));
        EXPECT_FALSE(PictureBudget::fits(1025, 1));
        fixtures::SizeOnlyScope sizeOnly;
        for (Bytes const& bytes : {gifWithFrame(1025, 4, 0, 0, 1, 1), pngClaiming(4, 1025),
                                   jpegClaiming(1025, 8, false)})
            EXPECT_FALSE(TRelease<Image>(new Image(bytes.data(), int(bytes.size())))->getWidth());
    }
    EXPECT_TRUE(PictureBudget::fits(1025, 1));
    // Blank images are the program's own: no side limit, but the same pixel budget.
    EXPECT_TRUE(TRelease<Image>(new Image(40000, 1, 1, 0))->valid());
    EXPECT_FALSE(TRelease<Image>(new Image(65536, 1025, 1, 0))->valid());
}

// Pictures named by a pipe or a device: nothing blocks, nothing is read without end, and the
// image fails for good.
TEST(HostilePictures, PipesAndDevicesNamedLikePicturesFailWithoutBlocking) {
    TempFolder folder;
    std::string const pipe = folder.path("pipe.png");
    special_files::makeFifo(pipe);
    special_files::makeLink(folder.path("zero.png"), "/dev/zero");
    for (std::string const& path : {pipe, folder.path("zero.png")}) {
        EXPECT_TRUE(special_files::finishesWithoutBlocking({pipe}, [&] {
            TRelease<Image> image(new Image(lang::String(path.c_str())));
            EXPECT_FALSE(image->valid()) << path;
            EXPECT_TRUE(image->loadFailed()) << path;
            uint32_t* pixels = nullptr;
            int width = 0, height = 0;
            unsigned char alpha = 0;
            EXPECT_EQ(window::ReadPNG(path.c_str(), 0, pixels, width, height, alpha), 0);
            EXPECT_EQ(window::ReadJPEG(path.c_str(), 0, pixels, width, height), 0);
            EXPECT_EQ(window::ReadGIF(path.c_str(), 0, width, height, pixels, alpha), 0);
            EXPECT_EQ(pixels, nullptr);
        })) << path;
    }
}

} // namespace
