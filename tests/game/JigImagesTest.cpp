// The pack's pictures decoded: thumbnails and puzzle pictures of packs made by the pack tool,
// and pictures whose declared size the image readers refuse.
#include "core/Exception.h"
#include "core/TRelease.h"
#include "game/JigInfo.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "tools/makepack/Picture.h"
#include "window/Image.h"

#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using jighandler::JigInfo;
using lang::String;
using lang::TRelease;
using window::Image;

namespace {

using Bytes = std::vector<uint8_t>;

makepack::Picture gradient(int width, int height) {
    makepack::Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = p.row(y) + x * 3;
            px[0] = uint8_t(x * 255 / (width - 1));
            px[1] = uint8_t(y * 255 / (height - 1));
            px[2] = 64;
        }
    return p;
}

void put16(Bytes& b, size_t at, uint32_t v, bool bigEndian) {
    b[at + (bigEndian ? 0 : 1)] = uint8_t(v >> 8);
    b[at + (bigEndian ? 1 : 0)] = uint8_t(v);
}

// A real JPEG whose frame header claims another size.
Bytes jpegClaiming(int width, int height) {
    Bytes b = gradient(16, 16).encodeJpeg(80);
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            put16(b, i + 5, uint32_t(height), true);
            put16(b, i + 7, uint32_t(width), true);
            break;
        }
    return b;
}

uint32_t crc32(uint8_t const* data, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG signature and a well-formed header chunk claiming the size, then nothing.
Bytes pngClaiming(uint32_t width, uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(uint8_t(v >> shift));
    b.insert(b.end(), {8, 2, 0, 0, 0});
    uint32_t crc = crc32(b.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(crc >> shift));
    return b;
}

// A GIF header claiming the size, with one image of that size.
Bytes gifClaiming(int width, int height) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x00, 0, 0};
    put16(b, 6, uint32_t(width), false);
    put16(b, 8, uint32_t(height), false);
    Bytes image = {',', 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 2, 2, 0x4C, 0x01, 0, ';'};
    put16(image, 5, uint32_t(width), false);
    put16(image, 7, uint32_t(height), false);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

class PackImages : public ::testing::Test {
protected:
    String write(makepack::PackContents const& c, size_t cut = 0) {
        Bytes data = makepack::PackWriter::bytes(c);
        data.resize(data.size() - cut);
        fs::path path = m_folder.path() / "p.jig";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(data.data()), std::streamsize(data.size()));
        return String(path.c_str());
    }

    makepack::PackContents contents(int version) {
        makepack::PackRequest r;
        r.name = "Gradient";
        r.description = "Red across, green down";
        r.packID = "GRAD";
        r.version = version;
        return makepack::PackMaker::contents(r, gradient(160, 120).encodeJpeg(90));
    }

    TempFolder m_folder;
};

TEST_F(PackImages, ThumbnailAndPictureOfAToolMadePackDecode) {
    for (int version : {4, 5}) {
        String path = write(contents(version));
        JigInfo info;
        ASSERT_TRUE(info.ReadInfo(path));
        TRelease<Image> thumb(info.ReadThumb(path));
        ASSERT_TRUE(thumb->valid()) << version;
        EXPECT_EQ(thumb->getWidth(), 123);
        EXPECT_EQ(thumb->getHeight(), 92);

        // The version 5 picture only decodes when its bytes 4 to 7 came back right.
        TRelease<Image> picture(info.ReadJPEG(path));
        TRelease<Image> fetched(JigInfo::GetJPEG(path));
        for (Image* image : {picture.get(), fetched.get()}) {
            ASSERT_TRUE(image->valid()) << version;
            ASSERT_EQ(image->getWidth(), 160);
            ASSERT_EQ(image->getHeight(), 120);
            uint32_t corner = image->getImageBuffer()[119 * 160 + 159];
            EXPECT_NEAR(int(corner >> 16 & 0xFF), 255, 12) << version;
            EXPECT_NEAR(int(corner >> 8 & 0xFF), 255, 12) << version;
            EXPECT_NEAR(int(corner & 0xFF), 64, 12) << version;
        }
    }
}

// A pack whose picture is cut short is no pack; one cut short after its header was read still
// decodes at its size.
TEST_F(PackImages, APictureCutShortStillDecodesAtItsSize) {
    JigInfo info;
    EXPECT_FALSE(info.ReadInfo(write(contents(5), 100)));
    String path = write(contents(5));
    ASSERT_TRUE(info.ReadInfo(path));
    write(contents(5), 100);
    TRelease<Image> picture(info.ReadJPEG(path));
    ASSERT_TRUE(picture->valid());
    EXPECT_EQ(picture->getWidth(), 160);
    EXPECT_EQ(picture->getHeight(), 120);
}

// Declared sizes far beyond what the image readers take are refused before anything is
// allocated or decoded.
TEST_F(PackImages, PicturesOfAbsurdDeclaredSizeAreRefused) {
    struct Case {
        char const* what;
        Bytes bytes;
    } const cases[] = {
        {"JPEG of 65000 x 65000", jpegClaiming(65000, 65000)},
        {"JPEG of 65000 x 1", jpegClaiming(65000, 1)},
        {"PNG of 100000 x 100000", pngClaiming(100000, 100000)},
        {"PNG of 2147483647 x 1", pngClaiming(0x7FFFFFFF, 1)},
        {"GIF of 65535 x 65535", gifClaiming(65535, 65535)},
    };
    makepack::PackContents c = contents(5);
    for (Case const& k : cases) {
        c.thumbnail = k.bytes;
        String path = write(c);
        JigInfo info;
        ASSERT_TRUE(info.ReadInfo(path));
        TRelease<Image> thumb(info.ReadThumb(path));
        EXPECT_FALSE(thumb->valid()) << k.what;
        EXPECT_TRUE(thumb->loadFailed()) << k.what;
    }
    c = contents(5);
    c.picture = jpegClaiming(65000, 65000);
    String path = write(c);
    TRelease<Image> picture(JigInfo::GetJPEG(path));
    EXPECT_FALSE(picture->valid());
    EXPECT_TRUE(picture->loadFailed());
}

// The gallery decodes a thumbnail of every pack it lists: a thumbnail is refused beyond 1024
// pixels a side, before it is decoded, though a puzzle picture of that size is fine.
TEST_F(PackImages, ThumbnailsHaveABudgetOfTheirOwn) {
    struct Case {
        char const* what;
        Bytes bytes;
        bool decodes;
    } const cases[] = {
        {"JPEG of 1024 x 8", gradient(1024, 8).encodeJpeg(80), true},
        {"JPEG of 8 x 1025", gradient(8, 1025).encodeJpeg(80), false},
        {"JPEG claiming 1025 x 16", jpegClaiming(1025, 16), false},
        {"PNG claiming 4096 x 4096", pngClaiming(4096, 4096), false},
        {"GIF claiming 16384 x 16", gifClaiming(16384, 16), false},
    };
    makepack::PackContents c = contents(5);
    for (Case const& k : cases) {
        c.thumbnail = k.bytes;
        String path = write(c);
        JigInfo info;
        ASSERT_TRUE(info.ReadInfo(path));
        TRelease<Image> thumb(info.ReadThumb(path));
        EXPECT_EQ(thumb->valid(), k.decodes) << k.what;
        EXPECT_EQ(thumb->loadFailed(), !k.decodes) << k.what;
    }
    // The same file as the pack's picture decodes at its size.
    c.picture = gradient(8, 1025).encodeJpeg(80);
    TRelease<Image> picture(JigInfo::GetJPEG(write(c)));
    EXPECT_TRUE(picture->valid());
    EXPECT_EQ(picture->getHeight(), 1025);
}

// A folder, a pipe or a device named like a pack: the file cannot be opened, said at once.
TEST_F(PackImages, SpecialFilesNamedLikePacksCannotBeOpened) {
    fs::create_directory(m_folder.path() / "folder.jig");
    special_files::makeFifo((m_folder.path() / "pipe.jig").string());
    special_files::makeLink((m_folder.path() / "zero.jig").string(), "/dev/zero");
    for (char const* name : {"folder.jig", "pipe.jig", "zero.jig"}) {
        std::string path = (m_folder.path() / name).string();
        std::string message;
        EXPECT_TRUE(
            special_files::finishesWithoutBlocking({(m_folder.path() / "pipe.jig").string()},
                                                   [&] {
                                                       message = thrownMessage([&] {
                                                           JigInfo info;
                                                           info.ReadInfo(String(path.c_str()));
                                                       });
                                                   }))
            << name;
        EXPECT_EQ(message, "Error Opening " + path);
    }
}

TEST_F(PackImages, GetJPEGRefusesWhatIsNotAPack) {
    fs::path path = m_folder.path() / "not.jig";
    std::ofstream(path) << "JIGC\x05";
    try {
        TRelease<Image> image(JigInfo::GetJPEG(String(path.c_str())));
        ADD_FAILURE() << "no exception";
    } catch (lang::Exception* e) {
        TRelease<lang::Exception> held(e);
        EXPECT_STREQ(static_cast<char const*>(e->getMessage()), "Error Reading JIG Info");
    }
}

} // namespace
