#pragma once

#include "tools/resgen/Picture.h"

#include <array>

namespace resgen {

class OutputFolder;

// The program's icon: four jigsaw pieces fitted into a square, the emblem of the splash.
// Desktops pick the size nearest to what they show, so it is drawn at each common size
// rather than scaled from one picture.
constexpr std::array<int, 7> kAppIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The icon drawn at size x size pixels, with a transparent background.
Picture appIcon(int size);

// Writes every size into an icon theme's folder as <size>x<size>/apps/tessaloon.png, the
// layout of share/icons/hicolor.
void writeAppIcons(OutputFolder& out);

} // namespace resgen
