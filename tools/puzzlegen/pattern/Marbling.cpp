// Marbled paper: bands of colour combed and swirled, as on the endpapers of old books.
#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/Raster.h"
#include "tools/puzzlegen/pattern/Pattern.h"

#include <cmath>

namespace puzzlegen::pattern {

resgen::Picture marbledPaper(int width, int height, std::uint64_t seed) {
    Noise warp(seed), warp2(seed + 7), veins(seed + 13);
    static Rgb const kBands[] = {Rgb::hex(0x1D3557), Rgb::hex(0x457B9D), Rgb::hex(0xF1FAEE),
                                 Rgb::hex(0xE9C46A), Rgb::hex(0xC0562E), Rgb::hex(0x6B2D5C),
                                 Rgb::hex(0x1D3557)};
    resgen::Picture picture(width, height);
    raster::shade(
        picture,
        [&](double x, double y) {
            double u = x / 420, v = y / 420;
            // Warping the plane twice over turns straight bands into swirls.
            double qx = warp.fbm(u, v, 5), qy = warp.fbm(u + 5.2, v + 1.3, 5);
            double rx = warp2.fbm(u + 3 * qx + 1.7, v + 3 * qy + 9.2, 5);
            double ry = warp2.fbm(u + 3 * qx + 8.3, v + 3 * qy + 2.8, 5);
            // Combing: fine wavy teeth across the paper.
            double comb = 0.05 * std::sin(x / 14 + 6 * rx);
            double t = 0.5 + 0.5 * std::sin((v * 2.2 + 2.6 * rx + 1.4 * ry) * M_PI + comb * 8);
            t = std::fmod(t * 1.0 + 0.35 * qx + 1.0, 1.0);
            Rgb c = ramp(kBands, t);
            // Thin dark veins where the colours were drawn through one another.
            double vein = veins.ridged(u * 3 + rx * 2, v * 3 + ry * 2, 3);
            c = c * (1 - 0.35 * std::pow(vein, 8));
            return c * (0.95 + 0.05 * warp.noise(x / 2, y / 2));
        },
        0.1);
    return picture;
}

} // namespace puzzlegen::pattern
