/*
 * Holds a window's drawn pixels and their changed region, clamping sizes and clearing the region
 * whenever it is taken.
 */
#include "window/ShadowBuffer.h"

#include <algorithm>
#include <utility>

namespace window {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// A negative side clamps to 0, giving an empty buffer.
int side(int v) {
    return std::clamp(v, 0, ShadowBuffer::kMaxSide);
}

} // namespace

ShadowBuffer::ShadowBuffer(int width, int height)
    : m_width(side(width)), m_height(side(height)),
      m_pixels(size_t(m_width) * size_t(m_height), kOpaqueBlack) {
    invalidate(0, 0, m_width, m_height);
}

void ShadowBuffer::resize(int width, int height) {
    width = side(width);
    height = side(height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), kOpaqueBlack);
    int const keepW = std::min(width, m_width), keepH = std::min(height, m_height);
    // Copies row by row since the row length follows the width: 4x2 to 2x3 copies two words from
    // each of two rows.
    for (int y = 0; keepW > 0 && y < keepH; ++y)
        std::copy_n(m_pixels.data() + size_t(y) * size_t(m_width), keepW,
                    pixels.data() + size_t(y) * size_t(width));
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    // Old rectangles may lie beyond the new size, so the region is emptied first.
    m_dirty.reset();
    invalidate(0, 0, m_width, m_height);
}

void ShadowBuffer::invalidate(int x, int y, int w, int h) {
    util::RectangleNM r(x, y, w, h);
    r.intersect(util::RectangleNM(0, 0, m_width, m_height));
    if (!r.isEmpty())
        m_dirty.addRect(&r);
}

void ShadowBuffer::takeDirty(util::Region& into) {
    into.addRegion(m_dirty);
    m_dirty.reset();
}

} // namespace window
