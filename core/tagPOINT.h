#pragma once

#include <cstdint>

// A point of two signed 32-bit values, x then y: the control points of curves and the corners
// of polygons. A plain structure, laid out as arrays of it are stored.
struct tagPOINT {
    int32_t x;
    int32_t y;
};
