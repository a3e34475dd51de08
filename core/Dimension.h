#pragma once

#include "core/Object.h"

namespace util {

// A width and a height, used as a value; its users read and write the fields directly.
class Dimension : public lang::Object {
public:
    Dimension() = default;
    Dimension(int w, int h) : width(w), height(h) {}
    Dimension(Dimension const& d) : Object(), width(d.width), height(d.height) {}
    Dimension& operator=(Dimension const& d) {
        width = d.width;
        height = d.height;
        return *this;
    }

    bool typeof(char const* name) const override {
        return isName(name, "Dimension") || Object::typeof(name);
    }
    char const* classname() const override { return "Dimension"; }

    int width = 0;
    int height = 0;
};

} // namespace util
