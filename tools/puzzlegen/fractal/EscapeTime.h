#pragma once

#include "tools/puzzlegen/fractal/CosinePalette.h"
#include "tools/resgen/Picture.h"

#include <complex>

namespace puzzlegen::fractal {

// A view of z -> z^2 + c: the Mandelbrot set (c is the point, z starts at 0) or a Julia set
// (z starts at the point, c is fixed).
struct EscapeView {
    std::complex<double> centre;
    double width;        // of the picture, in the plane
    double rotation = 0; // of the view, in radians
    bool julia = false;
    std::complex<double> c; // for a Julia set
    int maxIterations = 500;
    CosinePalette palette;
    double colourScale = 0.05; // palette cycles per iteration
    double colourOffset = 0;
    Rgb inside;              // the set itself
    double lightAngle = 0.8; // direction of the light in the plane, radians
};

resgen::Picture renderEscape(EscapeView const& view, int width, int height);

} // namespace puzzlegen::fractal
