/*
 * Checks the pack maker's pieces one at a time: conversion of texts to Windows-1252, decoding,
 * scaling and JPEG handling of pictures, the size at which a picture is played, whether the texts
 * fit the information panel, and how packs are assembled, written and verified. Small helpers
 * build the inputs: gradient pictures, progressive JPEGs made through libjpeg, solid PNGs made
 * through libpng, and a request whose texts need Windows-1252 bytes. Refusals arrive as
 * std::runtime_error, and refusal() turns each one into a message that the tests search for a
 * telling part. The last tests write real packs into a fresh folder for each test and read them
 * back with the game's own reader.
 */
#include "core/ByteArray.h"
#include "game/JigInfo.h"
#include "tools/makepack/InformationFit.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "tools/makepack/Picture.h"
#include "tools/makepack/PictureShape.h"
#include "tools/makepack/Windows1252Text.h"

#include "tests/support/TempFolder.h"
#include "tests/tools/ToolSupport.h"
#include "tools/resgen/Layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace fs = std::filesystem;
using makepack::PackContents;
using makepack::PackMaker;
using makepack::PackRequest;
using makepack::PackWriter;
using makepack::Picture;

namespace {

using Bytes = std::vector<uint8_t>;

// The message of the std::runtime_error that f throws, or "" when it throws none.
std::string refusal(std::function<void()> const& f) {
    // Only std::runtime_error is caught; any other exception escapes and fails the test. An empty
    // result is how the tests assert that nothing was thrown.
    try {
        f();
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return "";
}

// A picture of smooth gradients, so that JPEG keeps it close.
Picture gradient(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = p.row(y) + x * 3;
            // Red rises from 0 to 255 across the width and green down the height, while blue stays
            // at 128. std::max(1, ...) keeps a one-pixel side from dividing by zero. With width
            // 40, x = 39 gives 39 * 255 / 39 = 255.
            px[0] = uint8_t(x * 255 / std::max(1, width - 1));
            px[1] = uint8_t(y * 255 / std::max(1, height - 1));
            px[2] = 128;
        }
    return p;
}

Bytes progressiveJpeg(Picture const& p) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Uses libjpeg's standard error handler. The output goes into a buffer that jpeg_mem_dest
    // allocates and that is freed once it has been copied.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(p.width());
    cinfo.image_height = JDIMENSION(p.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour fields must be set before it.
    // jpeg_simple_progression must come after it, because the defaults would otherwise replace the
    // progressive scan script; that script is what makes isBaselineJpeg reject the result.
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes rows as non-const pointers but only reads them, hence the const_cast.
        JSAMPROW row = const_cast<JSAMPROW>(p.row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The memory destination fills `out` and `size` during jpeg_finish_compress. The bytes are
    // copied out before the library's buffer is released.
    Bytes bytes(out, out + size);
    free(out);
    return bytes;
}

// An RGBA PNG of width x height, every pixel the given colour.
Bytes png(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = a;
    png_alloc_size_t size = 0;
    // The first call, given no buffer, only reports the size needed. The second call writes into a
    // buffer of that size and may lower `size` to what it actually used, hence the resize.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes bytes(size);
    EXPECT_TRUE(
        png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

std::string text(lang::String const& s) {
    // Takes exactly length() bytes from the string's character pointer, so Windows-1252 bytes come
    // through unchanged for comparison.
    return std::string(static_cast<char const*>(s), size_t(s.length()));
}

PackRequest request() {
    PackRequest r;
    // The name and description hold characters outside ASCII that Windows-1252 can store, so their
    // stored bytes differ from the UTF-8 written here.
    r.name = "Café at dawn";
    r.description = "Chairs — and a “quiet” street";
    r.packID = "CITY";
    return r;
}

// Gives each test a temporary folder of its own, created fresh for that test.
class PackFolder : public ::testing::Test {
protected:
    TempFolder m_folder;
};

// Latin-1 characters keep their code value as a single byte. The typographic characters that
// Windows-1252 places in 0x80 to 0x9F map to those bytes. The five code points that Windows-1252
// leaves unassigned pass through as the same bytes.
TEST(Windows1252Text, StorableTextConverts) {
    struct Case {
        std::string utf8;
        std::string stored;
    } const cases[] = {
        {"plain ASCII ~", "plain ASCII ~"},
        {"Café", "Caf\xE9"},
        {"ÿ", "\xFF"},
        {"\u00A0", "\xA0"},
        {"€", "\x80"},
        {"‘’“”–—…", "\x91\x92\x93\x94\x96\x97\x85"},
        {"Ÿ™ž", "\x9F\x99\x9E"},
        {"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(makepack::toWindows1252(c.utf8, "the name"), c.stored) << c.utf8;
}

// Text that is UTF-8 is refused with every character a pack cannot store, once each, as its code
// point and itself; text that is not UTF-8 with the first bytes that are not.
TEST(Windows1252Text, UnstorableTextIsRefusedByName) {
    // Byte offsets count bytes, not characters: in "✓ then \xC3" the check mark takes three bytes
    // and " then " six, so the stray byte is at 9. A repeated character is listed once, in the
    // order it is first met.
    struct Case {
        std::string utf8;
        char const* says;
    } const cases[] = {
        {"check ✓", "a character that a pack cannot store (pack texts are Windows-1252): "
                    "U+2713 \"✓\""},
        {"\u0080 and \u0080", "Windows-1252): U+0080"},
        {"\u0100", ": U+0100 \"\u0100\""},
        {"ok 😀", ": U+1F600 \"😀\""},
        {"Ā ✓ and ✓ and Ā 😀",
         "characters that a pack cannot store (pack texts are Windows-1252): U+0100 \"Ā\", "
         "U+2713 \"✓\", U+1F600 \"😀\""},
        {"bad \xC3", "is not UTF-8 text: bytes C3 at byte 4"},
        {"\xC3(", "is not UTF-8 text: bytes C3 28 at byte 0"},
        {"\xC0\xAF", "is not UTF-8 text: bytes C0 AF at byte 0"},
        {"\xED\xA0\x80", "is not UTF-8 text: bytes ED A0 80 at byte 0"},
        {"\xF5\x80\x80\x80", "is not UTF-8 text: bytes F5 80 80 80 at byte 0"},
        {"\xF8\x90\x80\x80", "is not UTF-8 text: bytes F8 90 80 80 at byte 0"},
        {"a\x80", "is not UTF-8 text: bytes 80 at byte 1"},
        {"✓ then \xC3", "is not UTF-8 text: bytes C3 at byte 9"},
        {std::string("a\0b", 3), "zero byte"},
    };
    for (Case const& c : cases) {
        std::string message = refusal([&] { makepack::toWindows1252(c.utf8, "the pack name"); });
        // The message must begin with the label the caller passed and contain the case's text. The
        // last check makes sure the two kinds of refusal are never run together in one sentence.
        EXPECT_EQ(message.find("the pack name"), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find("is not UTF-8 text that"), std::string::npos) << message;
    }
    // U+009B is a control character. The message must name its code point but must not contain the
    // character itself.
    std::string const control = refusal([] { makepack::toWindows1252("\u009B2J", "the name"); });
    EXPECT_NE(control.find("U+009B"), std::string::npos) << control;
    EXPECT_EQ(control.find("\u009B"), std::string::npos) << "a control character is not printed";
}

TEST(Picture, ThumbnailsFitIntoTheBoxWithTheirProportions) {
    struct Case {
        int width, height, thumbWidth, thumbHeight;
    } const cases[] = {
        {640, 480, 123, 92}, {1024, 768, 123, 92}, {200, 80, 124, 50}, {100, 80, 100, 80},
        {124, 92, 124, 92},  {125, 92, 124, 91},   {2000, 10, 124, 1}, {1, 1000, 1, 92},
    };
    // The box is 124 x 92. The cases show that the scale comes from the tighter side, rounds to
    // the nearest pixel, never enlarges and never goes below one pixel. For 640 x 480, 92 / 480
    // makes the width 122.7, hence 123 x 92. 100 x 80 stays as it is, and 2000 x 10 keeps a height
    // of 1.
    for (Case const& c : cases) {
        Picture t = Picture(c.width, c.height).scaledToFit(124, 92);
        EXPECT_EQ(t.width(), c.thumbWidth) << c.width << " x " << c.height;
        EXPECT_EQ(t.height(), c.thumbHeight) << c.width << " x " << c.height;
    }
}

TEST(Picture, ScalingAveragesTheCoveredPixels) {
    // Three pixels into two: each new pixel covers one and a half old ones.
    Picture p(3, 1);
    uint8_t const values[3] = {0, 90, 180};
    for (int x = 0; x < 3; ++x)
        p.row(0)[x * 3] = p.row(0)[x * 3 + 1] = p.row(0)[x * 3 + 2] = values[x];
    Picture t = p.scaledToFit(2, 1);
    ASSERT_EQ(t.width(), 2);
    // These are weighted averages: the first new pixel is (0 + 0.5 * 90) / 1.5 = 30 and the second
    // is (0.5 * 90 + 180) / 1.5 = 150.
    EXPECT_EQ(t.row(0)[0], 30);
    EXPECT_EQ(t.row(0)[3], 150);
    // Halves of one colour each stay pure.
    Picture halves(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            halves.row(y)[x * 3 + (x < 4 ? 0 : 2)] = 255;
    // The left four columns have only red set and the right four only blue. Each of the two new
    // pixels covers exactly four old columns, so neither takes colour from the other half.
    Picture h = halves.scaledToFit(2, 1);
    ASSERT_EQ(h.width(), 2);
    EXPECT_EQ(h.row(0)[0], 255);
    EXPECT_EQ(h.row(0)[2], 0);
    EXPECT_EQ(h.row(0)[3], 0);
    EXPECT_EQ(h.row(0)[5], 255);
}

TEST(Picture, BaselineJpegIsRecognised) {
    Picture p = gradient(40, 30);
    Bytes baseline = p.encodeJpeg(90);
    EXPECT_TRUE(Picture::isBaselineJpeg(baseline));
    // A progressive JPEG, a PNG, a header cut at 20 bytes, a lone start marker and no bytes at all
    // must each be found not to be baseline.
    EXPECT_FALSE(Picture::isBaselineJpeg(progressiveJpeg(p)));
    EXPECT_FALSE(Picture::isBaselineJpeg(png(4, 4, 1, 2, 3, 255)));
    EXPECT_FALSE(Picture::isBaselineJpeg(Bytes(baseline.begin(), baseline.begin() + 20)));
    EXPECT_FALSE(Picture::isBaselineJpeg(Bytes{0xFF, 0xD8}));
    EXPECT_FALSE(Picture::isBaselineJpeg(Bytes{}));
}

TEST(Picture, DecodesJpegAndPng) {
    Picture p = gradient(40, 30);
    Picture fromJpeg = Picture::decode(p.encodeJpeg(95));
    ASSERT_EQ(fromJpeg.width(), 40);
    ASSERT_EQ(fromJpeg.height(), 30);
    // Pixel (39, 29) is the gradient's far corner, where red and green are 255. The tolerance of 8
    // allows for JPEG loss at quality 95.
    EXPECT_NEAR(fromJpeg.row(29)[39 * 3], 255, 8);
    EXPECT_NEAR(fromJpeg.row(29)[39 * 3 + 1], 255, 8);
    // Half-transparent red over white (blended in linear light, so lighter than halfway).
    Picture fromPng = Picture::decode(png(3, 2, 255, 0, 0, 128));
    ASSERT_EQ(fromPng.width(), 3);
    uint8_t const* px = fromPng.row(1);
    // Red stays full and green equals blue. Their value must lie between halfway and white.
    EXPECT_EQ(px[0], 255);
    EXPECT_GT(px[1], 100);
    EXPECT_LT(px[1], 220);
    EXPECT_EQ(px[1], px[2]);
}

TEST(Picture, BadPicturesAreRefusedWithAReason) {
    // Cutting 200 bytes from the end damages the scan, while keeping only the first 20 bytes
    // leaves a header that does not decode. A PNG one pixel wider than kMaxSide must be refused
    // with its size stated.
    Bytes jpeg = gradient(256, 192).encodeJpeg(90);
    struct Case {
        char const* what;
        Bytes bytes;
        char const* says;
    } const cases[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "neither a JPEG nor a PNG"},
        {"nothing", Bytes{}, "neither a JPEG nor a PNG"},
        {"JPEG cut in its scan", Bytes(jpeg.begin(), jpeg.end() - 200), "damaged"},
        {"JPEG header only", Bytes(jpeg.begin(), jpeg.begin() + 20), "does not decode"},
        {"PNG too wide", png(Picture::kMaxSide + 1, 1, 0, 0, 0, 255), "16385 x 1 pixels"},
    };
    for (Case const& c : cases) {
        std::string message = refusal([&] { Picture::decode(c.bytes); });
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    }
}

TEST(PackMaker, BaselineJpegIsStoredAsItIs) {
    Bytes jpeg = gradient(320, 200).encodeJpeg(80);
    PackContents c = PackMaker::contents(request(), jpeg);
    // A baseline JPEG is stored with the same bytes, and the texts become Windows-1252: é as E9,
    // the em dash as 97, and the curly quotes as 93 and 94.
    EXPECT_EQ(c.picture, jpeg);
    EXPECT_EQ(c.name, "Caf\xE9 at dawn");
    EXPECT_EQ(c.description, "Chairs \x97 and a \x93quiet\x94 street");
    Picture thumb = Picture::decode(c.thumbnail);
    // 124 / 320 scales the height of 200 to 77.5, which is stored as 78. The thumbnail is itself a
    // baseline JPEG.
    EXPECT_EQ(thumb.width(), 124);
    EXPECT_EQ(thumb.height(), 78);
    EXPECT_TRUE(Picture::isBaselineJpeg(c.thumbnail));
}

TEST(PackMaker, OtherPicturesAreEncodedAsBaselineJpeg) {
    Picture p = gradient(100, 60);
    // The progressive JPEG and the PNG are both re-encoded and keep their 100 x 60 size. Their
    // thumbnail stays 100 wide because the picture already fits the 124 x 92 box.
    for (Bytes const& input : {progressiveJpeg(p), png(100, 60, 10, 200, 30, 255)}) {
        PackContents c = PackMaker::contents(request(), input);
        EXPECT_NE(c.picture, input);
        EXPECT_TRUE(Picture::isBaselineJpeg(c.picture));
        Picture back = Picture::decode(c.picture);
        EXPECT_EQ(back.width(), 100);
        EXPECT_EQ(back.height(), 60);
        EXPECT_EQ(Picture::decode(c.thumbnail).width(), 100);
    }
}

TEST(PackMaker, UnstorableTextsAreRefused) {
    PackRequest r = request();
    // The check mark in the pack name, set together with hasPackName, makes the refusal name "the
    // pack name".
    r.packName = "Städte ✓";
    r.hasPackName = true;
    std::string message = refusal([&] { PackMaker::contents(r, gradient(8, 8).encodeJpeg(90)); });
    EXPECT_NE(message.find("the pack name"), std::string::npos) << message;
}

TEST(PackWriter, ChunksLargerThanTheGameReadsAreRefused) {
    PackContents c;
    c.packID = "ID";
    // Chunks of exactly kMaxChunkSize bytes are accepted. One byte more is refused, naming the
    // chunk and its size, 2097153 bytes; the checks undo each growth before the next one.
    c.picture.assign(PackWriter::kMaxChunkSize, 0);
    c.description.assign(PackWriter::kMaxChunkSize, 'd');
    EXPECT_EQ(refusal([&] { PackWriter::bytes(c); }), "");

    c.picture.push_back(0);
    std::string message = refusal([&] { PackWriter::bytes(c); });
    EXPECT_NE(message.find("the picture"), std::string::npos) << message;
    EXPECT_NE(message.find("2097153 bytes"), std::string::npos) << message;
    EXPECT_NE(message.find("re-encode the picture smaller first"), std::string::npos) << message;

    c.picture.pop_back();
    c.description.push_back('d');
    message = refusal([&] { PackWriter::bytes(c); });
    EXPECT_NE(message.find("the description is 2097153 bytes"), std::string::npos) << message;

    c.description.pop_back();
    // Version 3 is refused with a message naming 4 and 5.
    c.version = 3;
    EXPECT_NE(refusal([&] { PackWriter::bytes(c); }).find("4 or 5"), std::string::npos);
}

TEST(PackWriter, LayoutOfAVersionFivePack) {
    PackContents c;
    c.name = "N";
    c.description = "D";
    c.packID = std::string("AB\0CD", 5);
    c.thumbnail = {1, 2, 3};
    c.picture = {0xFF, 0xD8, 0xFF, 0xE0, 0x10, 0x20, 0x30, 0x40, 0x50};
    Bytes out = PackWriter::bytes(c);
    std::string s(out.begin(), out.end());
    // Four little-endian bytes with v in the first byte. This is only right for v below 256, which
    // every value here is.
    auto le = [](int v) { return std::string{char(v), 0, 0, 0}; };
    // Each chunk is a four-letter tag, a four-byte little-endian length and the data. Version 5 is
    // written when none is set, there is no PKNM chunk without a pack name, and DPIC holds 0. In
    // PIMG, 0x10 ^ 'A' gives 0x51 and 0x20 ^ 'B' gives 0x62, bytes 6 and 7 are unchanged, and byte
    // 8 onward is stored as given.
    std::string expected = "JIGC" + le(5) + "JVER" + le(4) + le(5) + "DNAM" + le(1) + "N" + "DESC" +
                           le(1) + "D" + "PKID" + le(5) + std::string("AB\0CD", 5) + "DPIC" +
                           le(4) + le(0) + "THMB" + le(3) + "\x01\x02\x03" + "PIMG" + le(9) +
                           // bytes 4 to 7 combined with "AB" padded by zero bytes
                           "\xFF\xD8\xFF\xE0" + char(0x10 ^ 'A') + char(0x20 ^ 'B') + "\x30\x40" +
                           "\x50";
    EXPECT_EQ(s, expected);

    // A version 4 pack with a pack name and the desktop flag gains a PKNM chunk and DPIC 1, and
    // its picture bytes 4 to 7 are stored as given.
    c.version = 4;
    c.hasPackName = true;
    c.packName = "Pack";
    c.desktopPicture = true;
    out = PackWriter::bytes(c);
    s.assign(out.begin(), out.end());
    EXPECT_NE(s.find("PKNM" + le(4) + "Pack"), std::string::npos);
    EXPECT_NE(s.find("DPIC" + le(4) + le(1)), std::string::npos);
    EXPECT_NE(s.find(std::string("PIMG") + le(9) + "\xFF\xD8\xFF\xE0\x10\x20\x30\x40"),
              std::string::npos);
}

TEST(PictureShape, WhatTheGamePlaysAndWhatTheToolSaysOfIt) {
    struct Case {
        int w, h, playedW, playedH;
        char const* refused; // a part of the refusal, or "" when accepted
        std::vector<char const*> warnings;
    };
    // The played size fits the picture into 640 x 480 keeping its proportions, and smaller
    // pictures play at their own size. For example, 200 x 7000 plays at 14 x 480, because 200 *
    // 480 / 7000 is 13.7. Pictures below 72 x 54 are refused, and so is one whose played side
    // comes out too thin: 640 x 96 is only warned of, while 640 x 16 is refused. Warnings come in
    // order, the shape before the size, as 300 x 400 shows.
    std::vector<Case> const cases = {
        {640, 480, 640, 480, "", {}},
        {1280, 960, 640, 480, "", {}},
        {1920, 1080, 640, 360, "", {}}, // 16:9 is near enough
        {800, 800, 480, 480, "", {}},   // so is a square
        {2000, 300, 640, 96, "", {"far from the board's 4:3 shape: it is played at 640 x 96"}},
        {600, 1200, 240, 480, "", {"far from the board's 4:3 shape: it is played at 240 x 480"}},
        {600, 450, 600, 450, "", {"600 x 450, smaller than 640 x 480"}},
        {300, 400, 300, 400, "", {"far from the board's 4:3", "smaller than 640 x 480"}},
        {72, 54, 72, 54, "", {"smaller than 640 x 480"}},
        {50, 40, 50, 40, "50 x 40: that is smaller than the smallest puzzle picture, 72 x 54", {}},
        {71, 54, 71, 54, "use a larger picture", {}},
        {16384, 400, 640, 16, "plays at 640 x 16", {}},
        {200, 7000, 14, 480, "use a larger picture, or one nearer to 4:3", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        makepack::PictureShape const shape(c.w, c.h);
        EXPECT_EQ(shape.playedWidth(), c.playedW);
        EXPECT_EQ(shape.playedHeight(), c.playedH);
        std::string const refusal = shape.refusal();
        if (*c.refused == 0)
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refused), std::string::npos) << refusal;
        // Warnings are checked only for accepted pictures.
        if (*c.refused != 0)
            continue;
        std::vector<std::string> const said = shape.warnings();
        ASSERT_EQ(said.size(), c.warnings.size());
        for (size_t i = 0; i < said.size(); ++i)
            EXPECT_NE(said[i].find(c.warnings[i]), std::string::npos) << said[i];
    }
}

// The contents of a pack with these texts (ASCII, so bytes are characters).
PackContents withTexts(std::string const& name, std::string const& packName,
                       std::string const& description) {
    PackContents c;
    c.name = name;
    c.packID = "TEXT";
    c.packName = packName;
    c.hasPackName = true;
    c.description = description;
    return c;
}

TEST(InformationFit, ADescriptionFitsOrIsRefusedWithHowMuchToShorten) {
    std::string const sentence = "The old harbour on our last evening, with the boats coming in. ";
    std::string longText;
    while (longText.size() < 2000)
        longText += sentence;
    // The lengths run from empty to 2000 characters of the 63-character sentence. 0 and 63 must
    // fit and 700 and 2000 must not, while 300 may go either way.
    for (size_t length : {size_t(0), sentence.size(), size_t(300), size_t(700), size_t(2000)}) {
        SCOPED_TRACE(length);
        PackContents const c =
            withTexts("Harbour at dusk", "Our holidays", longText.substr(0, length));
        makepack::InformationFit const fit(c);
        if (fit.linesOver() == 0) {
            EXPECT_EQ(fit.refusal(), "");
            EXPECT_LT(length, 700u) << "seven hundred characters never fit";
            continue;
        }
        EXPECT_GE(length, 300u) << "a few lines always fit";
        // charactersOver must be exact: removing that many characters from the end fits, while
        // removing one fewer still overflows.
        int const over = fit.charactersOver();
        ASSERT_GT(over, 0);
        std::string const refusal = fit.refusal();
        // The number is followed by " character", so both the singular and the plural wording
        // match.
        EXPECT_NE(refusal.find("shorten it by " + std::to_string(over) + " character"),
                  std::string::npos)
            << refusal;
        EXPECT_NE(refusal.find(std::to_string(fit.linesOver()) + " line"), std::string::npos)
            << refusal;
        // Exactly that much shorter fits; one character less short does not.
        std::string const description = c.description;
        PackContents shorter = c;
        shorter.description = description.substr(0, description.size() - size_t(over));
        EXPECT_EQ(makepack::InformationFit(shorter).linesOver(), 0);
        shorter.description = description.substr(0, description.size() - size_t(over) + 1);
        EXPECT_GT(makepack::InformationFit(shorter).linesOver(), 0);
    }
}

TEST(InformationFit, NamesThatFillThePanelAreNamed) {
    // Two words of 120 Ws each, in both the name and the pack name, fill the panel. Even "Short."
    // then overflows, and the refusal must put it down to the names.
    std::string const name(120, 'W');
    makepack::InformationFit const fit(withTexts(name + " " + name, name + " " + name, "Short."));
    EXPECT_GT(fit.linesOver(), 0);
    EXPECT_NE(fit.refusal().find("leave no room for the description"), std::string::npos)
        << fit.refusal();
}

TEST(InformationFit, MeasuresWithTheCardTheGameShows) {
    // The game sizes the panel's text from data-file image 84; the tool from the resource
    // tool's card.
    fs::path const root = TESS_RESOURCES_DIR;
    std::vector<uint8_t> const bytes = toolsupport::readBytes(root / "named/FILE/datfile");
    toolsupport::DataLists const lists =
        toolsupport::readDataLists(std::string(bytes.begin(), bytes.end()));
    // The size check keeps index 84 in range. The PNG that entry names must be as wide as the card
    // in the resource layout, so the game and the tool measure with the same width.
    ASSERT_GT(lists.images.size(), 84u);
    toolsupport::Rgba8 const card =
        toolsupport::decodePng(toolsupport::readBytes(root / lists.images[84].text));
    ASSERT_TRUE(card.ok) << card.error;
    EXPECT_EQ(card.width, resgen::layout::kCardW);
}

TEST_F(PackFolder, WrittenPacksReadBackInTheGame) {
    Bytes jpeg = gradient(160, 120).encodeJpeg(85);
    // Each combination of version 4 or 5, with and without a pack name, is written and then read
    // back through the game's JigInfo.
    for (int version : {4, 5}) {
        for (bool named : {false, true}) {
            PackRequest r = request();
            r.version = version;
            r.hasPackName = named;
            r.packName = "Cities";
            r.desktopPicture = named;
            PackContents c = PackMaker::contents(r, jpeg);
            std::string path = (m_folder.path() / "p.jig").string();
            PackWriter::write(path, c);

            jighandler::JigInfo info;
            ASSERT_TRUE(info.ReadInfo(path.c_str()));
            EXPECT_EQ(info.version, version);
            EXPECT_EQ(text(info.name), "Caf\xE9 at dawn");
            EXPECT_EQ(text(info.packID), "CITY");
            // Without a pack name the reader gives the pack ID, as the expected "CITY" shows.
            EXPECT_EQ(text(info.packName), named ? "Cities" : "CITY");
            EXPECT_EQ(info.desktopPicture, named ? 1 : 0);
            EXPECT_EQ(info.thumbSize, int32_t(c.thumbnail.size()));
            lang::ByteArray bytes;
            jighandler::JigInfo::GetJPEG(path.c_str(), bytes);
            // GetJPEG must return exactly the JPEG given, so the way version 5 combines the
            // picture bytes is undone on reading.
            EXPECT_EQ(Bytes(static_cast<unsigned char*>(bytes),
                            static_cast<unsigned char*>(bytes) + bytes.length()),
                      jpeg);
            // Only the pack is left in the folder, readable by everyone who may read new files.
            EXPECT_EQ(
                std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()),
                1);
            EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::none);
        }
    }
}

TEST_F(PackFolder, VerifyNoticesAPackThatReadsBackWrong) {
    PackContents c = PackMaker::contents(request(), gradient(32, 32).encodeJpeg(90));
    std::string path = (m_folder.path() / "p.jig").string();
    PackWriter::write(path, c);
    // A freshly written pack verifies without complaint.
    EXPECT_EQ(refusal([&] { PackWriter::verify(path, c); }), "");

    // A changed picture byte, a changed name, a file that is no pack at all.
    Bytes file = PackWriter::bytes(c);
    // PIMG is the last chunk, so the third byte from the end lies in the picture. Flipping its low
    // bit must be reported as a picture difference.
    file[file.size() - 3] ^= 1;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
    EXPECT_NE(refusal([&] { PackWriter::verify(path, c); }).find("picture"), std::string::npos);
    PackContents renamed = c;
    renamed.name = "Other";
    // The correct pack is written again and then verified against contents that carry another
    // name.
    PackWriter::write(path, c);
    EXPECT_NE(refusal([&] { PackWriter::verify(path, renamed); }).find("display name"),
              std::string::npos);
    PackContents garbled = c;
    // Forty 'x' bytes are not an image, so verify must say it cannot decode the thumbnail; the
    // same is then checked for the picture.
    garbled.thumbnail.assign(40, 'x');
    file = PackWriter::bytes(garbled);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
    EXPECT_NE(refusal([&] { PackWriter::verify(path, garbled); }).find("decode the thumbnail"),
              std::string::npos);
    garbled = c;
    garbled.picture.assign(40, 'x');
    file = PackWriter::bytes(garbled);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
    EXPECT_NE(refusal([&] { PackWriter::verify(path, garbled); }).find("decode the picture"),
              std::string::npos);
    // Plain text must not be read as a pack at all.
    std::ofstream(path, std::ios::binary) << "not a pack";
    EXPECT_NE(refusal([&] { PackWriter::verify(path, c); }).find("not take it for a pack"),
              std::string::npos);
}

TEST_F(PackFolder, AFailedWriteLeavesNothingBehind) {
    PackContents c = PackMaker::contents(request(), gradient(8, 8).encodeJpeg(90));
    // Writing into folders that do not exist is refused, naming the path, and version 7 is refused
    // too. Afterwards the folder must be empty, with no partial or temporary file.
    std::string message =
        refusal([&] { PackWriter::write((m_folder.path() / "no/such/p.jig").string(), c); });
    EXPECT_NE(message.find("no/such/p.jig"), std::string::npos) << message;
    c.version = 7;
    EXPECT_NE(refusal([&] { PackWriter::write((m_folder.path() / "p.jig").string(), c); }), "");
    EXPECT_TRUE(fs::is_empty(m_folder.path()));
}

} // namespace
