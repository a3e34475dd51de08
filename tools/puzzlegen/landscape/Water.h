#pragma once

#include "tools/puzzlegen/landscape/Scene.h"
#include "tools/resgen/Picture.h"

namespace puzzlegen::landscape {

// Fills everything below the water line with water that mirrors what stands above it, broken by
// ripples that grow toward the viewer, with a glitter path under the sun or moon.
void paintWater(resgen::Picture& picture, Scene const& scene, double sunX, double sunY);

} // namespace puzzlegen::landscape
