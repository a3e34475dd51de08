#pragma once

#include <cstdint>

namespace resgen {

// A colour with straight (not premultiplied) alpha, each channel 0 to 1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;

    // The colour 0xRRGGBB with the given opacity.
    static constexpr Rgba hex(std::uint32_t rgb, double alpha = 1.0) {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                alpha};
    }
    constexpr Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // t = 0 gives this colour, t = 1 gives other; alpha is mixed too.
    constexpr Rgba mix(Rgba const& other, double t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t,
                a + (other.a - a) * t};
    }
    constexpr Rgba lighter(double t) const { return mix({1, 1, 1, a}, t); }
    constexpr Rgba darker(double t) const { return mix({0, 0, 0, a}, t); }
};

// A rectangle in pixels; fractional values place Cairo's lines on pixel centres.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;

    constexpr Rect inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    constexpr Rect inset(double dx, double dy) const {
        return {x + dx, y + dy, w - 2 * dx, h - 2 * dy};
    }
    constexpr Rect moved(double dx, double dy) const { return {x + dx, y + dy, w, h}; }
    constexpr double right() const { return x + w; }
    constexpr double bottom() const { return y + h; }
    constexpr double centreX() const { return x + w / 2; }
    constexpr double centreY() const { return y + h / 2; }
};

} // namespace resgen
