// Glazed courtyard tiles: eight-pointed stars and crosses in blue, white and terracotta, each
// tile a little different in its glaze, set in grout.
#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/Raster.h"
#include "tools/puzzlegen/pattern/Pattern.h"

#include <algorithm>
#include <cmath>

namespace puzzlegen::pattern {

namespace {

constexpr double kTile = 128;

// Signed distance (in tile units, negative inside) to an eight-pointed star of radius a: the
// union of a square and the same square turned by 45 degrees.
double starDistance(double u, double v, double a) {
    double square = std::max(std::fabs(u), std::fabs(v)) - a;
    double diamond = (std::fabs(u) + std::fabs(v)) / std::sqrt(2.0) - a;
    return std::min(square, diamond);
}

} // namespace

resgen::Picture courtyardTiles(int width, int height, std::uint64_t seed) {
    Noise glaze(seed), craze(seed + 5);
    Rgb const blue = Rgb::hex(0x1F4E8C), deep = Rgb::hex(0x14305C), white = Rgb::hex(0xF2EEE2),
              terracotta = Rgb::hex(0xB5562F), ochre = Rgb::hex(0xE0A83C),
              green = Rgb::hex(0x2E7D6A), grout = Rgb::hex(0xC9BFAE);
    resgen::Picture picture(width, height);
    raster::shade(
        picture,
        [&](double x, double y) {
            int ti = int(std::floor(x / kTile)), tj = int(std::floor(y / kTile));
            double u = (x - (ti + 0.5) * kTile) / (kTile / 2);
            double v = (y - (tj + 0.5) * kTile) / (kTile / 2);
            double px = 2.0 / kTile; // one pixel in tile units
            double border = 1 - std::max(std::fabs(u), std::fabs(v));
            if (border < 1.5 * px)
                return grout * (0.9 + 0.08 * glaze.noise(x / 2, y / 2));
            bool alternate = (ti + tj) % 2 != 0;
            Rgb star = alternate ? green : blue;
            double ds = starDistance(u, v, 0.62);
            double dInner = starDistance(u, v, 0.38);
            double rr = std::sqrt(u * u + v * v);
            Rgb c;
            if (ds < 0) {
                c = dInner < 0 ? (rr < 0.16 ? ochre : white) : star;
                // A fine white line inside the star's outline.
                if (std::fabs(ds + 0.07) < 0.018)
                    c = white;
                if (rr < 0.16 && rr > 0.12)
                    c = deep;
            } else {
                // Between stars: quarter-crosses meeting at the tile corners.
                double cu = 1 - std::fabs(u), cv = 1 - std::fabs(v);
                bool cross = (cu < 0.22 || cv < 0.22) && cu < 0.5 && cv < 0.5;
                c = cross ? terracotta : white;
                if (std::fabs(u) > 0.8 && std::fabs(v) > 0.8)
                    c = ochre;
                if (!cross && std::fabs(std::fabs(u) - std::fabs(v)) < 0.03)
                    c = star; // thin rays from the star's points to the corners
            }
            // Dark outlines where the colours meet.
            if (std::fabs(ds) < 0.018)
                c = deep;
            // Glaze: each tile its own shade, pooled thicker at the middle, with a sheen
            // toward the top left and fine crazing.
            double tileShade = 0.92 + 0.12 * glaze.noise(ti * 1.7 + 0.3, tj * 1.3 + 0.7);
            double pool = 0.96 + 0.06 * glaze.fbm(x / 40, y / 40, 3);
            double sheen = 0.12 * std::exp(-std::pow((u + v + 1.1) * 1.6, 2));
            double crack = std::pow(craze.ridged(x / 22, y / 22, 2), 14) * 0.18;
            double edgeFall = std::clamp(border / (5 * px), 0.0, 1.0);
            c = c * tileShade * pool * (1 - crack) * (0.82 + 0.18 * edgeFall);
            return c + Rgb{1, 1, 1} * sheen;
        },
        0.12);
    return picture;
}

} // namespace puzzlegen::pattern
