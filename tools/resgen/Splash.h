#pragma once

#include "tools/resgen/Picture.h"

namespace resgen {

// The start-up pictures: the splash (loading.png, and the named item "logo" as its stand-in),
// the small logo drawn in its bottom left corner (logo.png) and the pulsing "loading" overlay
// (the named item "loading"), which the game draws at a fixed place over the splash.
Picture splashPicture();
Picture smallLogo();
Picture loadingOverlay();

} // namespace resgen
