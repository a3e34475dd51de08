/*
 * Paints a Newton fractal for z^5 - 1. newtonStar maps each pixel centre into the plane, turned by
 * 0.31 radians, and newtonColour runs Newton's method from that point. The colour is chosen by the
 * root reached, and the brightness by how many steps it took.
 */
#include "tools/puzzlegen/Raster.h"
#include "tools/puzzlegen/fractal/Fractal.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace puzzlegen::fractal {

namespace {

using Complex = std::complex<double>;

// Newton's method on z^5 - 1: each point is coloured by the root it runs to, darker the longer
// it takes, with a smooth fraction from how close the last step came.
Rgb newtonColour(Complex z) {
    constexpr int kDegree = 5;
    static Rgb const kRootColours[kDegree] = {Rgb::hex(0xE8A23A), Rgb::hex(0x3A8FD8),
                                              Rgb::hex(0xD8505A), Rgb::hex(0x4DB37A),
                                              Rgb::hex(0x8A62C8)};
    double const tolerance = 1e-6;
    for (int n = 0; n < 80; ++n) {
        Complex z4 = z * z * z * z;
        // This is Newton's step f / f' with f = z^5 - 1 and f' = 5 z^4; z^4 is worked out once and
        // used in both.
        Complex step = (z4 * z - 1.0) / (double(kDegree) * z4);
        z -= step;
        double size = std::abs(step);
        if (size < tolerance) {
            double angle = std::arg(z);
            // The roots lie at angles 2 pi k / 5, so rounding the angle over 2 pi / 5 gives k.
            // Adding kDegree before the modulo maps arg's negative angles into 0 to 4: -1.26
            // rounds to -1, giving root 4.
            int root = int(std::lround(angle / (2 * M_PI / kDegree)) + kDegree) % kDegree;
            // The last step's size, measured against the tolerance, adds a fraction, so the shade
            // changes smoothly rather than once per whole step.
            double smooth = n - std::log2(std::log(size) / std::log(tolerance) + 1e-9);
            double shade = std::exp(-smooth * 0.09);
            Rgb base = kRootColours[root];
            Rgb c = base * (0.25 + 0.95 * shade) + Rgb{1, 0.95, 0.85} * (0.35 * std::pow(shade, 6));
            return c;
        }
    }
    // Points that do not settle within 80 steps get a near-black colour.
    return Rgb::hex(0x101018);
}

} // namespace

resgen::Picture newtonStar(int width, int height) {
    resgen::Picture picture(width, height);
    // 1.35 plane units span the picture's width. The view is centred on the origin, with y
    // pointing up.
    double scale = 1.35 / width;
    Complex turn = std::polar(1.0, 0.31);
    raster::shade(
        picture,
        [&](double x, double y) {
            Complex p((x - width / 2.0) * scale, (height / 2.0 - y) * scale);
            return newtonColour(p * turn);
        },
        0.12);
    return picture;
}

} // namespace puzzlegen::fractal
