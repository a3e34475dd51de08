#pragma once

#include "window/PictureBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace window {

// The largest width or height that a decoder accepts from outside data.
inline constexpr int kMaxImageSide = PictureBudget::kMaxSide;

// True when the picture fits the picture budget (PictureBudget::fits): both sides at least 1
// and within the side limit, and at most PictureBudget::kMaxPixels pixels.
bool imageSizeAcceptable(int width, int height);

// A buffer of width x height ARGB words filled with `fill`, or null when a side is negative,
// it holds more than PictureBudget::kMaxPixels pixels or the memory cannot be had (decoders
// check imageSizeAcceptable first). The caller owns it and frees it
// with freePixels. A zero side gives an empty but valid buffer.
uint32_t* newPixels(int width, int height, uint32_t fill);
// The same without filling: for decoders that write every pixel.
uint32_t* newPixelsUnfilled(int width, int height);
// Resizes a buffer of rows of `width` words to `rows` rows, keeping the rows it holds; null
// when it cannot (the old buffer then stays the caller's).
uint32_t* growPixels(uint32_t* pixels, int width, int rows);
void freePixels(uint32_t* pixels);

struct PixelsFree {
    void operator()(uint32_t* pixels) const { freePixels(pixels); }
};
using PixelsHolder = std::unique_ptr<uint32_t, PixelsFree>;

} // namespace window
