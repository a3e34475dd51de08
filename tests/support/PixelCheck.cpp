/*
 * Converts between ARGB words and 8-bit RGBA PNG files through libpng's simplified API, and
 * compares a block of pixels against expected ones channel by channel. pixelsMatch walks every
 * pixel, counts those whose worst channel is off by more than the tolerance and keeps the first
 * such position; only when some differ does it write both images, so a failure can be looked at.
 * rgbDistance uses the same measure with alpha masked off.
 */
#include "tests/support/PixelCheck.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tess_test {

namespace {

// The worst difference over all four 8-bit channels, alpha included: 0xFF102030 against 0xFF10202A
// gives 6, from the blue bytes 0x30 and 0x2A.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(int(a >> shift & 255) - int(b >> shift & 255));
        worst = d > worst ? d : worst;
    }
    return worst;
}

// "0x" and eight digits plus the terminator take 11 bytes, within text.
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

} // namespace

bool writeArgbPng(std::string const& path, uint32_t const* pixels, int width, int height,
                  int stride) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The RGBA copy is packed, width * 4 bytes a row, whatever the source's stride; a row stride
    // of 0 then lets libpng take rows of exactly that width.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
            unsigned char* d = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // The word's bytes reorder to R, G, B, A: 0x80FF0000 becomes FF 00 00 80, red 255 at
            // alpha 128.
            d[0] = p >> 16 & 255, d[1] = p >> 8 & 255, d[2] = p & 255, d[3] = p >> 24;
        }
    }
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool readArgbPng(std::string const& path, std::vector<uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Only the header is read here; asking for RGBA afterwards makes the finish step convert grey,
    // palette or 16-bit files to 8-bit RGBA, and PNG_IMAGE_SIZE sizes the buffer for that format.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0)
        return false;
    width = int(image.width);
    height = int(image.height);
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        unsigned char const* s = &rgba[i * 4];
        // The reverse of the write's reordering: bytes R, G, B, A become A << 24 | R << 16 | G <<
        // 8 | B.
        pixels[i] = uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
    }
    return true;
}

::testing::AssertionResult pixelsMatch(std::string const& name, uint32_t const* actual,
                                       int actualStride, std::vector<uint32_t> const& expected,
                                       int width, int height, int tolerance) {
    if (!actual)
        return ::testing::AssertionFailure() << name << ": no pixels";
    // A vector of the wrong size would be read past its end below, so it fails before any pixel is
    // compared.
    if (expected.size() != static_cast<size_t>(width) * height)
        return ::testing::AssertionFailure() << name << ": expected " << expected.size()
                                             << " pixels for " << width << " x " << height;
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t a = actual[static_cast<size_t>(y) * actualStride + x];
            if (channelDistance(a, expected[static_cast<size_t>(y) * width + x]) > tolerance) {
                // Only the first differing pixel's position is kept; later ones just raise the
                // count.
                if (differing++ == 0)
                    firstX = x, firstY = y;
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // Both images are written at the same size, the expected ones with a stride of width since
    // that vector is packed; a failed write leaves the failure message as it is.
    writeArgbPng(name + ".actual.png", actual, width, height, actualStride);
    writeArgbPng(name + ".expected.png", expected.data(), width, height, width);
    // firstX and firstY were set, since at least one pixel differed.
    uint32_t a = actual[static_cast<size_t>(firstY) * actualStride + firstX];
    uint32_t e = expected[static_cast<size_t>(firstY) * width + firstX];
    return ::testing::AssertionFailure()
           << name << ": " << differing << " of " << width * height << " pixels differ (tolerance "
           << tolerance << "); first at (" << firstX << ", " << firstY << "): " << hex(a)
           << " instead of " << hex(e) << "; wrote " << name << ".actual.png";
}

int rgbDistance(uint32_t a, uint32_t b) {
    // Masking off the top byte zeroes alpha in both, so alpha never counts: 0x00FFFFFF against
    // 0xFFFFFFFF gives 0.
    return channelDistance(a & 0xFFFFFFu, b & 0xFFFFFFu);
}

} // namespace tess_test
