#pragma once

#include "tools/resgen/Picture.h"

namespace resgen {

// The translucent tile of board pattern n (1, 2, 3 or 5; pattern 4 is the plain colour), laid
// over the board colour by the game and shown in the options panel's pattern squares.
Picture boardPattern(int n);

} // namespace resgen
