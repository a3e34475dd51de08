// A rose window: panes of glass in a ring design, held in lead, with light coming through.
#include "tools/puzzlegen/Noise.h"
#include "tools/puzzlegen/Random.h"
#include "tools/puzzlegen/Raster.h"
#include "tools/puzzlegen/pattern/Pattern.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace puzzlegen::pattern {

namespace {

constexpr double kCell = 40; // spacing of the panes' seed points

struct Panes {
    int cols, rows;
    std::vector<double> px, py;

    // The nearest and second-nearest seed points to (x, y): the pane, and how far the point
    // lies from the pane's edge.
    void nearest(double x, double y, int& pane, double& edge) const {
        int cx = int(x / kCell), cy = int(y / kCell);
        double d1 = 1e18, d2 = 1e18;
        pane = 0;
        for (int j = cy - 2; j <= cy + 2; ++j)
            for (int i = cx - 2; i <= cx + 2; ++i) {
                if (i < 0 || j < 0 || i >= cols || j >= rows)
                    continue;
                int k = j * cols + i;
                double dx = px[std::size_t(k)] - x, dy = py[std::size_t(k)] - y;
                double d = dx * dx + dy * dy;
                if (d < d1) {
                    d2 = d1;
                    d1 = d;
                    pane = k;
                } else if (d < d2) {
                    d2 = d;
                }
            }
        edge = (std::sqrt(d2) - std::sqrt(d1)) / 2;
    }
};

} // namespace

resgen::Picture roseWindow(int width, int height, std::uint64_t seed) {
    Random random(seed);
    Panes panes{int(width / kCell) + 2, int(height / kCell) + 2, {}, {}};
    for (int j = 0; j < panes.rows; ++j)
        for (int i = 0; i < panes.cols; ++i) {
            panes.px.push_back((i + random.uniform(0.1, 0.9)) * kCell);
            panes.py.push_back((j + random.uniform(0.1, 0.9)) * kCell);
        }
    Noise texture(seed + 1);
    static Rgb const kGlass[] = {Rgb::hex(0x1C4FA8), Rgb::hex(0xB0202A), Rgb::hex(0xE8B020),
                                 Rgb::hex(0x23803C), Rgb::hex(0x6A2C90), Rgb::hex(0x2A8FB8)};
    double cx = width / 2.0, cy = height / 2.0;
    auto paneColour = [&](int k) {
        double x = panes.px[std::size_t(k)] - cx, y = panes.py[std::size_t(k)] - cy;
        double r = std::sqrt(x * x + y * y) / (height * 0.5);
        double a = std::atan2(y, x);
        // Rings and petals: the ring picks a colour family, the petals alternate within it.
        int ring = int(r * 5.5);
        int petal = int(std::floor((a + M_PI) / (2 * M_PI) * 12 + (ring % 2) * 0.5));
        int index = (ring * 2 + (petal % 2) * 3 + (ring > 4 ? 1 : 0)) % 6;
        Rgb c = kGlass[index];
        if (r < 0.12)
            c = Rgb::hex(0xF0C850);
        double jitter = texture.noise(k * 0.37, 1.3) * 0.18;
        return c * (0.9 + jitter);
    };
    std::vector<Rgb> colours;
    for (std::size_t k = 0; k < panes.px.size(); ++k)
        colours.push_back(paneColour(int(k)));
    resgen::Picture picture(width, height);
    double ringScale = 5.5 / (height * 0.5);
    raster::shade(
        picture,
        [&](double x, double y) {
            int k = 0;
            double edge = 0;
            panes.nearest(x, y, k, edge);
            double dx = x - cx, dy = y - cy;
            double r = std::sqrt(dx * dx + dy * dy);
            // The rings of the design are leaded too.
            double ring = r * ringScale;
            double ringEdge = std::fabs(ring - std::round(ring)) / ringScale;
            if (ring > 0.6)
                edge = std::min(edge, ringEdge);
            double lead = 2.4;
            if (edge < lead) {
                // A lead came, rounded: lighter along its middle.
                double t = edge / lead;
                return Rgb::hex(0x303036) * (0.55 + 0.7 * (1 - t * t));
            }
            // Light comes through brightest at the middle of the window.
            double glow = 1.2 - 0.45 * r / (height * 0.8);
            double ripple =
                texture.fbm(x / 26, y / 7, 3) * 0.1 + texture.noise(x / 3, y / 3) * 0.04;
            double rim = std::exp(-(edge - lead) / 5) * 0.35;
            Rgb c = colours[std::size_t(k)] * (glow + ripple - rim);
            double sparkle = std::pow(std::max(0.0, texture.noise(x / 11 + 40, y / 11)), 6) * 1.5;
            return c + Rgb{1, 0.97, 0.85} * sparkle;
        },
        0.15);
    return picture;
}

} // namespace puzzlegen::pattern
