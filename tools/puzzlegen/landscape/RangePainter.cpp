/*
 * Paints one range of hills into a picture that already holds what lies behind it. The constructor
 * samples the ridge line once, at four points per pixel column, from two noise sources seeded by
 * the scene seed and the range index. paint walks the rows from the highest ridge point down to
 * the water line and works out each pixel's coverage from those samples. colourAt shades each
 * covered pixel by slope, snow and foot shadow, and hazed then fades it with distance. The painter
 * keeps references to the scene and its range, so both must outlive it.
 */
#include "tools/puzzlegen/landscape/RangePainter.h"

#include "tools/puzzlegen/Raster.h"

#include <algorithm>
#include <cmath>

namespace puzzlegen::landscape {

namespace {

// Ridge samples per pixel column, used both for the ridge lookup and for the antialiased coverage
// in paint.
constexpr int kSubSamples = 4;

} // namespace

// Depth runs from 1 at index 0 to 0 at the last index, so with four ranges index 1 gets 1 - 1/3 ≈
// 0.67. A single range gets depth 0, which avoids dividing by zero.
RangePainter::RangePainter(Scene const& scene, int index, int width, int height, double sunX)
    : m_scene(scene), m_range(scene.ranges[std::size_t(index)]), m_width(width), m_height(height),
      m_horizonY(scene.waterLine * height),
      m_depth(scene.ranges.size() > 1 ? 1 - double(index) / double(scene.ranges.size() - 1) : 0),
      m_lightSide(sunX > width / 2.0 ? 1 : -1), m_profile(scene.seed * 101 + std::uint64_t(index)),
      m_relief(scene.seed * 211 + std::uint64_t(index)) {
    m_ridge.resize(std::size_t(width) * kSubSamples);
    for (int i = 0; i < width * kSubSamples; ++i) {
        // Sample i sits at the centre of its quarter column: i = 0 gives x = 0.125 and i = 3 gives
        // x = 0.875.
        double x = (i + 0.5) / kSubSamples;
        double u = x / width * m_range.frequency;
        double smooth = 0.5 + 0.5 * m_profile.fbm(u, 0.37, 5);
        double peaks = m_profile.ridged(u * 0.9, 4.1, 6, 2.1, 0.5);
        // Roughness blends smooth fbm hills into ridged peaks: 0 gives only smooth hills and 1
        // gives only peaks.
        double shape = smooth * (1 - m_range.roughness) + peaks * m_range.roughness;
        shape += 0.025 * m_range.roughness * m_profile.noise(u * 9, 7.7);
        // Where shape is 0.5 the ridge sits at baseline. Where shape is 0 or 1 it sits at baseline
        // - amplitude or baseline + amplitude.
        double rise = m_range.baseline + m_range.amplitude * (shape - 0.5) * 2;
        // Converts the height fraction to a y coordinate. With height 1000 and waterLine 0.6,
        // m_horizonY is 600, and a rise of 0.3 gives y = 300.
        m_ridge[std::size_t(i)] = m_horizonY - rise * height;
    }
}

double RangePainter::ridgeY(double x) const {
    // Nearest-sample lookup with no interpolation, for example x = 10.3 gives index 41. The clamp
    // lets callers pass x outside the picture.
    int i = std::clamp(int(x * kSubSamples), 0, m_width * kSubSamples - 1);
    return m_ridge[std::size_t(i)];
}

Rgb RangePainter::hazed(Rgb const& colour, double y) const {
    // The farthest range (depth 1) fades by the full hazeAmount, and the nearest (depth 0) not at
    // all.
    Rgb c = colour.mix(m_scene.haze, m_scene.hazeAmount * std::pow(m_depth, 1.3));
    // Mist peaks at the water line and falls off over 18 px for the nearest range and 58 px for
    // the farthest.
    double mist = m_scene.mist * std::exp(-std::fabs(m_horizonY - y) / (18 + 40 * m_depth));
    return c.mix(m_scene.haze, std::clamp(mist, 0.0, 1.0));
}

Rgb RangePainter::colourAt(double x, double y) const {
    double top = ridgeY(x);
    double below = y - top;
    double scale = 110 + 220 * (1 - m_depth); // nearer ranges show larger features
    // Slopes: the ridge's own lean near its crest, a relief of gullies and spurs below it.
    double lean = (ridgeY(x - 3) - ridgeY(x + 3)) / 6 * m_lightSide;
    // Ridge lean matters only near the crest: 60 px below the ridge its weight is down to about
    // 0.37.
    double crest = std::exp(-below / 60);
    double e = 1.5;
    // A central difference of the relief noise across 3 px, multiplied by scale so it is a slope
    // in noise units. Its sign together with m_lightSide decides whether a gully wall faces the
    // light.
    double gx = (m_relief.ridged((x + e) / scale, y / scale * 1.6, 4, 2.0, 0.45) -
                 m_relief.ridged((x - e) / scale, y / scale * 1.6, 4, 2.0, 0.45)) /
                (2 * e) * scale;
    // tanh maps the summed slope light into the range 0 to 1, with 0.5 for flat ground.
    double light = 0.5 + 0.5 * std::tanh(2.2 * lean * crest +
                                         0.9 * gx * m_lightSide * (0.4 + m_range.roughness));
    Rgb c = m_range.shade.mix(m_range.lit, light);
    double grain = m_relief.fbm(x / 9, y / 9, 3);
    c = c * (0.94 + 0.08 * grain);

    if (m_range.snow > 0) {
        // The ridge's height above the water line, at least 1 so that the snow line never
        // collapses to zero.
        double height = std::max(1.0, m_horizonY - top);
        double line =
            m_range.snow * height * (0.55 + 0.9 * (0.5 + 0.5 * m_relief.fbm(x / 60, 3, 4)));
        // Snow is full down to 6 px above the snow line and fades to none at the line.
        double snow = std::clamp((line - below) / 6, 0.0, 1.0);
        // Snow clings less to the steep shaded gullies.
        snow *= std::clamp(0.4 + light * 1.2 + 0.3 * grain, 0.0, 1.0);
        Rgb snowColour = Rgb{0.62, 0.68, 0.82}.mix(Rgb{0.98, 0.97, 0.95}, light);
        c = c.mix(snowColour, snow);
    }
    // The foot of a range lies in its own shadow and damp.
    c = c * (1 - 0.18 * std::clamp((y - top) / std::max(1.0, m_horizonY - top), 0.0, 1.0));
    return hazed(c, y);
}

void RangePainter::paint(resgen::Picture& picture) const {
    // The highest point is the smallest y.
    double highest = *std::min_element(m_ridge.begin(), m_ridge.end());
    int y0 = std::max(0, int(std::floor(highest)));
    int y1 = std::min(m_height, int(std::ceil(m_horizonY)) + 1);
    // Cairo requires a flush before the surface's pixels are read or written directly, and a
    // mark_dirty afterwards.
    cairo_surface_flush(picture.surface());
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Coverage of the pixel by the range, from four ridge samples across it and the
            // water line below it.
            double cover = 0;
            for (int s = 0; s < kSubSamples; ++s)
                cover += std::clamp(y + 1 - m_ridge[std::size_t(x * kSubSamples + s)], 0.0, 1.0);
            // Also clips the bottom row at the water line: with m_horizonY at 600.4, row 600 keeps
            // 0.4 of its coverage.
            cover = cover / kSubSamples * std::clamp(m_horizonY - y, 0.0, 1.0);
            if (cover <= 0)
                continue;
            Rgb c = colourAt(x + 0.5, y + 0.5);
            // A partly covered pixel blends over whatever was already painted behind it.
            if (cover < 1)
                c = raster::pixel(picture, x, y).mix(c, cover);
            raster::setPixel(picture, x, y, c);
        }
    cairo_surface_mark_dirty(picture.surface());
}

} // namespace puzzlegen::landscape
