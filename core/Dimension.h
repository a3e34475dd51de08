#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace util {

// A width and a height, used as a value; its users read and write the fields directly.
class Dimension : public lang::Object {
public:
    TESS_CLASS(Dimension, Object);

    Dimension() = default;
    Dimension(int w, int h) : width(w), height(h) {}
    Dimension(Dimension const& d) : Object(), width(d.width), height(d.height) {}
    Dimension& operator=(Dimension const& d) {
        width = d.width;
        height = d.height;
        return *this;
    }

    int width = 0;
    int height = 0;
};

} // namespace util
