#pragma once

#include "tools/puzzlegen/Random.h"
#include "tools/puzzlegen/landscape/Scene.h"
#include "tools/resgen/Picture.h"

namespace puzzlegen::landscape {

// The nearest things in the picture, over the water: a meadow bank with flowers, reeds, rocks
// standing in the water or a snowy bank, lit from the sun's side.
void paintForeground(resgen::Picture& picture, Scene const& scene, double sunX, Random random);

} // namespace puzzlegen::landscape
