#pragma once

#include "tools/puzzlegen/landscape/Scene.h"
#include "tools/resgen/Picture.h"

namespace puzzlegen::landscape {

// Paints the scene: sky, ranges from far to near with their trees, the water's reflection of
// them all, then the foreground.
resgen::Picture paint(Scene const& scene, int width, int height);

// The scenes of the landscapes pack, by name.
Scene mountainLakeAtDawn();
Scene summerMeadow();
Scene sunsetBay();
Scene moonlitFjord();
Scene autumnValley();
Scene winterEvening();

} // namespace puzzlegen::landscape
