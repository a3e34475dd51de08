/*
 * Tests for window::Image and window::ImageArray: blank images, decoding bytes by their signature,
 * loading by file name or by resource-store name, reloading after a flush, colour|mask pairs,
 * size-only loads, clearing, alpha masks, cloning and surfaces. Each test builds its own inputs
 * through the fixtures (PNG, JPEG and GIF encoders, temporary files, the size-only scope) and
 * compares the ARGB words of getImageBuffer with tess_test::pixelsMatch. Every image is held by a
 * TRelease, so it is released when its scope ends. ImageStoreTest writes an archive into a folder
 * of its own and names it as the resource file before any '+' name is loaded.
 */
#include "window/Image.h"
#include "window/ImageArray.h"

#include "core/ResourceFile.h"
#include "core/TRelease.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/TempFolder.h"
#include "tests/window/ImageFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using fixtures::Bytes;
using lang::TRelease;
using window::Image;

namespace {

// An RGBA PNG, or an RGB one (alpha dropped) when withAlpha is false.
Bytes pngOf(std::vector<uint32_t> const& argb, int width, int height, bool withAlpha = true) {
    // Each ARGB word is split into R, G, B bytes, with A appended last for the RGBA layout, giving
    // one packed 8-bit row per picture row; e.g. 0x80102030 gives the bytes 10 20 30 80 with alpha
    // and 10 20 30 without.
    fixtures::PngLayout layout(width, height,
                               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8);
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            uint32_t p = argb[y * width + x];
            row.insert(row.end(),
                       {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
            if (withAlpha)
                row.push_back((unsigned char)(p >> 24));
        }
        layout.rows.push_back(row);
    }
    return fixtures::encodePng(layout);
}

// An opaque picture with distinct colours.
std::vector<uint32_t> opaque(int width, int height) {
    return fixtures::gradient(width, height, false);
}

// A grey mask whose blue byte differs per pixel.
std::vector<uint32_t> maskPixels(int width, int height) {
    std::vector<uint32_t> out;
    for (int i = 0; i < width * height; ++i) {
        // i * 16 + 5 wraps at 256, so pixels 0, 1, 15 and 16 get 5, 21, 245 and 5 again: the
        // values repeat every 16 pixels, which a 4 x 4 mask holds exactly.
        uint32_t v = uint32_t(i * 16 + 5) & 255;
        out.push_back(0xFF000000u | v << 16 | v << 8 | v);
    }
    return out;
}

std::vector<uint32_t> filled(int count, uint32_t value) {
    return std::vector<uint32_t>(count, value);
}

void writeFile(std::string const& path, Bytes const& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE inside a void helper returns only from the helper, so a failed open ends this call
    // while the calling test carries on.
    ASSERT_NE(f, nullptr);
    // An empty byte vector still leaves an empty file behind, which the too-short tests rely on.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

lang::String nameOf(std::string const& path) {
    return lang::String(path.c_str());
}

} // namespace

TEST(Image, BlankImagesNeverStartWithStaleMemory) {
    // Without a surface every clear mode yields words of 0; with a surface, mode 1 still yields 0
    // while modes 0 and 2 yield opaque white 0xFFFFFFFF.
    struct Case {
        int clear;
        unsigned char systemObj;
        uint32_t fill;
    } const cases[] = {{1, 0, 0u}, {0, 0, 0u},          {2, 0, 0u},
                       {1, 1, 0u}, {0, 1, 0xFFFFFFFFu}, {2, 1, 0xFFFFFFFFu}};
    for (Case const& c : cases) {
        TRelease<Image> image(new Image(13, 7, c.clear, c.systemObj));
        ASSERT_TRUE(image->valid());
        EXPECT_EQ(image->hasSystemObj(), c.systemObj != 0);
        EXPECT_FALSE(image->hasAlpha());
        EXPECT_FALSE(image->loadFailed());
        // The buffer width is reported in bytes: 13 pixels x 4 bytes = 52.
        EXPECT_EQ(image->getImageBufferWidth(), 13 * 4);
        std::string name = "blank-" + std::to_string(c.clear) + "-" + std::to_string(c.systemObj);
        EXPECT_TRUE(
            tess_test::pixelsMatch(name, image->getImageBuffer(), 13, filled(91, c.fill), 13, 7));
    }
    // A negative width is not kept; it reads back as 0.
    TRelease<Image> negative(new Image(-4, 3, 1, 0));
    EXPECT_EQ(negative->getWidth(), 0);
}

TEST(Image, DecodesBytesBySignature) {
    std::vector<uint32_t> picture = fixtures::gradient(6, 5, true);
    Bytes png = pngOf(picture, 6, 5);
    TRelease<Image> fromPng(new Image(png.data(), int(png.size())));
    EXPECT_TRUE(tess_test::pixelsMatch("image-png", fromPng->getImageBuffer(), 6, picture, 6, 5));
    EXPECT_TRUE(fromPng->hasAlpha());
    // An image made from bytes has an empty source name.
    EXPECT_EQ(fromPng->getImageSource().length(), 0);

    // A two-colour global table; the graphic control extension marks index 1 transparent, so
    // index-1 pixels come back as 0 and index-0 pixels as opaque 0xFF102030.
    fixtures::GifWriter gif(3, 2, {0x102030, 0x405060});
    gif.graphicControl(1);
    fixtures::GifWriter::Frame f;
    f.width = 3, f.height = 2, f.indices = {0, 1, 0, 1, 1, 0};
    gif.image(f);
    Bytes gifBytes = gif.finish();
    TRelease<Image> fromGif(new Image(gifBytes.data(), int(gifBytes.size())));
    std::vector<uint32_t> gifExpected = {0xFF102030, 0, 0xFF102030, 0, 0, 0xFF102030};
    EXPECT_TRUE(
        tess_test::pixelsMatch("image-gif", fromGif->getImageBuffer(), 3, gifExpected, 3, 2));
    EXPECT_TRUE(fromGif->hasAlpha());

    // 8 x 8 RGB samples all 128, so the expected word is 0xFF808080; the last pixelsMatch argument
    // of 3 allows for lossy coding.
    Bytes grey(64 * 3, 128);
    Bytes jpeg = fixtures::encodeJpeg(8, 8, 3, grey);
    TRelease<Image> fromJpeg(new Image(jpeg.data(), int(jpeg.size())));
    ASSERT_TRUE(fromJpeg->valid());
    EXPECT_FALSE(fromJpeg->hasAlpha());
    EXPECT_TRUE(tess_test::pixelsMatch("image-jpeg", fromJpeg->getImageBuffer(), 8,
                                       filled(64, 0xFF808080), 8, 8, 3));
}

TEST(Image, ShortOrUndecodableBytes) {
    // Only the six-byte GIF signature, one byte short of the seven the check below speaks of.
    unsigned char six[] = {'G', 'I', 'F', '8', '9', 'a'};
    TRelease<Image> tooShort(new Image(six, 6));
    EXPECT_FALSE(tooShort->valid());
    EXPECT_TRUE(tooShort->loadFailed()); // no decoder takes fewer than 7 bytes

    unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    TRelease<Image> bad(new Image(junk, int(sizeof junk)));
    EXPECT_FALSE(bad->valid());
    EXPECT_TRUE(bad->loadFailed());
    EXPECT_EQ(bad->getWidth(), 0);
    EXPECT_EQ(bad->getHeight(), 0);

    // Once flushed, an image made from bytes has no name to reload from.
    Bytes png = pngOf(opaque(2, 2), 2, 2);
    TRelease<Image> image(new Image(png.data(), int(png.size())));
    // flush drops the pixels, and with no name there is nothing to read them back from.
    image->flush();
    EXPECT_EQ(image->getImageBuffer(), nullptr);
    EXPECT_FALSE(image->validAfterReload());
}

TEST(Image, LoadsAFileByNameAndReloadsItAfterAFlush) {
    std::vector<uint32_t> picture = fixtures::gradient(9, 4, true);
    fixtures::TempFile file(pngOf(picture, 9, 4), ".png");
    TRelease<Image> image(new Image(nameOf(file.path())));
    ASSERT_TRUE(image->valid());
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_STREQ(image->getImageSource(), file.path().c_str());

    // The surface is made first so the checks below show flush drops it too, while the width, the
    // height and the name stay.
    image->makeSystemObj();
    image->flush();
    EXPECT_FALSE(image->valid());
    EXPECT_FALSE(image->hasAlpha());
    EXPECT_FALSE(image->hasSystemObj());
    EXPECT_EQ(image->getWidth(), 9);
    EXPECT_EQ(image->getHeight(), 4);
    EXPECT_STREQ(image->getImageSource(), file.path().c_str());

    // Asking for the buffer of a flushed named image reads the file again, and alpha comes back
    // with it.
    EXPECT_TRUE(tess_test::pixelsMatch("reloaded", image->getImageBuffer(), 9, picture, 9, 4));
    EXPECT_TRUE(image->hasAlpha());
}

// Files larger than the first read buffer, and files that fill it exactly, read whole.
TEST(Image, ReadsFilesAcrossTheGrowingBuffer) {
    // Noise from a fixed linear congruential step, so the PNG hardly compresses and its size
    // passes three times 8192 bytes.
    std::vector<uint32_t> noise;
    uint32_t v = 12345;
    for (int i = 0; i < 120 * 90; ++i)
        noise.push_back(v = v * 1103515245u + 12345u);
    Bytes big = pngOf(noise, 120, 90);
    ASSERT_GT(big.size(), 3u * 8192u);
    Bytes exact = pngOf(opaque(5, 5), 5, 5);
    exact.resize(8192, 0); // bytes after the end chunk are never read by the decoder
    Bytes exact2 = pngOf(opaque(5, 5), 5, 5);
    // Padded with zeros to exactly 16384 bytes, twice the size of the exact case above.
    exact2.resize(16384, 0);
    // Each size must load; the size is printed beside a failure to tell the cases apart.
    for (Bytes const* data : {&big, &exact, &exact2}) {
        fixtures::TempFile file(*data, ".png");
        TRelease<Image> image(new Image(nameOf(file.path())));
        EXPECT_TRUE(image->valid()) << data->size();
    }
    // The big file is loaded once more so every pixel is compared, not only validity.
    fixtures::TempFile file(big, ".png");
    TRelease<Image> image(new Image(nameOf(file.path())));
    EXPECT_TRUE(tess_test::pixelsMatch("big-file", image->getImageBuffer(), 120, noise, 120, 90));
}

TEST(Image, AMissingFileFailsForGood) {
    fixtures::TempFile later(pngOf(opaque(2, 2), 2, 2), ".png");
    // A path beside a real temporary file, so its folder exists but the file itself does not.
    std::string path = later.path() + ".missing";
    TRelease<Image> image(new Image(nameOf(path)));
    EXPECT_FALSE(image->valid());
    EXPECT_TRUE(image->loadFailed());
    // The file appearing afterwards changes nothing: a failed image does not retry.
    writeFile(path, pngOf(opaque(2, 2), 2, 2));
    EXPECT_FALSE(image->validAfterReload());
    // This file was written by hand rather than through TempFile, so it is removed by hand.
    std::remove(path.c_str());
}

// A file too short for any decoder is a failure like any other: reload does not read it again
// and again.
TEST(Image, AFileTooShortForAnyDecoderFailsForGood) {
    // An empty file and a six-byte signature, both shorter than the seven bytes any decoder needs.
    for (Bytes const& bytes : {Bytes{}, Bytes{'G', 'I', 'F', '8', '9', 'a'}}) {
        fixtures::TempFile file(bytes, ".gif");
        TRelease<Image> image(new Image(nameOf(file.path())));
        EXPECT_FALSE(image->valid());
        EXPECT_TRUE(image->loadFailed()) << bytes.size();
        // The same path is overwritten with a valid PNG; the failed image must still not come
        // back.
        writeFile(file.path(), pngOf(opaque(3, 3), 3, 3));
        EXPECT_FALSE(image->validAfterReload()) << bytes.size();
    }
}

// "colour|mask": alpha = 255 - the mask's blue byte, the mask tiled from the top left.
TEST(Image, AMaskPairTilesTheMaskOverTheColourPicture) {
    std::vector<uint32_t> colour = opaque(10, 6), mask = maskPixels(4, 4);
    fixtures::TempFile colourFile(pngOf(colour, 10, 6, false), ".png");
    fixtures::TempFile maskFile(pngOf(mask, 4, 4, false), ".png");
    std::string pair = colourFile.path() + "|" + maskFile.path();
    std::vector<uint32_t> expected;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            // The mask pixel is found by wrapping x and y at the mask's size of 4; e.g. x 5, y 6
            // reads mask[2 * 4 + 1] = mask[9], whose blue byte is 9 * 16 + 5 = 149, giving alpha
            // 255 - 149 = 106 over the colour's RGB.
            uint32_t blue = mask[(y % 4) * 4 + x % 4] & 255;
            expected.push_back((colour[y * 10 + x] & 0xFFFFFF) | (255 - blue) << 24);
        }

    TRelease<Image> image(new Image(nameOf(pair)));
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_STREQ(image->getImageSource(), pair.c_str());
    EXPECT_TRUE(tess_test::pixelsMatch("mask-pair", image->getImageBuffer(), 10, expected, 10, 6));

    // After the flush the pair is read again from both files, so the mask is applied once more.
    image->flush();
    EXPECT_TRUE(
        tess_test::pixelsMatch("mask-pair-reloaded", image->getImageBuffer(), 10, expected, 10, 6));
    EXPECT_TRUE(image->hasAlpha());

    // A mask that cannot be loaded leaves the colour picture as decoded.
    std::string broken = colourFile.path() + "|" + maskFile.path() + ".missing";
    TRelease<Image> unmasked(new Image(nameOf(broken)));
    EXPECT_FALSE(unmasked->hasAlpha());
    EXPECT_TRUE(
        tess_test::pixelsMatch("mask-missing", unmasked->getImageBuffer(), 10, colour, 10, 6));
}

TEST(Image, SizeOnlyLoadsDecodeOnFirstUse) {
    std::vector<uint32_t> colour = opaque(8, 8), mask = maskPixels(8, 8);
    fixtures::TempFile colourFile(pngOf(colour, 8, 8), ".png");
    fixtures::TempFile maskFile(pngOf(mask, 8, 8), ".png");
    std::string pair = colourFile.path() + "|" + maskFile.path();
    // A raw pointer so the image can be made inside the size-only scope and used after it has
    // ended.
    Image* image;
    {
        fixtures::SizeOnlyScope sizeOnly;
        // Under the size-only policy only the size is read: the image is neither valid nor failed.
        image = new Image(nameOf(pair));
        EXPECT_FALSE(image->valid());
        EXPECT_FALSE(image->loadFailed());
        EXPECT_EQ(image->getWidth(), 8);
        EXPECT_EQ(image->getHeight(), 8);
    }
    // Held from here on so the image is released at the end of the test.
    TRelease<Image> hold(image);
    // The first buffer request after the scope decodes both files, the mask included.
    ASSERT_NE(image->getImageBuffer(), nullptr);
    EXPECT_TRUE(image->hasAlpha()); // the mask came with the reload
    EXPECT_EQ(image->getImageBuffer()[0] >> 24, 255u - (mask[0] & 255));
}

TEST(Image, ClearIsClippedToTheImage) {
    TRelease<Image> image(new Image(20, 20, 0, 1)); // white
    // A 10 x 10 rectangle at (-5, -5) is clipped to the 5 x 5 top-left corner, which becomes 0.
    image->clear(-5, -5, 10, 10);
    std::vector<uint32_t> expected = filled(400, 0xFFFFFFFF);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            expected[y * 20 + x] = 0;
    EXPECT_TRUE(tess_test::pixelsMatch("clear", image->getImageBuffer(), 20, expected, 20, 20));
    // A rectangle past the bottom-right corner clips to the last 2 x 2 pixels; the next one, with
    // a negative width, clears nothing.
    image->clear(18, 18, 100, 100);
    image->clear(5, 5, -3, 4); // empty
    for (int y = 18; y < 20; ++y)
        for (int x = 18; x < 20; ++x)
            expected[y * 20 + x] = 0;
    EXPECT_TRUE(tess_test::pixelsMatch("clear2", image->getImageBuffer(), 20, expected, 20, 20));
    image->flush();
    // Clearing a flushed image does not reload it, so it stays invalid.
    image->clear(0, 0, 20, 20); // no pixels: nothing
    EXPECT_FALSE(image->valid());
}

TEST(Image, SetAlphaRemembersANamedMaskInTheName) {
    fixtures::TempFile colourFile(pngOf(opaque(4, 4), 4, 4), ".png");
    fixtures::TempFile maskA(pngOf(maskPixels(4, 4), 4, 4), ".png");
    fixtures::TempFile maskB(pngOf(filled(16, 0xFF000040), 4, 4), ".png");
    TRelease<Image> image(new Image(nameOf(colourFile.path() + "|" + maskA.path())));
    TRelease<Image> mask(new Image(nameOf(maskB.path())));
    // A mask that has a name of its own replaces the mask half of the pair's name.
    image->setAlpha(*mask);
    EXPECT_STREQ(image->getImageSource(), (colourFile.path() + "|" + maskB.path()).c_str());
    // maskB's blue byte is 0x40 everywhere, so pixel 5 gets alpha 255 - 0x40.
    EXPECT_EQ(image->getImageBuffer()[5] >> 24, 255u - 0x40);

    // A mask without a name changes the pixels but not the name: a cleared 2 x 2 mask tiled
    // over the whole picture makes it opaque.
    TRelease<Image> blank(new Image(2, 2, 1, 0));
    image->setAlpha(*blank);
    EXPECT_STREQ(image->getImageSource(), (colourFile.path() + "|" + maskB.path()).c_str());
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(image->getImageBuffer()[i] >> 24, 255u) << i;

    // A mask without pixels changes nothing.
    TRelease<Image> empty(new Image(2, 2, 1, 0));
    // Flushed, so the mask has no pixels; setAlphaInternal is called with it directly.
    empty->flush();
    uint32_t before = image->getImageBuffer()[5];
    image->setAlphaInternal(*empty);
    EXPECT_EQ(image->getImageBuffer()[5], before);
}

TEST(Image, CloneCopiesPixelsNameAlphaAndSurface) {
    std::vector<uint32_t> picture = fixtures::gradient(5, 3, true);
    fixtures::TempFile file(pngOf(picture, 5, 3), ".png");
    TRelease<Image> image(new Image(nameOf(file.path())));
    image->makeSystemObj();
    // The copy gets a buffer of its own, yet the same pixels, name, alpha and surface flag.
    TRelease<Image> copy(image->clone());
    EXPECT_TRUE(copy->hasSystemObj());
    EXPECT_TRUE(copy->hasAlpha());
    EXPECT_FALSE(copy->loadFailed());
    EXPECT_STREQ(copy->getImageSource(), file.path().c_str());
    EXPECT_TRUE(tess_test::pixelsMatch("clone", copy->getImageBuffer(), 5, picture, 5, 3));
    EXPECT_NE(copy->getImageBuffer(), image->getImageBuffer());

    image->flush(); // the clone reloads its source first
    TRelease<Image> again(image->clone());
    EXPECT_TRUE(again->valid());
    EXPECT_TRUE(again->hasAlpha());
    // The source's surface went with the flush, so the clone has none either.
    EXPECT_FALSE(again->hasSystemObj());

    // Unnamed and flushed: the clone has no pixels and no name to load, but it keeps the width.
    TRelease<Image> unnamed(new Image(3, 3, 1, 0));
    unnamed->flush();
    TRelease<Image> none(unnamed->clone());
    EXPECT_FALSE(none->valid());
    EXPECT_EQ(none->getWidth(), 3);
}

TEST(Image, MakeSystemObjKeepsThePixelsOrStartsWhite) {
    std::vector<uint32_t> picture = fixtures::gradient(4, 4, true);
    Bytes png = pngOf(picture, 4, 4);
    TRelease<Image> image(new Image(png.data(), int(png.size())));
    uint32_t* before = image->getImageBuffer();
    // The surface keeps the same buffer address and a width of 16 bytes (4 pixels x 4).
    image->makeSystemObj();
    EXPECT_TRUE(image->hasSystemObj());
    EXPECT_EQ(image->getImageBuffer(), before);
    EXPECT_EQ(image->getImageBufferWidth(), 16);
    EXPECT_TRUE(tess_test::pixelsMatch("system-obj", image->getImageBuffer(), 4, picture, 4, 4));

    image->flush();
    image->makeSystemObj(); // no name to reload: a new white surface
    EXPECT_TRUE(tess_test::pixelsMatch("system-obj-white", image->getImageBuffer(), 4,
                                       filled(16, 0xFFFFFFFF), 4, 4));
}

namespace {

// Little-endian: the low byte first.
void putWord(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((unsigned char)(v >> (8 * i)));
}

// A plain resource archive holding the given items, without strings.
Bytes archiveOf(std::vector<std::pair<std::string, Bytes>> const& items) {
    // Three header words (the first written as 0, a string table size of 0, the item count), then
    // for each item a name-length byte, the name, a data offset and a size, then all item data
    // back to back.
    Bytes head;
    putWord(head, 0);
    putWord(head, 0); // string table size
    putWord(head, uint32_t(items.size()));
    size_t tableSize = 0;
    // The whole table size is counted first so each offset can point past the header; e.g. items
    // "picture" and "mask" give 12 + (1 + 7 + 8) + (1 + 4 + 8) = 41, so the first item's data
    // starts at offset 41.
    for (auto const& item : items)
        tableSize += 1 + item.first.size() + 8;
    uint32_t offset = uint32_t(head.size() + tableSize);
    Bytes data;
    for (auto const& item : items) {
        // The name length is stored in a single byte, so each name must be shorter than 256 bytes.
        head.push_back((unsigned char)item.first.size());
        head.insert(head.end(), item.first.begin(), item.first.end());
        putWord(head, offset + uint32_t(data.size()));
        putWord(head, uint32_t(item.second.size()));
        data.insert(data.end(), item.second.begin(), item.second.end());
    }
    head.insert(head.end(), data.begin(), data.end());
    return head;
}

// A resources folder of its own holding one archive, registered as the resource store for
// the test's duration.
class ImageStoreTest : public ::testing::Test {
protected:
    // Writes the archive into the test's own folder and names it as the resource file; a test that
    // never calls this has no archive at all.
    void registerArchive(std::vector<std::pair<std::string, Bytes>> const& items) {
        writeFile(m_folder.path("images.res"), archiveOf(items));
        lang::setResourceDLL(lang::String("images.res"));
    }

private:
    TempFolder m_folder;
    // Declared after m_folder, so the folder already exists when the store is built from its path,
    // and it outlives the store on destruction.
    ScopedResourceStore m_store{m_folder.path().string()};
};

} // namespace

TEST_F(ImageStoreTest, PlusNamesComeFromTheResourceStore) {
    std::vector<uint32_t> picture = fixtures::gradient(3, 2, true);
    std::vector<uint32_t> mask = maskPixels(2, 2);
    registerArchive({{"picture", pngOf(picture, 3, 2)},
                     {"mask", pngOf(mask, 2, 2, false)},
                     {"short", Bytes{'G', 'I', 'F', '8', '9', 'a'}}});

    // A leading '+' has the name looked up in the registered archive instead of on disk.
    TRelease<Image> image(new Image(lang::String("+picture")));
    EXPECT_TRUE(tess_test::pixelsMatch("store", image->getImageBuffer(), 3, picture, 3, 2));
    image->flush();
    EXPECT_TRUE(
        tess_test::pixelsMatch("store-reloaded", image->getImageBuffer(), 3, picture, 3, 2));

    // A pair of store items: the mask's blue byte gives the alpha.
    TRelease<Image> masked(new Image(lang::String("+picture|+mask")));
    ASSERT_TRUE(masked->valid());
    EXPECT_EQ(masked->getImageBuffer()[0] >> 24, 255u - (mask[0] & 255));
    // Index 2 is (2, 0) in the 3-wide picture, and the 2-wide mask wraps it back to mask[0]; index
    // 4 is (1, 1), which reads mask[3].
    EXPECT_EQ(masked->getImageBuffer()[2] >> 24, 255u - (mask[0] & 255)); // tiled
    EXPECT_EQ(masked->getImageBuffer()[4] >> 24, 255u - (mask[3] & 255));

    // The "short" item holds only a six-byte signature, too short for any decoder.
    TRelease<Image> shortItem(new Image(lang::String("+short")));
    EXPECT_FALSE(shortItem->valid());
    EXPECT_TRUE(shortItem->loadFailed());

    TRelease<Image> missing(new Image(lang::String("+missing")));
    EXPECT_FALSE(missing->valid());
    EXPECT_TRUE(missing->loadFailed());
}

TEST_F(ImageStoreTest, PlusNamesWithoutAStoreFail) {
    // No archive is registered in this test, so "+picture" has nothing to come from.
    TRelease<Image> image(new Image(lang::String("+picture")));
    EXPECT_FALSE(image->valid());
    EXPECT_TRUE(image->loadFailed());
}

TEST(ImageArray, HoldsImagePointersWithoutReferences) {
    window::ImageArray images(3);
    EXPECT_EQ(images.length(), 3);
    EXPECT_EQ(static_cast<Image*>(images[0]), nullptr);
    TRelease<Image> image(new Image(2, 2, 1, 0));
    images[1] = image.get();
    images[2] = images[1];
    // Storing the pointer twice leaves the count at 1: the array takes no references.
    EXPECT_EQ(image->refCount(), 1);
    EXPECT_EQ(images[2]->getWidth(), 2);
    // typeof answers true for the array's class and its bases, but not for the element type.
    EXPECT_TRUE(images.typeof("ImageArray"));
    EXPECT_TRUE(images.typeof("ObjectArray"));
    EXPECT_TRUE(images.typeof("Object"));
    EXPECT_FALSE(images.typeof("Image"));
    EXPECT_TRUE(image->typeof("Image"));
    EXPECT_TRUE(image->typeof("Object"));
}
