// A Roman floor mosaic: small stone tesserae set in mortar, forming a border of waves, a field
// of lattice and rosettes and a flower medallion in the middle.
#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/Raster.h"
#include "tools/puzzlegen/pattern/Pattern.h"

#include <algorithm>
#include <cmath>

namespace puzzlegen::pattern {

namespace {

constexpr double kTessera = 11;

std::uint64_t mixBits(std::int64_t i, std::int64_t j, std::uint64_t seed) {
    std::uint64_t h =
        std::uint64_t(i) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(j) * 0xC2B2AE3D27D4EB4Full ^ seed;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

double unitOf(std::uint64_t h) {
    return double(h >> 11) / double(1ull << 53);
}

struct Stones {
    Rgb cream = Rgb::hex(0xE8DCC0), ochre = Rgb::hex(0xC9953E), terracotta = Rgb::hex(0xA8452C),
        black = Rgb::hex(0x2B2522), slate = Rgb::hex(0x51657A), green = Rgb::hex(0x5E7A4A),
        white = Rgb::hex(0xF5F0E6);
};

// The design that the tesserae follow, at a point of the floor.
Rgb design(double x, double y, double width, double height) {
    Stones s;
    double edge = std::min({x, y, width - x, height - y});
    if (edge < 22)
        return s.black;
    if (edge < 30)
        return s.ochre;
    if (edge < 82) {
        // The running-wave border, following whichever edge is nearest.
        bool across = std::min(y, height - y) < std::min(x, width - x);
        double along = across ? x : y;
        double depth = (edge - 30) / 52;
        if (std::min(x, width - x) < 82 && std::min(y, height - y) < 82)
            return depth > 0.3 && depth < 0.7 ? s.terracotta : s.cream;
        double wave = 0.5 + 0.38 * std::sin(along / 52 * M_PI);
        return depth < wave ? s.terracotta : s.cream;
    }
    if (edge < 90)
        return s.black;
    double dx = x - width / 2, dy = y - height / 2;
    double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
    double medallion = std::min(width, height) * 0.36;
    if (r < medallion) {
        if (r > medallion - 10)
            return s.black;
        if (r > medallion - 34)
            return std::cos(a * 24) > 0 ? s.slate : s.white; // a ring of teeth
        if (r < 24)
            return s.ochre;
        double petal = 60 + (medallion - 110) * std::pow(std::fabs(std::cos(a * 4)), 0.7);
        if (r < petal)
            return r < petal - 14 ? (r < 60 ? s.black : s.terracotta) : s.black;
        double leaf = 80 + (medallion - 120) * std::pow(std::fabs(std::sin(a * 4)), 1.5);
        if (r < leaf)
            return s.green;
        return s.cream;
    }
    // The field: a diagonal lattice with a small rosette in each diamond.
    double u = (x + y) / 96, v = (x - y) / 96;
    double fu = u - std::floor(u), fv = v - std::floor(v);
    if (fu < 0.08 || fv < 0.08)
        return s.slate;
    double cu = (fu - 0.54) * 96, cv = (fv - 0.54) * 96;
    double rr = std::sqrt(cu * cu + cv * cv);
    if (rr < 10)
        return s.terracotta;
    if (rr < 17 && std::cos(std::atan2(cv, cu) * 4) > 0.2)
        return s.ochre;
    return s.cream;
}

} // namespace

resgen::Picture romanMosaic(int width, int height, std::uint64_t seed) {
    Noise wear(seed);
    resgen::Picture picture(width, height);
    Rgb const mortar = Rgb::hex(0x9C9080);
    raster::shade(
        picture,
        [&](double x, double y) {
            // Rows of tesserae, each row shifted by its own amount.
            std::int64_t row = std::int64_t(std::floor(y / kTessera));
            double shift = unitOf(mixBits(row, -1, seed)) * kTessera;
            std::int64_t col = std::int64_t(std::floor((x + shift) / kTessera));
            double fx = x + shift - col * kTessera, fy = y - row * kTessera;
            std::uint64_t h = mixBits(col, row, seed);
            // Each stone is a little smaller than its cell and set slightly off, so the mortar
            // joints vary.
            double gapL = 0.8 + unitOf(h) * 1.2, gapT = 0.8 + unitOf(h >> 7) * 1.2;
            double gapR = 0.6 + unitOf(h >> 14) * 1.0, gapB = 0.6 + unitOf(h >> 21) * 1.0;
            double inside =
                std::min({fx - gapL, fy - gapT, kTessera - gapR - fx, kTessera - gapB - fy});
            double grain = wear.noise(x / 3, y / 3);
            if (inside < 0)
                return mortar * (0.9 + 0.1 * grain);
            double cx = (col + 0.5) * kTessera - shift, cy = (row + 0.5) * kTessera;
            Rgb c = design(cx, cy, width, height);
            c = c * (0.86 + 0.22 * unitOf(h >> 28)) * (0.95 + 0.06 * grain);
            // Rounded edges lit from the top left.
            double bevel = std::clamp(inside / 2.2, 0.0, 1.0);
            double lightSide =
                (fx < kTessera / 2 ? 0.06 : -0.05) + (fy < kTessera / 2 ? 0.07 : -0.07);
            c = c * (0.78 + 0.22 * bevel) * (1 + lightSide * (1 - bevel));
            // A worn, faintly polished floor.
            c = c * (0.93 + 0.1 * wear.fbm(x / 180, y / 180, 3));
            return c;
        },
        0.1);
    return picture;
}

} // namespace puzzlegen::pattern
