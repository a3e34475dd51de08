// A kaleidoscope: a handful of translucent coloured beads and shards, mirrored round a centre
// twelve times.
#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/Random.h"
#include "tools/puzzlegen/Raster.h"
#include "tools/puzzlegen/pattern/Pattern.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace puzzlegen::pattern {

namespace {

struct Bead {
    double x, y, r; // in the wedge's coordinates (distance along, across)
    double stretch; // 1 round, more for a shard
    double angle;
    Rgb colour;
    double alpha;
};

} // namespace

resgen::Picture kaleidoscope(int width, int height, std::uint64_t seed) {
    Random random(seed);
    static Rgb const kColours[] = {Rgb::hex(0xE63946), Rgb::hex(0xF4A261), Rgb::hex(0x2A9D8F),
                                   Rgb::hex(0x264653), Rgb::hex(0xE9C46A), Rgb::hex(0x8E44AD),
                                   Rgb::hex(0x3A86FF), Rgb::hex(0xFF006E), Rgb::hex(0x06D6A0)};
    std::vector<Bead> beads;
    double reach = std::hypot(width, height) / 2;
    for (int i = 0; i < 90; ++i) {
        double along = std::pow(random.unit(), 0.8) * reach;
        beads.push_back({along, random.uniform(-0.05, 0.35) * along, random.uniform(8, 46),
                         random.chance(0.4) ? random.uniform(2, 4) : 1, random.uniform(0, M_PI),
                         kColours[random.below(9)], random.uniform(0.45, 0.85)});
    }
    Noise grain(seed + 3);
    constexpr int kMirrors = 12;
    double wedge = 2 * M_PI / kMirrors;
    resgen::Picture picture(width, height);
    raster::shade(
        picture,
        [&](double x, double y) {
            double dx = x - width / 2.0, dy = y - height / 2.0;
            double r = std::sqrt(dx * dx + dy * dy);
            // Fold the angle into one wedge, mirrored every other time.
            double a = std::fmod(std::atan2(dy, dx) + 2 * M_PI, wedge);
            if (a > wedge / 2)
                a = wedge - a;
            double wx = r * std::cos(a), wy = r * std::sin(a);
            Rgb c = Rgb::hex(0x0B0B1A).mix(Rgb::hex(0x1F1438), std::min(1.0, r / reach));
            for (Bead const& b : beads) {
                double ex = wx - b.x, ey = wy - b.y;
                double ca = std::cos(b.angle), sa = std::sin(b.angle);
                double u = (ex * ca + ey * sa) / b.stretch, v = -ex * sa + ey * ca;
                double d = std::sqrt(u * u + v * v) / b.r;
                if (d >= 1)
                    continue;
                // Glass is brighter at its rim and where the light catches it.
                double shine = 0.75 + 0.35 * d * d + 0.4 * std::exp(-((u + v) / b.r + 0.6) * 3);
                double edge = std::clamp((1 - d) * b.r, 0.0, 1.0);
                c = c.mix(b.colour * shine, b.alpha * edge);
            }
            return c * (0.96 + 0.04 * grain.noise(x / 2, y / 2));
        },
        0.12);
    return picture;
}

} // namespace puzzlegen::pattern
