#pragma once

#include <cstdint>

namespace window {

// JPEG decoding over libjpeg into opaque ARGB words (row stride width x 4 bytes).
//
// Decodes length bytes at pathOrData when length is not 0, else the file at the path
// pathOrData. Greyscale pictures give grey pixels, colour pictures RGB; pictures that decode
// to any other number of components (CMYK) are refused. Answers 1 with width, height and a
// new[] pixel buffer (the caller owns it), or, when sprite::DataLoader::okToLoadImage() is
// false, 1 with the size only; 0 on any failure (pixels untouched). A picture beyond the
// picture budget (PictureBudget) is refused before anything of its size is allocated, and
// rows are decoded into a buffer that grows as they arrive. A truncated picture of up to 4 M
// pixels is not a failure: the library finishes it as if its end had been reached; a larger
// one fails as soon as its data ends. The library's own memory stays within 1024 times the
// data (at least 1 MB) and the budget, so a progressive picture whose data is too short to
// code each of its blocks is refused. A path must name a regular file, read whole first.
// Never throws; the library's messages go to the standard error stream, named after the
// thread's PictureSource when there is one, which also hears when the data ended early.
int ReadJPEG(char const* pathOrData, int length, uint32_t*& pixels, int& width, int& height);

} // namespace window
