#include "window/PixelBuffer.h"

#include <algorithm>

namespace window {
namespace {

// Buffers the program makes itself (blank images, a scaler's wide sources) may exceed the side
// limit of decoded pictures, never the pixel budget.
bool withinBudget(int width, int height) {
    return width >= 0 && height >= 0 &&
           int64_t(width) * int64_t(height) <= PictureBudget::kMaxPixels;
}

} // namespace

bool imageSizeAcceptable(int width, int height) {
    return PictureBudget::fits(width, height);
}

uint32_t* newPixelsUnfilled(int width, int height) {
    if (!withinBudget(width, height))
        return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    return static_cast<uint32_t*>(PictureBudget::allocate(count * sizeof(uint32_t)));
}

uint32_t* newPixels(int width, int height, uint32_t fill) {
    uint32_t* pixels = newPixelsUnfilled(width, height);
    if (pixels)
        std::fill_n(pixels, static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    return pixels;
}

uint32_t* growPixels(uint32_t* pixels, int width, int rows) {
    if (!withinBudget(width, rows))
        return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(rows);
    return static_cast<uint32_t*>(PictureBudget::reallocate(pixels, count * sizeof(uint32_t)));
}

void freePixels(uint32_t* pixels) {
    PictureBudget::release(pixels);
}

} // namespace window
