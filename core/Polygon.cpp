/*
 * Copies the given points into the vector, or appends one at a time; null or empty input leaves
 * none.
 */
#include "core/Polygon.h"

namespace util {

Polygon::Polygon(tagPOINT const* points, int count) {
    if (points && count > 0)
        m_points.assign(points, points + count);
}

void Polygon::addPoint(int x, int y) {
    m_points.push_back(tagPOINT{x, y});
}

} // namespace util
