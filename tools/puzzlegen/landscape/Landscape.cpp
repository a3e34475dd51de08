/*
 * Builds one landscape picture in layers, each drawn over the one before. The sky is shaded down
 * to the horizon and its stars are added. Each range and its trees follow in the scene's order,
 * then the water, then the foreground.
 */
#include "tools/puzzlegen/landscape/Landscape.h"

#include "tools/puzzlegen/Random.h"
#include "tools/puzzlegen/Raster.h"
#include "tools/puzzlegen/landscape/ForegroundPainter.h"
#include "tools/puzzlegen/landscape/RangePainter.h"
#include "tools/puzzlegen/landscape/Sky.h"
#include "tools/puzzlegen/landscape/Trees.h"
#include "tools/puzzlegen/landscape/Water.h"

#include <cmath>

namespace puzzlegen::landscape {

resgen::Picture paint(Scene const& scene, int width, int height) {
    resgen::Picture picture(width, height);
    Random random(scene.seed);
    SkyPainter sky(scene, width, height);
    // The horizon row rounds up: a water line of 0.6 at height 501 gives 301, so the sky covers
    // rows 0 to 300.
    int horizon = int(std::ceil(scene.waterLine * height));
    raster::shadeRows(
        picture, 0, horizon, [&sky](double x, double y) { return sky.colourAt(x, y); }, 0.05);
    sky.drawStars(picture);
    for (std::size_t i = 0; i < scene.ranges.size(); ++i) {
        RangePainter range(scene, int(i), width, height, sky.sunX());
        range.paint(picture);
        plantTrees(picture, range, scene.ranges[i], sky.sunX(), scene.sunlight,
                   random.fork(100 + i));
    }
    paintWater(picture, scene, sky.sunX(), sky.sunY());
    paintForeground(picture, scene, sky.sunX(), random.fork(7));
    return picture;
}

} // namespace puzzlegen::landscape
