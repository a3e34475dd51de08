/*
 * Gradient noise in the manner of Perlin's improved noise. The seed shuffles a 256-entry
 * permutation, which hashes each integer lattice point to one of eight gradient directions.
 * noise() blends the four corner contributions of a cell with a quintic fade. fbm() and ridged()
 * sum octaves of noise(), rotating and scaling the coordinates between octaves, and divide by the
 * total weight.
 */
#include "tools/puzzlegen/Noise.h"

#include "tools/puzzlegen/Random.h"

#include <cmath>
#include <utility>

namespace puzzlegen {

Noise::Noise(std::uint64_t seed) {
    Random random(seed);
    for (int i = 0; i < 256; ++i)
        m_perm[std::size_t(i)] = std::uint8_t(i);
    // A Fisher–Yates shuffle driven by the seeded generator, so the same seed always gives the
    // same table.
    for (int i = 255; i > 0; --i)
        std::swap(m_perm[std::size_t(i)], m_perm[std::size_t(random.below(i + 1))]);
    // The second half repeats the first, so the index masked to 511 in gradientDot always finds an
    // entry.
    for (std::size_t i = 0; i < 256; ++i)
        m_perm[i + 256] = m_perm[i];
}

double Noise::gradientDot(int ix, int iy, double dx, double dy) const {
    // Eight gradient directions, picked by the hashed lattice point.
    static constexpr double kG[8][2] = {{1, 0},
                                        {-1, 0},
                                        {0, 1},
                                        {0, -1},
                                        {0.7071, 0.7071},
                                        {-0.7071, 0.7071},
                                        {0.7071, -0.7071},
                                        {-0.7071, -0.7071}};
    // The lattice point is hashed through the table twice, and the low three bits of the result
    // pick one of the eight gradients.
    int h = m_perm[std::size_t((m_perm[std::size_t(ix & 255)] + iy) & 511)] & 7;
    return kG[h][0] * dx + kG[h][1] * dy;
}

double Noise::noise(double x, double y) const {
    double fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    double dx = x - fx, dy = y - fy;
    // fade is 6t^5 − 15t^4 + 10t^3: it is 0 at t = 0 and 1 at t = 1, with flat first and second
    // derivatives at both ends, so neighbouring cells join without creases; at t = 0.5 it gives
    // 0.5.
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    double u = fade(dx), v = fade(dy);
    double a = gradientDot(ix, iy, dx, dy), b = gradientDot(ix + 1, iy, dx - 1, dy);
    double c = gradientDot(ix, iy + 1, dx, dy - 1), d = gradientDot(ix + 1, iy + 1, dx - 1, dy - 1);
    double top = a + (b - a) * u, bottom = c + (d - c) * u;
    // The factor of 1.4 stretches the blended value out towards [-1, 1].
    return 1.4 * (top + (bottom - top) * v);
}

double Noise::fbm(double x, double y, int octaves, double lacunarity, double gain) const {
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave is turned and shifted a little so that lattice lines do not line up.
        sum += weight * noise(x + 17.3 * i, y - 9.1 * i);
        total += weight;
        // A rotation of about 36.87 degrees (cos 0.8, sin 0.6), applied before the step up in
        // frequency.
        double nx = x * 0.8 - y * 0.6, ny = x * 0.6 + y * 0.8;
        x = nx * lacunarity;
        y = ny * lacunarity;
        weight *= gain;
    }
    // Dividing by the total weight keeps the sum on the scale of one octave: with gain 0.5 and
    // three octaves, the weights are 1, 0.5 and 0.25, for a total of 1.75.
    return sum / total;
}

double Noise::ridged(double x, double y, int octaves, double lacunarity, double gain) const {
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // 1 − |noise| peaks at 1 where the noise crosses zero, and squaring it sharpens those
        // peaks into crests.
        double n = 1 - std::fabs(noise(x + 31.7 * i, y + 5.3 * i));
        sum += weight * n * n;
        total += weight;
        double nx = x * 0.8 - y * 0.6, ny = x * 0.6 + y * 0.8;
        x = nx * lacunarity;
        y = ny * lacunarity;
        weight *= gain;
    }
    return sum / total;
}

} // namespace puzzlegen
