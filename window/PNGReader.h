#pragma once

#include <cstdint>

namespace window {

// PNG decoding over libpng into ARGB words (row stride width x 4 bytes).

// True when the first four bytes are those of the PNG signature (0x89 "PNG").
bool CheckPNG(unsigned char const* data);

// Decodes PNG data: length bytes at pathOrData when length is not 0, else the file at the
// path pathOrData. Answers 1 with width, height, hasAlpha and a new[] pixel buffer (the
// caller owns it), or, when sprite::DataLoader::okToLoadImage() is false, 1 with the size
// only and pixels left untouched; 0 on any failure (pixels untouched). A picture beyond the
// picture budget (PictureBudget) is refused before anything of its size is allocated; rows go
// straight into the pixel buffer, which grows as they arrive (whole at once for interlaced
// pictures). The data ends before a chunk that declares more bytes than remain, and ancillary
// chunks other than tRNS are skipped unread, so no chunk costs more than the data holds. A
// path must name a regular file, read whole first. Never throws; the library's messages go to
// the standard error stream.
int ReadPNG(char const* pathOrData, int length, uint32_t*& pixels, int& width, int& height,
            unsigned char& hasAlpha);

} // namespace window
