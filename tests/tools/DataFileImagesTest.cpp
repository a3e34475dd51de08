// Every picture that the generated data file names, decoded by the game's own image decoder:
// it must load, and give the same size and pixels as a reference PNG decoder.
#include "ToolSupport.h"

#include "core/String.h"
#include "core/TRelease.h"
#include "window/Image.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace toolsupport;

TEST(DataFileImages, EveryImageDecodesWithTheGamesDecoder) {
    fs::path root = TESS_RESOURCES_DIR;
    std::vector<std::uint8_t> bytes = readBytes(root / "named/FILE/datfile");
    DataLists lists = readDataLists(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(lists.images.size(), 98u);
    for (std::size_t i = 0; i < lists.images.size(); ++i) {
        fs::path file = root / lists.images[i].text;
        SCOPED_TRACE("image " + std::to_string(i) + " " + file.string());
        lang::TRelease<window::Image> image(new window::Image(lang::String(file.c_str())));
        ASSERT_TRUE(image->valid());
        Rgba8 reference = decodePng(readBytes(file));
        ASSERT_TRUE(reference.ok) << reference.error;
        ASSERT_EQ(image->getWidth(), reference.width);
        ASSERT_EQ(image->getHeight(), reference.height);
        std::uint32_t const* argb = image->getImageBuffer();
        std::size_t differing = 0;
        for (std::size_t p = 0; p < std::size_t(reference.width * reference.height); ++p) {
            std::uint8_t const* rgba = &reference.pixels[p * 4];
            std::uint32_t expected = std::uint32_t(rgba[3]) << 24 | std::uint32_t(rgba[0]) << 16 |
                                     std::uint32_t(rgba[1]) << 8 | rgba[2];
            // Colour under full transparency does not matter.
            if (rgba[3] == 0 ? (argb[p] >> 24) != 0 : argb[p] != expected)
                ++differing;
        }
        EXPECT_EQ(differing, 0u);
    }
}
