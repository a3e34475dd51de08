#pragma once

#include "tools/puzzlegen/Rgb.h"

#include <cmath>

namespace puzzlegen::fractal {

// A smooth cyclic colour ramp: colour(t) = a + b cos(2 pi (c t + d)), channel by channel.
struct CosinePalette {
    Rgb a, b, c, d;

    Rgb at(double t) const {
        auto channel = [t](double ai, double bi, double ci, double di) {
            return ai + bi * std::cos(2 * M_PI * (ci * t + di));
        };
        return {channel(a.r, b.r, c.r, d.r), channel(a.g, b.g, c.g, d.g),
                channel(a.b, b.b, c.b, d.b)};
    }
};

} // namespace puzzlegen::fractal
