#pragma once

#include <cstddef>
#include <cstdint>

namespace window {

// The largest width or height that a decoder accepts from outside data; larger sizes are
// refused before anything is allocated.
inline constexpr int kMaxImageSide = 16384;

// True when width and height are both 1 to kMaxImageSide.
bool imageSizeAcceptable(int width, int height);

// A new[] buffer of width x height ARGB words filled with `fill`, or null when the size is
// negative or the memory cannot be had. The caller owns it (delete[]). Sizes are computed in
// size_t; a zero side gives an empty but valid buffer.
uint32_t* newPixels(int width, int height, uint32_t fill);

} // namespace window
