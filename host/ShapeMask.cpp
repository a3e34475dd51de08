#include "host/ShapeMask.h"

#include "host/CoverageCanvas.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Cairo keeps coordinates in 24.8 fixed point; shapes reaching far beyond the window are cut
// back to this distance, which changes nothing inside the window for the program's shapes.
constexpr double kFar = 1 << 21;

// How far a pen square's edges are pulled in, so that a pixel centre lying exactly on the edge
// of the swept area stays outside: a one-pixel pen then draws a 45-degree line one pixel wide.
constexpr double kPenInset = 1.0 / 64;

struct Vec {
    double x, y;
};

double cross(Vec const& o, Vec const& a, Vec const& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points, counter-clockwise (Andrew's monotone chain).
std::vector<Vec> convexHull(std::vector<Vec> points) {
    std::sort(points.begin(), points.end(),
              [](Vec const& a, Vec const& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

} // namespace

namespace {

// The part of the window that a shape's bounds reach; empty when they miss it.
ShapeMask::Window within(ShapeMask::Window const& bounds, ShapeMask::Window const& window) {
    return ShapeMask::Window{std::max(bounds.left, window.left), std::max(bounds.top, window.top),
                             std::min(bounds.right, window.right),
                             std::min(bounds.bottom, window.bottom)};
}

} // namespace

// A coverage canvas over the part of the window that a shape's bounds reach, with
// anti-aliasing off; paths are given in target pixels and moved to the canvas here.
struct ShapeCanvas {
    ShapeMask::Window area;
    CoverageCanvas canvas;
    cairo_t* cr;

    ShapeCanvas(ShapeMask::Window const& bounds, ShapeMask::Window const& window)
        : area(within(bounds, window)),
          canvas(std::max(area.right - area.left, 0), std::max(area.bottom - area.top, 0)),
          cr(canvas.context()) {
        if (cr)
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }

    bool ready() const { return canvas.ready(); }

    double sx(double x) const { return std::clamp(x - area.left, -kFar, kFar); }
    double sy(double y) const { return std::clamp(y - area.top, -kFar, kFar); }

    void addClosedPath(std::vector<Vec> const& corners) {
        if (corners.empty())
            return;
        cairo_move_to(cr, sx(corners[0].x), sy(corners[0].y));
        for (size_t i = 1; i < corners.size(); ++i)
            cairo_line_to(cr, sx(corners[i].x), sy(corners[i].y));
        cairo_close_path(cr);
    }

    ShapeMask fill(cairo_fill_rule_t rule) {
        cairo_set_fill_rule(cr, rule);
        cairo_fill(cr);
        ShapeMask mask;
        mask.m_coverage = canvas.coverage();
        if (std::none_of(mask.m_coverage.begin(), mask.m_coverage.end(),
                         [](uint8_t c) { return c != 0; }))
            return ShapeMask();
        mask.m_left = area.left;
        mask.m_top = area.top;
        mask.m_width = canvas.width();
        mask.m_height = canvas.height();
        return mask;
    }
};

namespace {

ShapeMask::Window boundsOf(std::vector<ShapeMask::Point> const& points, int grow) {
    ShapeMask::Window b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (ShapeMask::Point const& p : points) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    auto widen = [](int v, int64_t by) {
        return int(std::clamp<int64_t>(v + by, INT32_MIN, INT32_MAX));
    };
    b.right = widen(b.right, grow);
    b.bottom = widen(b.bottom, grow);
    return b;
}

// The square pen at p, its edges pulled in by kPenInset.
void addSquare(std::vector<Vec>& corners, ShapeMask::Point const& p, int penWidth) {
    double x0 = p.x + kPenInset, y0 = p.y + kPenInset;
    double x1 = double(p.x) + penWidth - kPenInset, y1 = double(p.y) + penWidth - kPenInset;
    corners.push_back(Vec{x0, y0});
    corners.push_back(Vec{x1, y0});
    corners.push_back(Vec{x1, y1});
    corners.push_back(Vec{x0, y1});
}

} // namespace

ShapeMask ShapeMask::polygon(std::vector<Point> const& points, Window const& window) {
    if (points.size() < 3)
        return ShapeMask();
    ShapeCanvas canvas(boundsOf(points, 0), window);
    if (!canvas.ready())
        return ShapeMask();
    std::vector<Vec> corners;
    for (Point const& p : points)
        corners.push_back(Vec{double(p.x), double(p.y)});
    canvas.addClosedPath(corners);
    return canvas.fill(CAIRO_FILL_RULE_EVEN_ODD);
}

ShapeMask ShapeMask::oval(int left, int top, int width, int height, Window const& window) {
    if (width <= 0 || height <= 0)
        return ShapeMask();
    Window bounds{left, top, int(std::min<int64_t>(int64_t(left) + width, INT32_MAX)),
                  int(std::min<int64_t>(int64_t(top) + height, INT32_MAX))};
    ShapeCanvas canvas(bounds, window);
    if (!canvas.ready())
        return ShapeMask();
    cairo_save(canvas.cr);
    cairo_translate(canvas.cr, canvas.sx(left + width / 2.0), canvas.sy(top + height / 2.0));
    cairo_scale(canvas.cr, width / 2.0, height / 2.0);
    cairo_arc(canvas.cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(canvas.cr);
    return canvas.fill(CAIRO_FILL_RULE_WINDING);
}

ShapeMask ShapeMask::pen(std::vector<Point> const& points, bool closed, int penWidth,
                         Window const& window) {
    if (points.empty() || penWidth < 1)
        return ShapeMask();
    ShapeCanvas canvas(boundsOf(points, penWidth), window);
    if (!canvas.ready())
        return ShapeMask();
    // Each segment's swept area is the convex hull of the pen at both ends. Every hull runs
    // counter-clockwise, so the non-zero rule fills their union.
    size_t segments = points.size() == 1 ? 1 : points.size() - (closed ? 0 : 1);
    for (size_t i = 0; i < segments; ++i) {
        std::vector<Vec> corners;
        addSquare(corners, points[i], penWidth);
        addSquare(corners, points[(i + 1) % points.size()], penWidth);
        canvas.addClosedPath(convexHull(std::move(corners)));
    }
    return canvas.fill(CAIRO_FILL_RULE_WINDING);
}

} // namespace host
