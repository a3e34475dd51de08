#pragma once

// The benchmarks' made-up puzzle picture: opaque, with colour that changes from pixel to pixel
// (red across, green down, blue in a checked pattern), so that no cut piece is one flat colour.

#include "core/Ref.h"
#include "window/Image.h"

#include <cstdint>

namespace bench_pictures {

// A w x h picture of that pattern (640 x 480: the size a puzzle's picture is fitted to).
inline lang::Ref<window::Image> picture(int w = 640, int h = 480) {
    auto image = lang::adoptRef(new window::Image(w, h, 1, 1));
    uint32_t* p = image->getImageBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 |
                           uint32_t((x ^ y) & 255);
    return image;
}

} // namespace bench_pictures
