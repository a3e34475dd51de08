#include "tools/resgen/AppIcon.h"

#include "tools/resgen/Draw.h"
#include "tools/resgen/OutputFolder.h"
#include "tools/resgen/Palette.h"
#include "tools/resgen/Png.h"

#include <algorithm>
#include <string>

namespace resgen {

namespace {

using namespace palette;

// One piece of the emblem. Line widths follow the size, at least a pixel, so that the
// outlines stay visible at 16 pixels and do not turn heavy at 256.
void iconPiece(cairo_t* cr, Rect const& body, PieceSides const& sides, Rgba const& fill,
               double unit) {
    double const reach = 0.28 * body.h;
    piecePath(cr, body, sides);
    fillVertical(cr, body.y - reach, body.bottom() + reach, fill.lighter(0.25), fill.darker(0.2));
    if (unit >= 1) {
        // A light edge inside the top left gives the piece its bevel.
        cairo_save(cr);
        piecePath(cr, body, sides);
        cairo_clip(cr);
        piecePath(cr, body.moved(unit, unit), sides);
        cairo_set_line_width(cr, 1.5 * unit);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    piecePath(cr, body, sides);
    cairo_set_line_width(cr, std::max(1.0, unit));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, Rgba::hex(0x000000, 0.6));
    cairo_stroke(cr);
}

} // namespace

Picture appIcon(int size) {
    Picture p(size, size);
    cairo_t* cr = p.cr();
    double const unit = size / 64.0; // the icon is laid out on a 64-unit square
    bool const shadowed = size >= 32;
    // A clear margin all round, at least the outline's width so that small sizes keep clear
    // corners, and room below and to the right for the shadow.
    double const inset = std::max(1.5, 3 * unit);
    double const cell = (size - 2 * inset - (shadowed ? 2 * unit : 0)) / 2;
    // The outer sides are flat and every tab meets a blank, so the four make a square.
    Rgba const colours[4] = {kAccentDeep, Rgba::hex(0x4F7CC4), kGo, Rgba::hex(0xC64A3A)};
    PieceSides const sides[4] = {{0, 1, -1, 0}, {0, 0, 1, -1}, {1, -1, 0, 0}, {-1, 0, 0, 1}};

    if (shadowed) {
        roundedRect(cr, {inset + unit, inset + 2 * unit, 2 * cell, 2 * cell}, 2 * unit);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
    }
    for (int i = 0; i < 4; ++i) {
        Rect body{inset + (i % 2) * cell, inset + (i / 2) * cell, cell, cell};
        iconPiece(cr, body, sides[i], colours[i], unit);
    }
    return p;
}

void writeAppIcons(OutputFolder& out) {
    for (int size : kAppIconSizes) {
        std::string const folder = std::to_string(size) + "x" + std::to_string(size);
        out.write(folder + "/apps/tessaloon.png", encodePng(appIcon(size)));
    }
}

} // namespace resgen
