#pragma once

#include "tools/resgen/Picture.h"

#include <cstdint>

// Patterns and mosaics: pictures made of many small coloured parts, each seeded.
namespace puzzlegen::pattern {

resgen::Picture roseWindow(int width, int height, std::uint64_t seed);
resgen::Picture romanMosaic(int width, int height, std::uint64_t seed);
resgen::Picture marbledPaper(int width, int height, std::uint64_t seed);
resgen::Picture kaleidoscope(int width, int height, std::uint64_t seed);
resgen::Picture courtyardTiles(int width, int height, std::uint64_t seed);
resgen::Picture patchworkQuilt(int width, int height, std::uint64_t seed);

} // namespace puzzlegen::pattern
