/*
 * Turns lattice points into repeatable values for textures: hash mixes two coordinates and a seed
 * into 32 bits and keeps the top 24, and smooth blends the hashes of the four cell corners around
 * a point with eased weights, wrapping the corners so the texture tiles.
 */
#include "tools/resgen/Noise.h"

#include <cmath>

namespace resgen::noise {

double hash(int x, int y, std::uint32_t seed) {
    // A few rounds of integer mixing (the finaliser of MurmurHash3).
    std::uint32_t h =
        std::uint32_t(x) * 0x8DA6B343u ^ std::uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    // The top 24 bits over 2^24 give at most 1 - 2^-24, so 1 itself is never returned.
    return (h >> 8) / double(1u << 24);
}

double smooth(double x, double y, int periodX, int periodY, std::uint32_t seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    // Keeps negative cells in range: -1 with period 4 gives (-1 + 4) % 4 = 3.
    auto wrap = [](int v, int period) { return ((v % period) + period) % period; };
    auto at = [&](int dx, int dy) {
        return hash(wrap(x0 + dx, periodX), wrap(y0 + dy, periodY), seed);
    };
    auto ease = [](double t) { return t * t * (3 - 2 * t); };
    double sx = ease(fx), sy = ease(fy);
    double top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

} // namespace resgen::noise
