#pragma once

#include "tools/puzzlegen/SamplePacks.h"
#include "tools/resgen/Picture.h"

#include <vector>

namespace puzzlegen {

// A review picture of every pack as the gallery shows it: each category's label on a tab,
// then its thumbnails, framed in white on the felt with their names beneath.
resgen::Picture makeThumbnailSheet(std::vector<WrittenCategory> const& categories);

} // namespace puzzlegen
