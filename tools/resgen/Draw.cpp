/*
 * Implements the drawing kit on Cairo. roundedRect and piecePath only add a path, which callers
 * then fill, clip or stroke. Because filling and stroking clear the path, the same path is often
 * built again for each step. Functions that change the clip, the transform or the line caps wrap
 * the change in cairo_save and cairo_restore. panel, the buttons and the check box build their
 * looks from roundedRect, fillVertical and panel.
 */
#include "tools/resgen/Draw.h"

#include "tools/resgen/Noise.h"
#include "tools/resgen/Palette.h"

#include <algorithm>
#include <cmath>

namespace resgen {

void setColour(cairo_t* cr, Rgba const& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, Rect const& r, double radius) {
    roundedRect(cr, r, radius, radius, radius, radius);
}

void roundedRect(cairo_t* cr, Rect const& r, double tl, double tr, double br, double bl) {
    // Radii are capped at half the shorter side so that arcs cannot overlap: a 10 x 40 rectangle
    // with radius 8 gets corners of 5.
    double limit = std::min(r.w, r.h) / 2;
    tl = std::min(tl, limit);
    tr = std::min(tr, limit);
    br = std::min(br, limit);
    bl = std::min(bl, limit);
    // Starting a new sub-path stops cairo_arc from joining the first arc to an earlier current
    // point with a line.
    cairo_new_sub_path(cr);
    // Arcs run clockwise from the top right; a radius of 0 gives a square corner at that point.
    cairo_arc(cr, r.right() - tr, r.y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, r.right() - br, r.bottom() - br, br, 0, M_PI / 2);
    cairo_arc(cr, r.x + bl, r.bottom() - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + tl, r.y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, Rgba const& top, Rgba const& bottom) {
    // The gradient runs along y in user space, so its colours are fixed to rows y0 to y1 whatever
    // the path's shape.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

namespace {

void panelPath(cairo_t* cr, Rect const& r, PanelStyle const& s) {
    auto corner = [&s](int i) { return s.corners[i] < 0 ? s.radius : s.corners[i]; };
    roundedRect(cr, r, corner(0), corner(1), corner(2), corner(3));
}

} // namespace

void panel(cairo_t* cr, Rect const& r, PanelStyle const& s) {
    double half = s.borderWidth / 2;
    // The border is stroked on the path's centre line, so insetting by half its width keeps the
    // stroke inside r: with width 2 the path lies 1 pixel in.
    Rect body = r.inset(half);
    panelPath(cr, body, s);
    // The gradient spans all of r, not just the inset body.
    fillVertical(cr, r.y, r.bottom(), s.top, s.bottom);
    if (s.highlight.a > 0) {
        // A light line just inside the top edge gives the panel its bevel.
        cairo_save(cr);
        panelPath(cr, body, s);
        cairo_clip(cr);
        PanelStyle inner = s;
        // The highlight path lies borderWidth further inside, so its radii shrink by the same
        // amount to stay concentric. Corners that defer to radius stay negative and so pick up the
        // reduced radius.
        inner.radius = std::max(0.0, s.radius - s.borderWidth);
        for (double& c : inner.corners)
            c = c < 0 ? -1 : std::max(0.0, c - s.borderWidth);
        // Moving down half a pixel puts the 1-pixel line on pixel centres along the top edge, and
        // the clip cuts it to the panel's inside.
        panelPath(cr, body.inset(s.borderWidth).moved(0, 0.5), inner);
        cairo_set_line_width(cr, 1);
        setColour(cr, s.highlight);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The border is stroked last so that it covers the edges of the fill and of the highlight.
    if (s.borderWidth > 0) {
        panelPath(cr, body, s);
        cairo_set_line_width(cr, s.borderWidth);
        setColour(cr, s.border);
        cairo_stroke(cr);
    }
}

void woodGrain(cairo_t* cr, Rect const& r, double radius, double strength) {
    // Streaks along x: noise stretched far along the grain, bent gently by a slower noise.
    int w = int(std::ceil(r.w)), h = int(std::ceil(r.h));
    if (w < 1 || h < 1)
        return;
    Picture grain(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double bend = noise::smooth(x / 64.0, y / 64.0, 1 << 20, 1 << 20, 41) * 6;
            // x is scaled by 1/48 and y by 1/2.5, so the noise changes far faster down than
            // across, which draws long horizontal streaks; bend shifts the row that is sampled.
            double streak = noise::smooth(x / 48.0, (y + bend) / 2.5, 1 << 20, 1 << 20, 42);
            // x / 3 is integer division, so each fleck spans three pixels across.
            double fleck = noise::hash(x / 3, y, 43);
            // Subtracting 0.5 makes positive values lighten with a pale warm colour and negative
            // ones darken with black, with opacity equal to the distance from zero times strength.
            double v = streak * 0.8 + fleck * 0.2 - 0.5;
            grain.setPixel(x, y,
                           v > 0 ? Rgba{1, 0.9, 0.75, v * strength} : Rgba{0, 0, 0, -v * strength});
        }
    cairo_save(cr);
    roundedRect(cr, r, radius);
    cairo_clip(cr);
    cairo_set_source_surface(cr, grain.surface(), r.x, r.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

void softShadow(cairo_t* cr, Rect const& r, double radius, double spread, double alpha) {
    // Concentric translucent outlines approximate a blurred edge.
    int steps = std::max(1, int(spread));
    // The largest ring is filled first. Each ring grows the shape by i pixels, and its alpha is
    // alpha * (1 - t)^2 / 2, so the outermost ring (t = 1) is clear and the rings pile up toward
    // the shape. The shape itself is then filled at full alpha.
    for (int i = steps; i >= 1; --i) {
        double t = double(i) / steps;
        roundedRect(cr, r.inset(-i), radius + i);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha * (1 - t) * (1 - t) / 2);
        cairo_fill(cr);
    }
    roundedRect(cr, r, radius);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_fill(cr);
}

PanelStyle plateStyle(Look look, double radius) {
    using namespace palette;
    PanelStyle s;
    s.radius = radius;
    switch (look) {
    case Look::Normal:
        s.top = kBrassLight;
        s.bottom = kBrass;
        s.border = kBrassDeep;
        break;
    case Look::Hover:
        s.top = kBrassLight.lighter(0.5);
        s.bottom = kBrassLight.mix(kAccent, 0.35);
        s.border = kAccentDeep;
        break;
    case Look::Selected:
        s.top = kAccent.lighter(0.2);
        s.bottom = kAccentDeep;
        s.border = kBrassDeep;
        s.highlight = Rgba::hex(0xFFFFFF, 0.5);
        break;
    case Look::Disabled:
        s.top = kDisabledLight;
        s.bottom = kDisabled;
        s.border = kDisabledText;
        s.highlight = Rgba::hex(0xFFFFFF, 0.2);
        break;
    }
    return s;
}

Rgba plateTextColour(Look look) {
    return look == Look::Disabled ? palette::kDisabledText : palette::kInk;
}

void plateButton(cairo_t* cr, Rect const& cell, Look look, std::string const& label,
                 double fontSize) {
    Rect plate = cell.inset(1);
    // A plate on the board needs a dark rim to stand off any background colour.
    roundedRect(cr, plate.moved(0, 1), 6);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    panel(cr, plate, plateStyle(look));
    TextStyle text;
    text.size = fontSize;
    text.weight = Fonts::Weight::Bold;
    text.colour = plateTextColour(look);
    if (look != Look::Disabled)
        text = text.shadowed(Rgba::hex(0xFFFFFF, 0.45));
    drawText(cr, label, plate.inset(6, 0), text);
}

Picture plateButtonSheet(int width, int height, std::vector<Look> const& rows,
                         std::string const& label, double fontSize) {
    return drawSheet(width, height, 1, int(rows.size()), [&](cairo_t* cr, int row) {
        // The bottom pixel row is left for the rim shadow.
        plateButton(cr, {0, 0, double(width), double(height) - 1}, rows[std::size_t(row)], label,
                    fontSize);
    });
}

void checkBox(cairo_t* cr, Rect const& box, Look look) {
    using namespace palette;
    PanelStyle s;
    s.radius = 3;
    s.top = look == Look::Disabled ? kDisabled : kBrassLight.darker(0.08);
    s.bottom = look == Look::Disabled ? kDisabledLight : kBrassLight;
    s.border = look == Look::Hover ? kAccent : look == Look::Disabled ? kDisabledText : kBrassDeep;
    s.borderWidth = look == Look::Hover ? 2 : 1.5;
    s.highlight = Rgba::hex(0x000000, 0.18); // an inner shadow: the box is sunk
    panel(cr, box, s);
}

void tickMark(cairo_t* cr, Rect const& box, Rgba const& colour, double lineWidth) {
    cairo_save(cr);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, box.x + box.w * 0.18, box.y + box.h * 0.55);
    cairo_line_to(cr, box.x + box.w * 0.42, box.y + box.h * 0.78);
    cairo_line_to(cr, box.x + box.w * 0.84, box.y + box.h * 0.22);
    setColour(cr, colour);
    cairo_stroke(cr);
    cairo_restore(cr);
}

namespace {

// Rotation angle that turns a shape drawn pointing up into the direction.
double angleOf(Direction d) {
    switch (d) {
    case Direction::Up:
        return 0;
    case Direction::Right:
        return M_PI / 2;
    case Direction::Down:
        return M_PI;
    case Direction::Left:
        return 3 * M_PI / 2;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

} // namespace

void chevron(cairo_t* cr, double cx, double cy, double size, Direction d, Rgba const& colour,
             double lineWidth) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angleOf(d));
    // The chevron is drawn pointing up around the origin, size wide and size / 2 tall, and the
    // rotation turns it into place.
    cairo_move_to(cr, -size / 2, size / 4);
    cairo_line_to(cr, 0, -size / 4);
    cairo_line_to(cr, size / 2, size / 4);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, colour);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void triangle(cairo_t* cr, double cx, double cy, double size, Direction d, Rgba const& colour) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angleOf(d));
    // The apex is at -size / 2 and the base at 0.4 size, so the triangle is 0.9 size tall.
    cairo_move_to(cr, 0, -size / 2);
    cairo_line_to(cr, size / 2, size / 2 * 0.8);
    cairo_line_to(cr, -size / 2, size / 2 * 0.8);
    cairo_close_path(cr);
    setColour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

void roundButton(cairo_t* cr, double cx, double cy, double radius, Look look) {
    PanelStyle s = plateStyle(look, radius);
    // Like the plate's rim, the shadow disc sits one pixel below the knob.
    cairo_arc(cr, cx, cy + 1, radius, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    // roundedRect caps the corner radius at half the side, so a panel on the 2r square with corner
    // radius r is a full circle.
    panel(cr, {cx - radius, cy - radius, 2 * radius, 2 * radius}, s);
}

namespace {

// One side of a piece from (x0, y0) to (x1, y1); the tab bulges to the left of the direction of
// travel, which is outside for a path that runs clockwise on the screen.
void pieceSide(cairo_t* cr, double x0, double y0, double x1, double y1, int kind) {
    if (kind == 0) {
        cairo_line_to(cr, x1, y1);
        return;
    }
    double dx = x1 - x0, dy = y1 - y0;
    // Turning (dx, dy) a quarter turn gives the normal. kind -1 flips it, so a blank is the same
    // knob pressed inward.
    double nx = dy * kind, ny = -dx * kind; // outward normal, as long as the side
    auto at = [&](double u, double v, double& px, double& py) {
        px = x0 + dx * u + nx * v;
        py = y0 + dy * u + ny * v;
    };
    // The classic knob: a narrow neck and a round head, as Bezier curves in side coordinates.
    static constexpr double kCurve[][6] = {{0.41, 0.00, 0.43, 0.05, 0.40, 0.10},
                                           {0.34, 0.20, 0.40, 0.28, 0.50, 0.28},
                                           {0.60, 0.28, 0.66, 0.20, 0.60, 0.10},
                                           {0.57, 0.05, 0.59, 0.00, 0.63, 0.00}};
    double px, py;
    // The knob spans u from 0.37 to 0.63 along the side and reaches v = 0.28 outward, which is the
    // reach stated for piecePath.
    at(0.37, 0, px, py);
    cairo_line_to(cr, px, py);
    for (auto const& c : kCurve) {
        double ax, ay, bx, by, ex, ey;
        at(c[0], c[1], ax, ay);
        at(c[2], c[3], bx, by);
        at(c[4], c[5], ex, ey);
        cairo_curve_to(cr, ax, ay, bx, by, ex, ey);
    }
    cairo_line_to(cr, x1, y1);
}

} // namespace

void piecePath(cairo_t* cr, Rect const& b, PieceSides const& s) {
    cairo_new_sub_path(cr);
    // The sides run clockwise on screen (y down), so the left normal of each side points outward,
    // as pieceSide requires.
    cairo_move_to(cr, b.x, b.y);
    pieceSide(cr, b.x, b.y, b.right(), b.y, s.top);
    pieceSide(cr, b.right(), b.y, b.right(), b.bottom(), s.right);
    pieceSide(cr, b.right(), b.bottom(), b.x, b.bottom(), s.bottom);
    pieceSide(cr, b.x, b.bottom(), b.x, b.y, s.left);
    cairo_close_path(cr);
}

void pieceShape(cairo_t* cr, Rect const& body, PieceSides const& sides, Rgba const& fill,
                Rgba const& outline) {
    // The gradient reaches 0.28 of the side beyond the body so that tabs above and below are
    // shaded along it, not flat at the end colours.
    double reach = 0.28 * body.h;
    piecePath(cr, body, sides);
    fillVertical(cr, body.y - reach, body.bottom() + reach, fill.lighter(0.25), fill.darker(0.15));
    cairo_save(cr);
    piecePath(cr, body, sides);
    cairo_clip(cr);
    // The path moved one pixel right and down, stroked and clipped to the piece, leaves a light
    // line only along the inside of the top and left edges.
    piecePath(cr, body.moved(1, 1), sides);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_stroke(cr);
    cairo_restore(cr);
    piecePath(cr, body, sides);
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, outline);
    cairo_stroke(cr);
}

Picture blankPicture() {
    return Picture(1, 1);
}

Picture tickPicture(int size) {
    Picture p(size, size);
    // Insetting by 2 pixels keeps the round caps of the 3-pixel line, which reach 1.5 pixels past
    // the ends, inside the picture.
    tickMark(p.cr(), {2, 2, size - 4.0, size - 4.0}, palette::kGo.darker(0.25), 3);
    return p;
}

} // namespace resgen
