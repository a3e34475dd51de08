#pragma once

#include <array>
#include <cstdint>

namespace puzzlegen {

// Gradient noise over the plane with a seed of its own, and sums of octaves of it. Values of
// noise() lie roughly in [-1, 1]; it is smooth and has no period that a picture would show.
class Noise {
public:
    explicit Noise(std::uint64_t seed);

    double noise(double x, double y) const;
    // Fractal sum: octaves of noise, each at `lacunarity` times the frequency and `gain` times
    // the weight of the one before; scaled back to about [-1, 1].
    double fbm(double x, double y, int octaves, double lacunarity = 2.0, double gain = 0.5) const;
    // Sharp crests where the noise crosses zero, in [0, 1]: mountain ridges and marble veins.
    double ridged(double x, double y, int octaves, double lacunarity = 2.0,
                  double gain = 0.5) const;

private:
    double gradientDot(int ix, int iy, double dx, double dy) const;

    std::array<std::uint8_t, 512> m_perm{};
};

} // namespace puzzlegen
