#pragma once

#include "core/Object.h"

namespace util {

// A position, used as a value; its users read and write the fields directly.
class Point : public lang::Object {
public:
    Point() = default;
    Point(int x, int y) : x(x), y(y) {}
    Point(Point const& p) : Object(), x(p.x), y(p.y) {}
    Point& operator=(Point const& p) {
        x = p.x;
        y = p.y;
        return *this;
    }

    bool typeof(char const* name) const override {
        return isName(name, "Point") || Object::typeof(name);
    }
    char const* classname() const override { return "Point"; }

    int x = 0;
    int y = 0;
};

} // namespace util
