#include "tools/puzzlegen/fractal/EscapeTime.h"

#include "tools/puzzlegen/Raster.h"

#include <algorithm>
#include <cmath>

namespace puzzlegen::fractal {

namespace {

using Complex = std::complex<double>;

Rgb colourOf(EscapeView const& view, Complex point) {
    Complex z = view.julia ? point : Complex(0, 0);
    Complex c = view.julia ? view.c : point;
    Complex dz = view.julia ? Complex(1, 0) : Complex(0, 0);
    double const bailout = 1e6;
    double trap = 1e9; // nearest approach to the origin, for the set's inside
    for (int n = 0; n < view.maxIterations; ++n) {
        dz = 2.0 * z * dz + (view.julia ? 0.0 : 1.0);
        z = z * z + c;
        double r2 = std::norm(z);
        trap = std::min(trap, r2);
        if (r2 > bailout) {
            // Continuous iteration count: no bands between whole counts.
            double mu = n + 1 - std::log2(std::log(std::sqrt(r2)));
            // Relief: the surface normal from the distance estimate's direction, lit from one
            // side with a little shine.
            Complex u = z / dz;
            u /= std::abs(u);
            Complex light = std::polar(1.0, view.lightAngle);
            double h = 1.4;
            double t = (u.real() * light.real() + u.imag() * light.imag() + h) / (1 + h);
            t = std::clamp(t, 0.0, 1.0);
            Rgb base = view.palette.at(std::sqrt(mu) * view.colourScale * 6 + view.colourOffset);
            Rgb c2 = base * (0.35 + 0.75 * t) + Rgb{1, 1, 1} * (0.25 * std::pow(t, 12));
            return c2;
        }
    }
    // Inside: a dim glow from how near the orbit came to the origin.
    double glow = std::clamp(1 - std::sqrt(std::sqrt(trap)), 0.0, 1.0);
    return view.inside * (0.35 + 0.9 * glow);
}

} // namespace

resgen::Picture renderEscape(EscapeView const& view, int width, int height) {
    resgen::Picture picture(width, height);
    double scale = view.width / width;
    Complex turn = std::polar(1.0, view.rotation);
    raster::shade(
        picture,
        [&](double x, double y) {
            Complex offset((x - width / 2.0) * scale, (height / 2.0 - y) * scale);
            return colourOf(view, view.centre + offset * turn);
        },
        0.12);
    return picture;
}

} // namespace puzzlegen::fractal
