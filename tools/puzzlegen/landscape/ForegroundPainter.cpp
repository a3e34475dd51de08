/*
 * Draws the nearest layer of a landscape with cairo, over whatever is already painted.
 * paintForeground picks one painter by the scene's foreground kind. Each painter builds vector
 * shapes such as a Bank edge, grass blades, flowers and rock domes. Their positions, sizes and
 * colours come from the given Random, so the same scene and generator draw the same shapes. Shapes
 * drawn later cover earlier ones.
 */
#include "tools/puzzlegen/landscape/ForegroundPainter.h"

#include "tools/resgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace puzzlegen::landscape {

namespace {

// The top edge of a bank that rises toward one side of the picture.
struct Bank {
    // leftY and rightY are the edge's heights at the picture's left and right. wobble is the
    // amplitude of two added sine waves whose phases come from the seed.
    double leftY, rightY, wobble;
    std::uint64_t seed;
    double at(double x, double width) const {
        double t = x / width;
        // A smoothstep between the two heights: t = 0.5 gives their midpoint, and the slope is
        // flat at both edges. The sines move it at most 0.6 + 0.4 = 1 times wobble either way.
        double base = leftY + (rightY - leftY) * (t * t * (3 - 2 * t));
        return base + wobble * (std::sin(x / 53.0 + double(seed % 7)) * 0.6 +
                                std::sin(x / 23.0 + double(seed % 5)) * 0.4);
    }
};

// Encloses the area under the edge down to the bottom, sampling every 4 pixels. When width is not
// a multiple of 4, the line to (width, height) finishes the last stretch.
void bankPath(cairo_t* cr, Bank const& bank, double width, double height) {
    cairo_move_to(cr, 0, height);
    for (double x = 0; x <= width; x += 4)
        cairo_line_to(cr, x, bank.at(x, width));
    cairo_line_to(cr, width, height);
    cairo_close_path(cr);
}

void fillDown(cairo_t* cr, double y0, double y1, Rgb const& top, Rgb const& bottom) {
    resgen::fillVertical(cr, y0, y1, top.rgba(), bottom.rgba());
}

// A tapering blade drawn as a filled path. Its base of the given width is centred on (x, y), its
// tip is at (x + bend, y - length), and both sides curve in toward the tip.
void blade(cairo_t* cr, double x, double y, double length, double bend, double width,
           Rgb const& colour) {
    cairo_move_to(cr, x - width / 2, y);
    cairo_curve_to(cr, x - width / 3, y - length * 0.5, x + bend * 0.5, y - length * 0.8, x + bend,
                   y - length);
    cairo_curve_to(cr, x + bend * 0.4, y - length * 0.8, x + width / 3, y - length * 0.5,
                   x + width / 2, y);
    cairo_close_path(cr);
    resgen::setColour(cr, colour.rgba());
    cairo_fill(cr);
}

void flower(cairo_t* cr, double x, double y, double r, Rgb const& colour) {
    for (int i = 0; i < 5; ++i) {
        // Adding x to the angle turns each flower's petals differently, depending on its position.
        double a = i * 2 * M_PI / 5 + x;
        cairo_arc(cr, x + std::cos(a) * r * 0.6, y + std::sin(a) * r * 0.5, r * 0.55, 0, 2 * M_PI);
        // Every other petal is mixed 15 percent toward white.
        resgen::setColour(cr, colour.mix(Rgb{1, 1, 1}, 0.15 * (i % 2)).rgba());
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y, r * 0.35, 0, 2 * M_PI);
    resgen::setColour(cr, Rgb::hex(0xF2C230).rgba());
    cairo_fill(cr);
}

void meadow(cairo_t* cr, Scene const& scene, double width, double height, Random& random) {
    // The bank's edge runs from 0.86 of the height at the left to 0.97 at the right, with 8 pixels
    // of wobble.
    Bank bank{height * 0.86, height * 0.97, 8, scene.seed};
    Rgb g = scene.foregroundColour;
    bankPath(cr, bank, width, height);
    fillDown(cr, height * 0.84, height, g * 1.05, g * 0.55);
    // Blades from the back of the bank to the front, longer and darker toward the viewer.
    for (int i = 0; i < 2600; ++i) {
        double x = random.uniform(-5, width + 5);
        double top = bank.at(x, width);
        // Raising the unit value to the power 0.8 favours larger t, putting more blades lower
        // down. A larger t also makes a blade longer, wider and darker: t = 1 gives length 26 to
        // 36, width 3 and brightness 0.65.
        double t = std::pow(random.unit(), 0.8);
        double y = top + 3 + t * (height - top);
        double length = 6 + 20 * t + random.uniform(0, 10);
        Rgb c = g.mix(Rgb{0.85, 0.9, 0.4}, random.uniform(0, 0.35)) * (1.1 - 0.45 * t);
        blade(cr, x, y, length, random.uniform(-6, 6), 1.2 + 1.8 * t, c);
    }
    // Flowers are skipped when the scene has no flower colours. Their size grows with depth, from
    // 2.2 to 6.2.
    for (int i = 0; i < 170 && !scene.flowers.empty(); ++i) {
        double x = random.uniform(0, width);
        double top = bank.at(x, width);
        double t = random.unit();
        double y = top + 6 + t * (height - top - 6);
        Rgb c = scene.flowers[std::size_t(random.below(int(scene.flowers.size())))];
        flower(cr, x, y, 2.2 + 4 * t, c);
    }
}

void reeds(cairo_t* cr, Scene const& scene, double width, double height, Random& random) {
    Rgb g = scene.foregroundColour;
    for (double side : {0.0, 1.0}) {
        // Two clumps, centred near 8 and 90 percent of the width, each spread 14 percent of the
        // width to either side.
        double cx = side == 0 ? width * 0.08 : width * 0.9;
        double spread = width * 0.14;
        for (int i = 0; i < 160; ++i) {
            double x = cx + random.uniform(-spread, spread);
            // Blades shorten toward a clump's edge: full length (70 to 230) at the centre, 40
            // percent of it at the edge.
            double length = random.uniform(70, 230) * (1 - std::fabs(x - cx) / spread * 0.6);
            Rgb c = g.mix(Rgb{0.7, 0.65, 0.35}, random.uniform(0, 0.5)) * random.uniform(0.6, 1.1);
            // Reeds start 2 pixels below the bottom, so their bases are out of view.
            blade(cr, x, height + 2, length, random.uniform(-30, 30), random.uniform(2, 4.5), c);
            // About one reed in eight also gets a bulrush head, placed 90 percent of its length up
            // from the bottom.
            if (random.chance(0.12)) {
                // A bulrush head on its stalk.
                double hx = x + random.uniform(-4, 4), hy = height - length * 0.9;
                cairo_move_to(cr, x, height);
                cairo_line_to(cr, hx, hy - 12);
                cairo_set_line_width(cr, 1.5);
                resgen::setColour(cr, (g * 0.8).rgba());
                cairo_stroke(cr);
                resgen::roundedRect(cr, {hx - 3.5, hy, 7, 26}, 3.5);
                fillDown(cr, hy, hy + 26, Rgb::hex(0x7A5230), Rgb::hex(0x3E2816));
            }
        }
    }
}

void rock(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb const& colour, double side,
          Random& random) {
    // Nine random radius factors, one per outline point, are used by both the rock and its
    // reflection, so the two shapes match.
    std::vector<double> radii;
    for (int i = 0; i < 9; ++i)
        radii.push_back(random.uniform(0.86, 1.06));
    // sx and sy scale the outline around (cx, cy). (1, 1) gives the dome above cy; (1, -0.45)
    // flips it below cy and flattens it for the reflection.
    auto outline = [&](double sx, double sy) {
        cairo_new_path(cr);
        // A rounded dome: each point is pulled toward a circle by a curve through the next.
        for (int i = 0; i <= 8; ++i) {
            double a = M_PI + i * M_PI / 8;
            double k = radii[std::size_t(i)];
            double px = cx + std::cos(a) * rx * k * sx, py = cy + std::sin(a) * ry * k * sy;
            if (i == 0)
                cairo_move_to(cr, px, py);
            else {
                double am = a - M_PI / 16;
                // Both control points sit at the angle halfway back to the previous point, 8
                // percent beyond the two radii's average, which bulges each segment outward.
                double q = 1.08 * (radii[std::size_t(i - 1)] + k) / 2;
                cairo_curve_to(cr, cx + std::cos(am) * rx * q * sx, cy + std::sin(am) * ry * q * sy,
                               cx + std::cos(am) * rx * q * sx, cy + std::sin(am) * ry * q * sy, px,
                               py);
            }
        }
        cairo_close_path(cr);
    };
    // Its dark reflection in the water below it.
    outline(1, -0.45);
    resgen::setColour(cr, (colour * 0.25).rgba(0.55));
    cairo_fill(cr);
    outline(1, 1);
    // side is 1 or -1 and moves the highlight's centre half a radius toward the lit side.
    double lx = cx + side * rx * 0.5, ly = cy - ry * 0.8;
    cairo_pattern_t* g = cairo_pattern_create_radial(lx, ly, rx * 0.1, lx, ly, rx * 1.6);
    Rgb lit = colour * 1.35, dark = colour * 0.35;
    cairo_pattern_add_color_stop_rgb(g, 0, lit.r, lit.g, lit.b);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A wet line where the water laps at it.
    cairo_move_to(cr, cx - rx, cy);
    cairo_line_to(cr, cx + rx, cy);
    cairo_set_line_width(cr, 1.5);
    resgen::setColour(cr, Rgb{1, 1, 1}.rgba(0.35));
    cairo_stroke(cr);
}

void rocks(cairo_t* cr, Scene const& scene, double width, double height, double sunX,
           Random& random) {
    struct Stone {
        double x, y, rx, ry;
    };
    std::vector<Stone> stones;
    for (int i = 0; i < 9; ++i) {
        // Five stones go in the left 30 percent and four in the right 28 percent, leaving the
        // middle open.
        double x = i < 5 ? random.uniform(0, width * 0.3) : random.uniform(width * 0.72, width);
        double y = height * random.uniform(0.86, 1.0);
        // Size grows with depth: a stone at 0.86 of the height gets 30 + 70 * 0.3 = 51, and one at
        // the bottom gets 100.
        double size = 30 + 70 * (y / height - 0.8) * 5;
        stones.push_back({x, y, size * random.uniform(0.9, 1.4), size * random.uniform(0.7, 1.0)});
    }
    // Sorting by y draws the nearer, lower stones over the farther ones.
    std::sort(stones.begin(), stones.end(),
              [](Stone const& a, Stone const& b) { return a.y < b.y; });
    for (Stone const& s : stones)
        rock(cr, s.x, s.y, s.rx, s.ry, scene.foregroundColour, s.x < sunX ? 1 : -1, random);
}

void snowBank(cairo_t* cr, Scene const& scene, double width, double height, Random& random) {
    // Unlike the meadow, this bank rises to the right: its edge is at 0.93 of the height on the
    // left and 0.84 on the right.
    Bank bank{height * 0.93, height * 0.84, 6, scene.seed};
    bankPath(cr, bank, width, height);
    fillDown(cr, height * 0.84, height, Rgb{0.97, 0.97, 1.0}, Rgb{0.68, 0.74, 0.88});
    // Dry grass stems through the snow.
    for (int i = 0; i < 140; ++i) {
        double x = random.uniform(0, width);
        // Each stem starts somewhere between 4 pixels under the bank's edge and the bottom of the
        // picture.
        double y = bank.at(x, width) + random.uniform(4, height - bank.at(x, width));
        Rgb c = scene.foregroundColour * random.uniform(0.7, 1.2);
        blade(cr, x, y, random.uniform(10, 40), random.uniform(-8, 8), 1.4, c);
    }
}

} // namespace

// Foreground::None leaves the picture as it is.
void paintForeground(resgen::Picture& picture, Scene const& scene, double sunX, Random random) {
    cairo_t* cr = picture.cr();
    double width = picture.width(), height = picture.height();
    switch (scene.foreground) {
    case Foreground::None:
        break;
    case Foreground::Meadow:
        meadow(cr, scene, width, height, random);
        break;
    case Foreground::Reeds:
        reeds(cr, scene, width, height, random);
        break;
    case Foreground::Rocks:
        rocks(cr, scene, width, height, sunX, random);
        break;
    case Foreground::Snow:
        snowBank(cr, scene, width, height, random);
        break;
    }
}

} // namespace puzzlegen::landscape
