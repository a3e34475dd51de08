#pragma once

#include "tools/puzzlegen/Rgb.h"
#include "tools/resgen/Picture.h"

#include <functional>

// Pixel access to pictures that are drawn point by point, and the shading pass that fills a
// whole picture from a colour function.
namespace puzzlegen::raster {

// The colour at a point of the picture plane; pixel (i, j) covers [i, i + 1) x [j, j + 1).
using Shader = std::function<Rgb(double x, double y)>;

// Fills every pixel with the shader's colour at its centre. The shader is called from a few
// threads at once: it may only read shared state. Pixels that differ clearly from a
// neighbour (edges, fine detail) are then sampled four more times and averaged, which smooths
// their edges without paying for every pixel.
void shade(resgen::Picture& picture, Shader const& shader, double edgeThreshold = 0.06);
// The same for the rows from y0 up to (not including) y1 only. The shader may read the
// picture's other rows: nothing is written until every sample is taken.
void shadeRows(resgen::Picture& picture, int y0, int y1, Shader const& shader,
               double edgeThreshold = 0.06);

Rgb pixel(resgen::Picture const& picture, int x, int y);
void setPixel(resgen::Picture& picture, int x, int y, Rgb const& colour);
// Bilinear sample between pixel centres, clamped to the picture's edges.
Rgb sample(resgen::Picture const& picture, double x, double y);

} // namespace puzzlegen::raster
