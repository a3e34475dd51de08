#pragma once

#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/landscape/Scene.h"
#include "tools/resgen/Picture.h"

#include <vector>

namespace puzzlegen::landscape {

// One range of hills: its ridge line, its slopes lit from the sun's side, snow, haze with
// distance and mist at its foot. Paints itself over what lies behind it, down to the water line.
class RangePainter {
public:
    // index counts from the farthest range (0) to the nearest (count - 1).
    RangePainter(Scene const& scene, int index, int width, int height, double sunX);

    // The ridge's height (a y coordinate) above x.
    double ridgeY(double x) const;
    // Distance from the viewer, 1 for the farthest range and 0 for the nearest.
    double depth() const { return m_depth; }
    // Blends a colour toward the scene's haze and mist as this range's distance and the height
    // y call for.
    Rgb hazed(Rgb const& colour, double y) const;

    void paint(resgen::Picture& picture) const;

private:
    Rgb colourAt(double x, double y) const;

    Scene const& m_scene;
    Range const& m_range;
    int m_width, m_height;
    double m_horizonY;
    double m_depth;
    double m_lightSide; // +1 when the light comes from the right, -1 from the left
    Noise m_profile;
    Noise m_relief;
    std::vector<double> m_ridge; // ridgeY at four points in every pixel column
};

} // namespace puzzlegen::landscape
