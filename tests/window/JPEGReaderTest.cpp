/*
 * Tests window::ReadJPEG with data held in memory or read by path: grey, colour and progressive
 * pictures, refused four-component data, size-only loads, truncated, malformed and damaged data,
 * and the warnings that get printed. readJpeg wraps each call in a Decoded, so the returned pixels
 * are owned and freed. smoothPicture makes samples that lossy coding keeps within kTolerance of
 * the expected ARGB words. The damaged-data test opens a PictureSource around each decode and
 * captures the standard error stream to see what was reported, and to whom.
 */
#include "window/JPEGReader.h"

#include "tests/support/PixelCheck.h"
#include "tests/window/ImageFixtures.h"
#include "window/PictureSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using fixtures::Bytes;
using fixtures::Decoded;

namespace {

// The pointer starts null and goes into Decoded's holder whatever the result, so after a failed
// call the holder stays null.
Decoded readJpeg(Bytes const& data) {
    Decoded d;
    uint32_t* pixels = nullptr;
    // The data size is passed as the length, so the first argument is read as bytes;
    // ReadsAFileByPath passes a path with length 0 instead.
    d.result = window::ReadJPEG(reinterpret_cast<char const*>(data.data()), int(data.size()),
                                pixels, d.width, d.height);
    d.pixels.reset(pixels);
    return d;
}

// A smooth picture, which JPEG keeps within a few levels, as samples and as ARGB words.
struct Picture {
    int width, height, components;
    Bytes samples;
    std::vector<uint32_t> expected;
};

Picture smoothPicture(int width, int height, int components) {
    Picture p{width, height, components, {}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Channels ramp with x or y, so neighbouring pixels differ by only a few levels; e.g.
            // at x 0 r is 40 and b is 200, whatever the width.
            uint32_t r = 40 + x * 160 / width, g = 30 + y * 180 / height, b = 200 - x * 100 / width;
            if (components == 1) {
                p.samples.push_back((unsigned char)r);
                p.expected.push_back(0xFF000000u | r << 16 | r << 8 | r);
            } else if (components == 3) {
                p.samples.insert(p.samples.end(),
                                 {(unsigned char)r, (unsigned char)g, (unsigned char)b});
                p.expected.push_back(0xFF000000u | r << 16 | g << 8 | b);
            } else {
                // Four-component samples get no expected words, since the reader refuses them.
                p.samples.insert(p.samples.end(),
                                 {(unsigned char)r, (unsigned char)g, (unsigned char)b, 0});
            }
        }
    return p;
}

// The per-pixel tolerance passed to pixelsMatch for every lossy comparison here.
constexpr int kTolerance = 10;

} // namespace

TEST(JPEGReader, DecodesGreyColourAndProgressivePictures) {
    struct Case {
        char const* name;
        int components;
        bool progressive;
    } const cases[] = {{"grey", 1, false},
                       {"rgb", 3, false},
                       {"grey-progressive", 1, true},
                       {"rgb-progressive", 3, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = smoothPicture(37, 21, c.components);
        Decoded d = readJpeg(fixtures::encodeJpeg(37, 21, c.components, p.samples, c.progressive));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.width, 37);
        EXPECT_EQ(d.height, 21);
        EXPECT_TRUE(tess_test::pixelsMatch(std::string("jpeg-") + c.name, d.pixels.get(), 37,
                                           p.expected, 37, 21, kTolerance));
        // Every decoded pixel must be opaque, and a grey picture must have equal R, G and B bytes.
        for (int i = 0; i < 37 * 21; ++i) {
            uint32_t v = d.pixels.get()[i];
            ASSERT_EQ(v >> 24, 255u) << "pixel " << i;
            if (c.components == 1) {
                ASSERT_TRUE((v & 255) == (v >> 8 & 255) && (v & 255) == (v >> 16 & 255)) << i;
            }
        }
    }
}

TEST(JPEGReader, ReadsAFileByPath) {
    Picture p = smoothPicture(16, 16, 3);
    fixtures::TempFile file(fixtures::encodeJpeg(16, 16, 3, p.samples), ".jpg");
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    // A length of 0 makes the first argument a file path.
    ASSERT_EQ(window::ReadJPEG(file.path().c_str(), 0, pixels, width, height), 1);
    window::PixelsHolder owned(pixels);
    EXPECT_TRUE(tess_test::pixelsMatch("jpeg-file", pixels, 16, p.expected, 16, 16, kTolerance));
}

TEST(JPEGReader, EmptyOrMissingFilesAnswerZero) {
    // An empty file and a path in a folder that does not exist both answer 0 and leave the outputs
    // as they were.
    fixtures::TempFile empty({}, ".jpg");
    for (std::string path : {empty.path(), std::string("/nonexistent/tess.jpg")}) {
        uint32_t* pixels = nullptr;
        int width = -1, height = -1;
        EXPECT_EQ(window::ReadJPEG(path.c_str(), 0, pixels, width, height), 0) << path;
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(width, -1);
    }
}

TEST(JPEGReader, FourComponentPicturesAreRefused) {
    Picture p = smoothPicture(8, 8, 4);
    Bytes cmyk = fixtures::encodeJpeg(8, 8, 4, p.samples);
    Decoded d = readJpeg(cmyk);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.pixels, nullptr);
    // Refused also when only the size is asked for.
    fixtures::SizeOnlyScope sizeOnly;
    EXPECT_EQ(readJpeg(cmyk).result, 0);
}

TEST(JPEGReader, SizeOnlyLoadReportsTheSizeAndDecodesNothing) {
    Picture p = smoothPicture(23, 17, 3);
    Bytes data = fixtures::encodeJpeg(23, 17, 3, p.samples, true);
    fixtures::SizeOnlyScope sizeOnly;
    Decoded d = readJpeg(data);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.width, 23);
    EXPECT_EQ(d.height, 17);
    EXPECT_EQ(d.pixels, nullptr);
}

// A picture cut inside its scan data decodes as far as it goes, the library finishing it as
// if the end had come; cut inside its headers it fails. No cut reads past the data (ASan).
TEST(JPEGReader, TruncatedPicturesEndCleanlyAtEveryOffset) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        Picture p = smoothPicture(40, 32, 3);
        Bytes data = fixtures::encodeJpeg(40, 32, 3, p.samples, progressive);
        int decoded = 0;
        // Every seventh length from 1 up, so cuts fall both in the headers and in the scan data.
        for (size_t length = 1; length < data.size(); length += 7) {
            Bytes cut(data.begin(), data.begin() + length);
            Decoded d = readJpeg(cut);
            // Each cut must give 0 or 1, and a result of 1 must come with pixels at the full
            // width.
            ASSERT_TRUE(d.result == 0 || d.result == 1) << "length " << length;
            if (d.result == 1) {
                ++decoded;
                ASSERT_NE(d.pixels, nullptr);
                EXPECT_EQ(d.width, 40);
            } else {
                EXPECT_EQ(d.pixels, nullptr);
            }
        }
        // At least one cut must land late enough in the scan data to decode.
        EXPECT_GT(decoded, 0);
    }
}

TEST(JPEGReader, CutInTheLastRowsKeepsTheRowsDecodedBeforeTheCut) {
    Picture p = smoothPicture(64, 64, 3);
    Bytes data = fixtures::encodeJpeg(64, 64, 3, p.samples);
    // Cut at three quarters of the data; only the top 16 of the 64 rows are compared, and those
    // must have decoded before the cut.
    Bytes cut(data.begin(), data.begin() + data.size() * 3 / 4);
    Decoded d = readJpeg(cut);
    ASSERT_EQ(d.result, 1);
    std::vector<uint32_t> topExpected(p.expected.begin(), p.expected.begin() + 64 * 16);
    EXPECT_TRUE(tess_test::pixelsMatch("jpeg-truncated-top", d.pixels.get(), 64, topExpected, 64,
                                       16, kTolerance));
}

TEST(JPEGReader, MalformedDataAnswersZero) {
    Picture p = smoothPicture(8, 8, 3);
    Bytes good = fixtures::encodeJpeg(8, 8, 3, p.samples);
    // Dropping the first two bytes removes the start marker.
    Bytes noMarker(good.begin() + 2, good.end());
    Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    // A start marker, an end marker and padding, with no frame in between.
    Bytes soiOnly = {0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0};
    for (Bytes const& data : {noMarker, text, soiOnly}) {
        Decoded d = readJpeg(data);
        EXPECT_EQ(d.result, 0);
        EXPECT_EQ(d.pixels, nullptr);
    }
}

// A smooth picture with zeros written over the middle of its data, the length kept: the decoder
// reads the zeros as blocks and runs into the end marker before the picture is whole ("premature
// end of data segment"), as a damaged file does. Bytes before the end marker ("extraneous
// bytes"), which many real pictures carry, are a milder warning. Both decode; the source hears
// only of the first, and the standard error stream names the source beside the library's words.
TEST(JPEGReader, DataEndedEarlyIsToldToThePictureSourceBesideItsName) {
    Picture p = smoothPicture(320, 240, 3);
    Bytes const good = fixtures::encodeJpeg(320, 240, 3, p.samples, false, 90);
    Bytes zeroed = good;
    // Zeros over the second and third fifths of the data, the length unchanged.
    std::fill(zeroed.begin() + long(good.size() * 2 / 5),
              zeroed.begin() + long(good.size() * 3 / 5), 0);
    // The end marker moved behind 64 filler bytes.
    Bytes stray(good.begin(), good.end() - 2);
    stray.insert(stray.end(), 64, 0x5A);
    stray.insert(stray.end(), {0xFF, 0xD9});
    // Only the first half of the data.
    Bytes const cut(good.begin(), good.begin() + long(good.size() / 2));
    struct Case {
        char const* what;
        Bytes const& data;
        bool dataEnded;
        char const* warning;
    } const cases[] = {
        {"whole", good, false, nullptr},
        {"zeros over the middle", zeroed, true, "premature end of data segment"},
        {"cut short", cut, true, "Premature end of JPEG file"},
        {"stray bytes before the end marker", stray, false, "extraneous bytes before marker"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The source lives for one case only; its dataEnded flag is read after the decode.
        window::PictureSource source("packs/Damaged.jig");
        ::testing::internal::CaptureStderr();
        Decoded d = readJpeg(c.data);
        std::string const said = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(d.result, 1);
        EXPECT_NE(d.pixels, nullptr);
        EXPECT_EQ(source.dataEnded(), c.dataEnded);
        if (c.warning) {
            // The warning must carry a prefix that names the open source.
            EXPECT_NE(said.find(std::string("Tessaloon: picture of packs/Damaged.jig: ")),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find(c.warning), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
    // Without a source the library's words stand alone, as before.
    ::testing::internal::CaptureStderr();
    Decoded d = readJpeg(zeroed);
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.result, 1);
    // With no source open, the output is exactly the library's single line.
    EXPECT_EQ(said, "Corrupt JPEG data: premature end of data segment\n");
}
