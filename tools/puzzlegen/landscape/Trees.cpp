/*
 * Scatters trees over a range's upper slope and draws them with cairo as pines or broadleaf trees.
 * plantTrees first picks positions from its own copy of the random generator and the range's
 * ridge. It then sorts them so higher ones, which lie farther up the slope, are drawn first, and
 * colours each through the range's haze. pine and broadleaf draw one tree each, shading the side
 * toward the sun brighter. Colour choices and broadleaf clumps draw from that same generator in
 * drawing order, so any change to that order changes every later tree.
 */
#include "tools/puzzlegen/landscape/Trees.h"

#include "tools/resgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace puzzlegen::landscape {

namespace {

struct Tree {
    // x and y are the tree's foot, size is its height in pixels, lean shifts the top sideways as a
    // fraction of the height, and tint scales its colour by up to ±12 %.
    double x, y, size, lean, tint;
};

// A horizontal gradient across a shape from its shaded side to its sunlit side.
void fillLit(cairo_t* cr, double x, double width, double light, Rgb const& lit, Rgb const& shade) {
    // Fills and clears the current path. A negative width, as when side is -1, reverses the
    // gradient so the lit colour lands on the left.
    double from = x - width * light, to = x + width * light;
    cairo_pattern_t* g = cairo_pattern_create_linear(from, 0, to, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, shade.r, shade.g, shade.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lit.r, lit.g, lit.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void pine(cairo_t* cr, Tree const& t, Rgb const& lit, Rgb const& shade, double side) {
    double h = t.size, w = h * 0.36;
    // The trunk stub runs from 0.12 h above the foot to 0.02 h below it.
    cairo_rectangle(cr, t.x - h * 0.03, t.y - h * 0.12, h * 0.06, h * 0.14);
    resgen::setColour(cr, shade.mix(Rgb{0.2, 0.13, 0.08}, 0.5).rgba());
    cairo_fill(cr);
    // Tiers of branches, narrower toward the top, each drooping at its tips.
    constexpr int kTiers = 4;
    for (int i = 0; i < kTiers; ++i) {
        // f takes the values 0, 0.25, 0.5 and 0.75, so tier bases climb from 0.08 h to 0.68 h.
        // Tier half widths shrink from 0.18 h to about 0.05 h.
        double f = double(i) / kTiers;
        double base = t.y - h * (0.08 + 0.8 * f);
        double top = t.y - h * (0.38 + 0.62 * f + 0.05);
        double half = w * (1 - 0.72 * f) / 2;
        // The lean grows with the tier, so the tree's top bends further than its bottom.
        double apexX = t.x + t.lean * h * (0.3 + f);
        cairo_move_to(cr, apexX, top);
        cairo_curve_to(cr, apexX + half * 0.4, top + (base - top) * 0.5, t.x + half * 0.8, base - 2,
                       t.x + half, base);
        cairo_curve_to(cr, t.x + half * 0.3, base - h * 0.03, t.x - half * 0.3, base - h * 0.03,
                       t.x - half, base);
        // The two side curves meet at the apex, and the middle curve sags upward 0.03 h between
        // the tips to give the drooping branch ends.
        cairo_curve_to(cr, t.x - half * 0.8, base - 2, apexX - half * 0.4, top + (base - top) * 0.5,
                       apexX, top);
        cairo_close_path(cr);
        fillLit(cr, t.x, half * side, 1, lit, shade);
    }
}

void broadleaf(cairo_t* cr, Tree const& t, Rgb const& lit, Rgb const& shade, double side,
               Random& random) {
    double h = t.size;
    cairo_move_to(cr, t.x - h * 0.04, t.y);
    cairo_line_to(cr, t.x + t.lean * h * 0.3 - h * 0.02, t.y - h * 0.55);
    cairo_line_to(cr, t.x + t.lean * h * 0.3 + h * 0.02, t.y - h * 0.55);
    cairo_line_to(cr, t.x + h * 0.04, t.y);
    cairo_close_path(cr);
    resgen::setColour(cr, shade.mix(Rgb{0.22, 0.15, 0.1}, 0.6).rgba());
    cairo_fill(cr);
    // A crown of overlapping round clumps, the sunlit ones drawn last.
    double cx = t.x + t.lean * h * 0.3, cy = t.y - h * 0.62;
    struct Clump {
        double x, y, r;
    };
    std::vector<Clump> clumps;
    for (int i = 0; i < 7; ++i) {
        double a = random.uniform(0, 2 * M_PI);
        double d = random.uniform(0, h * 0.2);
        // Clumps lie within 0.2 h of the centre, spread 1.2 times wider than tall, with radii
        // between 0.14 h and 0.22 h.
        clumps.push_back({cx + std::cos(a) * d * 1.2, cy + std::sin(a) * d * 0.8,
                          h * random.uniform(0.14, 0.22)});
    }
    // Ordering by x times side puts the clumps nearest the sun last, so they overlap the others.
    std::sort(clumps.begin(), clumps.end(),
              [side](Clump const& a, Clump const& b) { return a.x * side < b.x * side; });
    for (Clump const& c : clumps) {
        // Each highlight sits toward the sun and upward from its clump's centre.
        double lx = c.x + side * c.r * 0.45, ly = c.y - c.r * 0.45;
        cairo_pattern_t* g = cairo_pattern_create_radial(lx, ly, c.r * 0.1, lx, ly, c.r * 1.5);
        cairo_pattern_add_color_stop_rgb(g, 0, lit.r, lit.g, lit.b);
        cairo_pattern_add_color_stop_rgb(g, 1, shade.r, shade.g, shade.b);
        cairo_arc(cr, c.x, c.y, c.r, 0, 2 * M_PI);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

} // namespace

void plantTrees(resgen::Picture& picture, RangePainter const& range, Range const& kind, double sunX,
                Rgb const& sunlight, Random random) {
    // Nothing is drawn for treeless ranges, and a density of 0 or less also skips them.
    if (kind.trees == TreeKind::None || kind.treeDensity <= 0)
        return;
    int width = picture.width();
    double nearness = 1 - range.depth();
    // Trees are 7 px tall on the farthest range (nearness 0) and 55 px on the nearest.
    double size = 7 + 48 * std::pow(nearness, 1.6);
    std::vector<Tree> trees;
    // treeDensity is trees per 100 px, so a picture 800 px wide with density 9 tries 72 trees.
    int count = int(width / 100.0 * kind.treeDensity);
    for (int i = 0; i < count; ++i) {
        // Trees may start up to 10 px beyond either edge so that the edges are not bare. The ridge
        // lookup clamps to the picture.
        double x = random.uniform(-10, width + 10);
        double top = range.ridgeY(std::clamp(x, 0.0, width - 1.0));
        // Woods grow in patches: a slow wave decides whether this stretch is wooded.
        if (std::sin(x / 97.0 + random.uniform(0, 0.6)) + std::sin(x / 41.0) < -0.9)
            continue;
        // Trees sit between 0.1 and 2.3 tree sizes below the ridge, and the exponent 1.8 crowds
        // them toward the crest.
        double y = top + std::pow(random.unit(), 1.8) * size * 2.2 + size * 0.1;
        trees.push_back({x, y, size * random.uniform(0.7, 1.25), random.uniform(-0.04, 0.04),
                         random.uniform(-0.12, 0.12)});
    }
    // Sorting by y in ascending order paints trees farther up the slope first, so lower, nearer
    // trees overlap them.
    std::sort(trees.begin(), trees.end(), [](Tree const& a, Tree const& b) { return a.y < b.y; });
    cairo_t* cr = picture.cr();
    for (Tree const& t : trees) {
        // A tree left of the sun is lit from its right side (+1).
        double side = t.x < sunX ? 1 : -1;
        Rgb base = kind.treeColour.mix(kind.treeColour2, random.unit()) * (1 + t.tint);
        // Haze is taken at the tree's foot, so a tree fades like the slope it stands on.
        Rgb lit = range.hazed(base * sunlight, t.y);
        Rgb shade = range.hazed(base * 0.55, t.y);
        if (kind.trees == TreeKind::Pine)
            pine(cr, t, lit, shade, side);
        else
            broadleaf(cr, t, lit, shade, side, random);
    }
}

} // namespace puzzlegen::landscape
