#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace util {

// A position, used as a value; its users read and write the fields directly.
class Point : public lang::Object {
public:
    TESS_CLASS(Point, Object);

    Point() = default;
    Point(int x, int y) : x(x), y(y) {}
    Point(Point const& p) : Object(), x(p.x), y(p.y) {}
    Point& operator=(Point const& p) {
        x = p.x;
        y = p.y;
        return *this;
    }

    int x = 0;
    int y = 0;
};

} // namespace util
