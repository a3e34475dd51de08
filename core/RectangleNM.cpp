/*
 * Implements the rectangle's value operations: reshaping, moving, point tests, bounding-box union,
 * overlap, hashing and field-wise comparison. Right and bottom edges are summed in 64 bits, so x +
 * width cannot overflow an int, while move wraps through unsigned arithmetic instead.
 */
#include "core/RectangleNM.h"

#include <algorithm>
#include <cstdint>

namespace util {

RectangleNM& RectangleNM::operator=(RectangleNM const& r) {
    reshape(r.x, r.y, r.width, r.height);
    return *this;
}

void RectangleNM::reshape(int x, int y, int w, int h) {
    this->x = x;
    this->y = y;
    width = w;
    height = h;
}

// Adding as unsigned wraps at 32 bits instead of overflowing a signed int: an x of 2147483647
// moved by 1 becomes -2147483648.
void RectangleNM::move(int dx, int dy) {
    x = int(uint32_t(x) + uint32_t(dx));
    y = int(uint32_t(y) + uint32_t(dy));
}

bool RectangleNM::inside(int px, int py) const {
    return x <= px && int64_t(px) < int64_t(x) + width && y <= py &&
           int64_t(py) < int64_t(y) + height;
}

void RectangleNM::add(RectangleNM const& r) {
    // Both far edges are taken before x and y change, since they need the old origin; e.g. (0, 0,
    // 10, 10) plus (5, 5, 10, 10) gives right 15 and x 0, so width 15.
    int64_t right = std::max(int64_t(x) + width, int64_t(r.x) + r.width);
    int64_t bottom = std::max(int64_t(y) + height, int64_t(r.y) + r.height);
    x = std::min(x, r.x);
    y = std::min(y, r.y);
    width = int(right - x);
    height = int(bottom - y);
}

void RectangleNM::add(RectangleNM const* r) {
    if (r)
        add(*r);
}

void RectangleNM::intersect(RectangleNM const& r) {
    int64_t right = int64_t(x) + width, rRight = int64_t(r.x) + r.width;
    int64_t bottom = int64_t(y) + height, rBottom = int64_t(r.y) + r.height;
    // Strict comparisons make touching rectangles miss: x 0 with width 10 against r.x 10 fails r.x
    // < right.
    if (!(x < rRight && r.x < right && y < rBottom && r.y < bottom)) {
        reshape(0, 0, 0, 0);
        return;
    }
    int left = std::max(x, r.x), top = std::max(y, r.y);
    reshape(left, top, int(std::min(right, rRight) - left), int(std::min(bottom, rBottom) - top));
}

RectangleNM RectangleNM::intersection(RectangleNM const& r) const {
    RectangleNM result(*this);
    result.intersect(r);
    return result;
}

int RectangleNM::hashValue() const {
    return int((uint32_t(x) << 24) + (uint32_t(y) << 16) + (uint32_t(width) << 8) +
               uint32_t(height));
}

bool RectangleNM::equals(lang::Object const& o) const {
    if (&o == this)
        return true;
    if (!o.typeof(type()))
        return false;
    auto const& r = static_cast<RectangleNM const&>(o);
    return x == r.x && y == r.y && width == r.width && height == r.height;
}

} // namespace util
