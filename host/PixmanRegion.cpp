/*
 * Wraps a pixman 32-bit region behind Impl, so pixman's header stays out of the class's own
 * header. Every rectangle argument first passes through clampedBox, and an empty result is handled
 * before pixman sees it. The constructor initialises the region and the destructor finalises it;
 * each change writes in place through m_impl.
 */
#include "host/PixmanRegion.h"

#include <pixman.h>

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

int clampCoordinate(int64_t v) {
    return int(std::clamp<int64_t>(v, PixmanRegion::kMin, PixmanRegion::kMax));
}

// The rectangle with its edges clamped; x2 <= x1 or y2 <= y1 when it is empty.
pixman_box32_t clampedBox(int x, int y, int w, int h) {
    // The far edges are summed in 64 bits. With x = 2147483000 and w = 1000 the sum cannot
    // overflow int; it is clamped to 32767 instead.
    return pixman_box32_t{clampCoordinate(x), clampCoordinate(y), clampCoordinate(int64_t(x) + w),
                          clampCoordinate(int64_t(y) + h)};
}

bool isEmptyBox(pixman_box32_t const& b) {
    return b.x2 <= b.x1 || b.y2 <= b.y1;
}

} // namespace

struct PixmanRegion::Impl {
    pixman_region32_t region;
};

PixmanRegion::PixmanRegion() : m_impl(std::make_unique<Impl>()) {
    pixman_region32_init(&m_impl->region);
}

PixmanRegion::~PixmanRegion() {
    pixman_region32_fini(&m_impl->region);
}

bool PixmanRegion::setRect(int x, int y, int w, int h) {
    pixman_box32_t b = clampedBox(x, y, w, h);
    // The new region is built before the old one is finalised. The struct is then copied over,
    // taking over the storage pixman gave to fresh.
    pixman_region32_t fresh;
    if (isEmptyBox(b))
        pixman_region32_init(&fresh);
    else
        pixman_region32_init_rect(&fresh, b.x1, b.y1, unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
    pixman_region32_fini(&m_impl->region);
    m_impl->region = fresh;
    return true;
}

bool PixmanRegion::unite(PixmanRegion const& other) {
    return pixman_region32_union(&m_impl->region, &m_impl->region, &other.m_impl->region);
}

bool PixmanRegion::intersectRect(int x, int y, int w, int h) {
    pixman_box32_t b = clampedBox(x, y, w, h);
    // Intersecting with an empty rectangle leaves nothing, so the region is cleared without asking
    // pixman.
    if (isEmptyBox(b)) {
        pixman_region32_clear(&m_impl->region);
        return true;
    }
    return pixman_region32_intersect_rect(&m_impl->region, &m_impl->region, b.x1, b.y1,
                                          unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
}

bool PixmanRegion::subtractRect(int x, int y, int w, int h) {
    pixman_box32_t b = clampedBox(x, y, w, h);
    if (isEmptyBox(b))
        return true;
    // pixman subtracts only a region from a region, so the rectangle becomes a temporary region,
    // finalised once the subtraction is done.
    pixman_region32_t hole;
    pixman_region32_init_rect(&hole, b.x1, b.y1, unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
    bool done = pixman_region32_subtract(&m_impl->region, &m_impl->region, &hole);
    pixman_region32_fini(&hole);
    return done;
}

void PixmanRegion::translate(int dx, int dy) {
    // Moves of more than the whole range leave nothing inside it; limiting them keeps pixman's
    // 32-bit coordinates from overflowing.
    int const span = kMax - kMin;
    pixman_region32_translate(&m_impl->region, std::clamp(dx, -span, span),
                              std::clamp(dy, -span, span));
    // Clips to the box that starts at kMin and spans 65535 in each direction. A region at x 0 to
    // 10 moved by 40000 lands at 40000 to 40010, and this step clears it.
    pixman_region32_intersect_rect(&m_impl->region, &m_impl->region, kMin, kMin, unsigned(span),
                                   unsigned(span));
}

bool PixmanRegion::isEmpty() const {
    return !pixman_region32_not_empty(&m_impl->region);
}

bool PixmanRegion::meetsRect(int x, int y, int w, int h) const {
    pixman_box32_t b = clampedBox(x, y, w, h);
    if (isEmptyBox(b))
        return false;
    // pixman answers IN, PART or OUT; both IN and PART mean at least one shared pixel.
    return pixman_region32_contains_rectangle(&m_impl->region, &b) != PIXMAN_REGION_OUT;
}

PixmanRegion::Box PixmanRegion::extents() const {
    pixman_box32_t const* b = pixman_region32_extents(&m_impl->region);
    return Box{b->x1, b->y1, b->x2, b->y2};
}

std::vector<PixmanRegion::Box> PixmanRegion::boxes() const {
    int n = 0;
    // n is filled in by pixman. The rectangles are copied into Box values, so the result does not
    // depend on the region after the call.
    pixman_box32_t const* b = pixman_region32_rectangles(&m_impl->region, &n);
    std::vector<Box> result;
    result.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        result.push_back(Box{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return result;
}

} // namespace host
