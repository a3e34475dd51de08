#pragma once

#include "tools/resgen/Colour.h"

#include <algorithm>
#include <cstdint>

namespace puzzlegen {

// A colour for picture arithmetic: channels 0 to 1 in sRGB, unclamped while it is worked on.
struct Rgb {
    double r = 0, g = 0, b = 0;

    static constexpr Rgb hex(std::uint32_t rgb) {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    }
    static constexpr Rgb grey(double v) { return {v, v, v}; }

    constexpr Rgb operator+(Rgb const& o) const { return {r + o.r, g + o.g, b + o.b}; }
    constexpr Rgb operator-(Rgb const& o) const { return {r - o.r, g - o.g, b - o.b}; }
    constexpr Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
    constexpr Rgb operator*(Rgb const& o) const { return {r * o.r, g * o.g, b * o.b}; }
    Rgb& operator+=(Rgb const& o) { return *this = *this + o; }

    // t = 0 gives this colour, t = 1 gives other.
    constexpr Rgb mix(Rgb const& other, double t) const { return *this + (other - *this) * t; }
    constexpr double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
    Rgb clamped() const {
        return {std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0)};
    }
    // Moves the colour toward its grey (t < 0) or away from it (t > 0).
    Rgb saturated(double t) const { return grey(luma()).mix(*this, 1 + t); }

    resgen::Rgba rgba(double alpha = 1.0) const { return {r, g, b, alpha}; }
};

// A colour ramp through evenly spaced stops; t outside 0 to 1 takes the end colours.
template <std::size_t N>
Rgb ramp(Rgb const (&stops)[N], double t) {
    t = std::clamp(t, 0.0, 1.0) * double(N - 1);
    std::size_t i = std::min(std::size_t(t), N - 2);
    return stops[i].mix(stops[i + 1], t - double(i));
}

} // namespace puzzlegen
