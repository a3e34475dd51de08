#include "tools/puzzlegen/landscape/Water.h"

#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/Raster.h"

#include <algorithm>
#include <cmath>

namespace puzzlegen::landscape {

void paintWater(resgen::Picture& picture, Scene const& scene, double sunX, double sunY) {
    int width = picture.width(), height = picture.height();
    double horizonY = scene.waterLine * height;
    Noise waves(scene.seed * 53 + 5);
    Noise glints(scene.seed * 59 + 9);
    double sunBelow = horizonY - sunY; // how high the sun stands over the water
    auto shader = [&](double x, double y) {
        double dy = std::max(0.5, y - horizonY);
        // Water seen in perspective: distance falls off as 1 / dy, so waves crowd toward the
        // horizon and open out toward the viewer.
        double z = 60.0 / dy;
        double u = (x - width / 2.0) / dy * 0.9 / scene.waveScale;
        double v = z * 3.0 / scene.waveScale;
        double e = 0.02;
        double n0 = waves.fbm(u, v, 5, 2.0, 0.55);
        double nx = (waves.fbm(u + e, v, 5, 2.0, 0.55) - n0) / e;
        double ny = (waves.fbm(u, v + e, 5, 2.0, 0.55) - n0) / e;
        double reach = std::min(dy, 220.0);
        double rx = x + nx * reach * 0.018;
        double ry = horizonY - dy - (ny * 0.012 + std::fabs(nx) * 0.006) * reach * 2.0;
        ry = std::min(ry, horizonY - 0.6);
        Rgb mirrored = raster::sample(picture, rx, ry) * 0.9;

        double fresnel = 0.5 + 0.42 * std::exp(-dy / (height * 0.22));
        Rgb c = scene.water.mix(mirrored, fresnel);
        // Wave faces that tilt toward the sky catch its light; the troughs stay darker.
        c = c * (1 + 0.06 * std::clamp(-ny * 0.15, -1.0, 1.0));

        // Glitter: sparks on the wave crests in a path that widens toward the viewer.
        if (scene.glitter > 0 && sunBelow > -10) {
            double spread = 14 + dy * 0.55 + sunBelow * 0.25;
            double path = std::exp(-std::pow((x - sunX) / spread, 2));
            double spark = glints.noise(u * 16, v * 22) * 0.7 + n0 * 0.45;
            double glint = std::pow(std::clamp(spark, 0.0, 1.0), 4) * path * 3.0 * scene.glitter;
            Rgb light = scene.sky.sunColour.mix(Rgb{1, 1, 1}, 0.3);
            c = c + light * (glint * (scene.sky.moon ? 0.8 : 1.1));
        }
        double mist = scene.mist * std::exp(-dy / 22);
        c = c.mix(scene.haze, std::clamp(mist, 0.0, 1.0));
        // A thin bright line where the far water meets the shore.
        c = c + Rgb{1, 1, 1} * (0.08 * std::exp(-dy / 1.5));
        return c;
    };
    raster::shadeRows(picture, int(std::ceil(horizonY)), height, shader, 0.08);
}

} // namespace puzzlegen::landscape
