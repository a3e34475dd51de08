#pragma once

#include "tools/resgen/Picture.h"

// Escape-time fractals with smooth colouring: iteration counts made continuous, colours from
// cosine ramps, and relief lighting from the distance estimate, so that no band shows and the
// pictures have no large flat areas.
namespace puzzlegen::fractal {

resgen::Picture seahorseValley(int width, int height);
resgen::Picture coralSpirals(int width, int height);
resgen::Picture goldenSpiral(int width, int height);
resgen::Picture dragonJulia(int width, int height);
resgen::Picture lightningJulia(int width, int height);
resgen::Picture newtonStar(int width, int height);

} // namespace puzzlegen::fractal
