#pragma once

// The shared body of the image readers' fuzz targets: a size-only read first (as the loader
// does for hidden containers), then a full decode of every picture the budget admits, so that
// files declaring huge pictures are decoded as the game would.

#include "sprite/DataLoader.h"
#include "window/PictureBudget.h"
#include "window/PixelBuffer.h"

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// read(data, size, pixels, width, height) calls one reader and answers its result.
template <class Read>
int readImage(Read read, uint8_t const* data, size_t size, int& width, int& height) {
    uint32_t* pixels = nullptr;
    int result =
        read(reinterpret_cast<char const*>(data), static_cast<int>(size), pixels, width, height);
    if (pixels) {
        // Touch the last pixel, so that a buffer shorter than its size shows under ASan.
        volatile uint32_t last = pixels[static_cast<size_t>(width) * height - 1];
        (void)last;
        window::freePixels(pixels);
    }
    return result;
}

template <class Read>
int fuzzImageReader(Read read, uint8_t const* data, size_t size) {
    if (size == 0 || size > (1u << 24))
        return 0;
    int width = 0, height = 0;
    sprite::DataLoader::setAlwaysLoad(0);
    sprite::DataLoader::g_hiddenContainers = 1;
    int sized = readImage(read, data, size, width, height);
    sprite::DataLoader::g_hiddenContainers = 0;
    sprite::DataLoader::setAlwaysLoad(1);
    if (sized != 0)
        readImage(read, data, size, width, height);
    // Nothing a decode holds at once may pass the budget's pixels plus the decoders' working
    // memory of the same order.
    if (window::PictureBudget::peakBytes() > 2 * 4 * size_t(window::PictureBudget::kMaxPixels))
        __builtin_trap();
    window::PictureBudget::resetPeak();
    return 0;
}

} // namespace fuzzing
