#pragma once

#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/landscape/Scene.h"
#include "tools/resgen/Picture.h"

namespace puzzlegen::landscape {

// The sky above the water line: its gradient, the sun or moon with its glow, and clouds lit
// from the sun's side.
class SkyPainter {
public:
    SkyPainter(Scene const& scene, int width, int height);

    // The sky's colour at a point above the water line.
    Rgb colourAt(double x, double y) const;
    // Stars over a night sky; drawn after the sky is shaded.
    void drawStars(resgen::Picture& picture) const;

    double sunX() const { return m_sunX; }
    double sunY() const { return m_sunY; }

private:
    double cloudDensity(double x, double y) const;

    Sky const& m_sky;
    std::uint64_t m_seed;
    int m_width;
    double m_horizonY;
    double m_sunX, m_sunY;
    Noise m_clouds;
    Noise m_moonFace;
};

} // namespace puzzlegen::landscape
