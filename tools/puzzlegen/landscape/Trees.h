#pragma once

#include "tools/puzzlegen/Random.h"
#include "tools/puzzlegen/landscape/RangePainter.h"

namespace puzzlegen::landscape {

// Plants the range's trees along its ridge and down its upper slope, far ones first, each lit
// from the sun's side and hazed like the range.
void plantTrees(resgen::Picture& picture, RangePainter const& range, Range const& kind, double sunX,
                Rgb const& sunlight, Random random);

} // namespace puzzlegen::landscape
