#include "window/PixelBuffer.h"

#include <algorithm>
#include <new>

namespace window {

bool imageSizeAcceptable(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

uint32_t* newPixels(int width, int height, uint32_t fill) {
    if (width < 0 || height < 0)
        return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint32_t* pixels = new (std::nothrow) uint32_t[count];
    if (pixels)
        std::fill_n(pixels, count, fill);
    return pixels;
}

} // namespace window
