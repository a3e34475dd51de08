#pragma once

#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace util {
class Region;
// For readable failures of rectangle comparisons.
inline bool operator==(RectangleNM const& a, RectangleNM const& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline std::ostream& operator<<(std::ostream& out, RectangleNM const& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace util

namespace sprite {
class SpriteBase;
}

namespace sprite_test {

// A w x h image whose pixel (x, y) is pixel(x, y).
lang::Ref<window::Image> makeImage(int w, int h, std::function<uint32_t(int, int)> const& pixel);
// A w x h image of one colour.
lang::Ref<window::Image> solidImage(int w, int h, uint32_t argb);

// The image's pixels, row by row without padding.
std::vector<uint32_t> pixelsOf(window::Image& image);
::testing::AssertionResult imageMatches(std::string const& name, window::Image& image,
                                        std::vector<uint32_t> const& expected);

// The bounding box of a region; (0, 0, 0, 0) when it is empty.
util::RectangleNM extentsOf(util::Region const& region);

// What one nextFrame call handed over.
struct Handover {
    bool changed = false;
    util::RectangleNM rect;   // united into the holder's rectangle
    util::RectangleNM region; // bounding box of what was added to the holder's region
};
Handover tick(sprite::SpriteBase& s, int tickNumber = 0);

} // namespace sprite_test
