#pragma once

#include <cstdint>

// Repeatable noise for textures: the same arguments always give the same value, on every run.
namespace resgen::noise {

// A hash of a lattice point and a seed, spread over [0, 1).
double hash(int x, int y, std::uint32_t seed);
// Smooth value noise on a lattice that repeats every `periodX` cells in x and `periodY` cells
// in y, in [0, 1). x and y are in lattice cells.
double smooth(double x, double y, int periodX, int periodY, std::uint32_t seed);

} // namespace resgen::noise
