#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// The coverage of a filled shape, without anti-aliasing: one byte per pixel, 255 where the
// pixel's centre lies inside the shape and 0 elsewhere, `width` bytes per row, the first pixel
// at (left, top) of the target. Shapes are made only inside a window of the target (the part
// that drawing may change), so a mask is never larger than that window. Empty when the shape
// covers no pixel of the window.
//
// Threads: the factories may run on any thread; a mask is a plain value.
class ShapeMask {
public:
    // A pixel rectangle by its edges: left <= x < right, top <= y < bottom.
    struct Window {
        int left, top, right, bottom;
    };
    struct Point {
        int x, y;
    };

    // The polygon through the points, closed from the last back to the first; where it crosses
    // itself, the parts covered an odd number of times are inside.
    static ShapeMask polygon(std::vector<Point> const& points, Window const& window);
    // The oval inscribed in the rectangle (left, top, width, height).
    static ShapeMask oval(int left, int top, int width, int height, Window const& window);
    // The area that a penWidth x penWidth square covers when its top-left corner moves along
    // each segment between consecutive points (and from the last back to the first when
    // `closed`). A single point stamps the square once; penWidth below 1 covers nothing.
    static ShapeMask pen(std::vector<Point> const& points, bool closed, int penWidth,
                         Window const& window);

    bool empty() const { return m_coverage.empty(); }
    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    uint8_t at(int x, int y) const { return m_coverage[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint8_t const* row(int y) const { return &m_coverage[size_t(y) * size_t(m_width)]; }

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_coverage;

    friend struct ShapeCanvas;
};

} // namespace host
