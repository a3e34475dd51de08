/*
 * Draws a sample category's tab picture. tools::CategoryTab draws the tab with the name, and then
 * one of three small icons is painted into that tab's icon box. The icons are plain Cairo paths,
 * filled on the tab picture's own context in the palette's ink and deep accent colours.
 */
#include "tools/puzzlegen/CategoryLabel.h"

#include "tools/common/CategoryTab.h"
#include "tools/resgen/Draw.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/Palette.h"

#include <cmath>

namespace puzzlegen {

namespace {

using namespace resgen;

void landscapeIcon(cairo_t* cr, Rect const& r, Rgba const& ink) {
    // A sun in the upper right comes first, in the accent colour, and then a range of peaks
    // running from the bottom left to the bottom right is filled over it in ink.
    cairo_arc(cr, r.x + r.w * 0.72, r.y + r.h * 0.3, r.w * 0.13, 0, 2 * M_PI);
    setColour(cr, palette::kAccentDeep);
    cairo_fill(cr);
    cairo_move_to(cr, r.x, r.bottom());
    cairo_line_to(cr, r.x + r.w * 0.35, r.y + r.h * 0.3);
    cairo_line_to(cr, r.x + r.w * 0.55, r.y + r.h * 0.62);
    cairo_line_to(cr, r.x + r.w * 0.7, r.y + r.h * 0.48);
    cairo_line_to(cr, r.right(), r.bottom());
    cairo_close_path(cr);
    setColour(cr, ink);
    cairo_fill(cr);
}

void fractalIcon(cairo_t* cr, Rect const& r, Rgba const& ink) {
    // A spiral of shrinking dots.
    double cx = r.centreX(), cy = r.centreY();
    for (int i = 0; i < 14; ++i) {
        // Each dot sits 0.86 times as far from the centre as the one before and 0.75 radians
        // further round, and its radius shrinks from 2.6 by 0.9 a step. Dot 0 is at 0.48 of the
        // box width from the centre, and dot 13 is at about 0.07 of it.
        double a = i * 0.75, d = r.w * 0.48 * std::pow(0.86, i);
        cairo_arc(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, 2.6 * std::pow(0.9, i), 0,
                  2 * M_PI);
        setColour(cr, i % 2 ? palette::kAccentDeep : ink);
        cairo_fill(cr);
    }
}

void patternIcon(cairo_t* cr, Rect const& r, Rgba const& ink) {
    // A three by three grid with a step of a third of the box width, used for rows too. Each
    // square is inset half a pixel and 1.5 pixels short of its cell, so neighbours stand apart;
    // odd indices take the accent colour, which gives a chequer.
    double s = r.w / 3;
    for (int i = 0; i < 9; ++i) {
        roundedRect(cr, {r.x + (i % 3) * s + 0.5, r.y + (i / 3) * s + 0.5, s - 1.5, s - 1.5}, 1.5);
        setColour(cr, i % 2 ? palette::kAccentDeep : ink);
        cairo_fill(cr);
    }
}

} // namespace

resgen::Picture categoryLabel(std::string const& name, LabelIcon icon) {
    Picture p = tools::CategoryTab::draw(name);
    cairo_t* cr = p.cr();
    Rect const iconBox = tools::CategoryTab::kIconBox;
    Rgba ink = palette::kInk;
    // Each of the three LabelIcon values has its own case, drawn over the tab that CategoryTab has
    // already drawn.
    switch (icon) {
    case LabelIcon::Landscape:
        landscapeIcon(cr, iconBox, ink);
        break;
    case LabelIcon::Fractal:
        fractalIcon(cr, iconBox, ink);
        break;
    case LabelIcon::Pattern:
        patternIcon(cr, iconBox, ink);
        break;
    }
    return p;
}

} // namespace puzzlegen
