// Fuzzes the GIF decoder over data in memory: a size-only read first, then a full decode of
// pictures small enough to keep each run quick.
#include "sprite/DataLoader.h"
#include "window/GifReader.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr long kMaxFuzzPixels = 4L << 20;

int readGif(uint8_t const* data, size_t size, int& width, int& height) {
    uint32_t* pixels = nullptr;
    unsigned char hasAlpha = 0;
    int result = window::ReadGIF(reinterpret_cast<char const*>(data), static_cast<int>(size), width,
                                 height, pixels, hasAlpha);
    if (pixels) {
        // Touch the last pixel, so that a buffer shorter than its size shows under ASan.
        volatile uint32_t last = pixels[static_cast<size_t>(width) * height - 1];
        (void)last;
        delete[] pixels;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size == 0 || size > (1u << 24))
        return 0;
    int width = 0, height = 0;
    sprite::DataLoader::setAlwaysLoad(0);
    sprite::DataLoader::g_hiddenContainers = 1;
    int sized = readGif(data, size, width, height);
    sprite::DataLoader::g_hiddenContainers = 0;
    sprite::DataLoader::setAlwaysLoad(1);
    if (sized == 2 && static_cast<long>(width) * height <= kMaxFuzzPixels)
        readGif(data, size, width, height);
    return 0;
}
