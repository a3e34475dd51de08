#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/tagPOINT.h"

#include <vector>

namespace util {

// The corners of a polygon or the points of a polyline, in order: a count and an array of
// points. Drawing contexts join the points with lines (open or closed) or fill the shape.
// Not locked: one thread fills it and draws with it at a time.
class Polygon : public lang::Object {
public:
    TESS_CLASS(Polygon, Object);

    Polygon() = default;
    // A copy of `count` points (none when count is 0 or less or points is null).
    Polygon(tagPOINT const* points, int count);
    Polygon(Polygon const&) = delete;
    Polygon& operator=(Polygon const&) = delete;

    void addPoint(int x, int y);
    void reset() { m_points.clear(); }

    int getCount() const { return int(m_points.size()); }
    // The points; null while there are none.
    tagPOINT const* getPoints() const { return m_points.empty() ? nullptr : m_points.data(); }

private:
    std::vector<tagPOINT> m_points;
};

} // namespace util
