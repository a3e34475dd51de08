/*
 * Draws the three start-up pictures with cairo onto Picture surfaces, through the context that
 * p.cr() gives. The splash is built in layers, each painted over the last: a radial slate ground,
 * a faint lattice of piece outlines, the four-piece emblem, the title and subtitle, and a brass
 * frame. The logo and the overlay are each a single small drawing.
 */
#include "tools/resgen/Splash.h"

#include "tools/resgen/Draw.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/Noise.h"
#include "tools/resgen/Palette.h"

#include <cmath>

namespace resgen {

namespace {

using namespace layout;
using namespace palette;

// Faint piece outlines over the whole splash.
void pieceLattice(cairo_t* cr) {
    constexpr double kCell = 64;
    // The range starts one cell before the picture and ends at or past its far edge, so the
    // outlines run off every side instead of stopping short.
    for (int row = -1; row <= kSplashH / kCell; ++row)
        for (int col = -1; col <= kSplashW / kCell; ++col) {
            // Neighbouring cells get opposite signs on all four sides. For odd negative sums, (row
            // + col) % 2 is -1, which still differs from 0, so the pattern holds there too.
            int s = (row + col) % 2 == 0 ? 1 : -1;
            piecePath(cr, {col * kCell, row * kCell, kCell, kCell}, {s, s, s, s});
        }
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
    cairo_stroke(cr);
}

// Four pieces fitted together, the game's emblem.
void emblem(cairo_t* cr, double cx, double top, double cell) {
    Rgba const colours[4] = {kAccentDeep, Rgba::hex(0x4F7CC4), kGo, Rgba::hex(0xC64A3A)};
    PieceSides const sides[4] = {{0, 1, -1, 0}, {0, 0, 1, -1}, {1, -1, 0, 0}, {-1, 0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row, so the 2 x 2 block spans cx - cell to cx +
        // cell and is centred on cx.
        Rect body{cx - cell + (i % 2) * cell, top + (i / 2) * cell, cell, cell};
        // A translucent black copy, offset 3 right and 4 down, is filled first, so the coloured
        // piece drawn next covers all of it except a lower right edge.
        piecePath(cr, body.moved(3, 4), sides[i]);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        pieceShape(cr, body, sides[i], colours[i], Rgba::hex(0x000000, 0.55));
    }
}

} // namespace

Picture splashPicture() {
    Picture p(kSplashW, kSplashH);
    cairo_t* cr = p.cr();
    cairo_pattern_t* ground =
        cairo_pattern_create_radial(kSplashW / 2.0, 170, 40, kSplashW / 2.0, 240, 420);
    cairo_pattern_add_color_stop_rgb(ground, 0, kSlateLight.r, kSlateLight.g, kSlateLight.b);
    cairo_pattern_add_color_stop_rgb(ground, 1, kSlateDark.r * 0.6, kSlateDark.g * 0.6,
                                     kSlateDark.b * 0.6);
    cairo_set_source(cr, ground);
    cairo_paint(cr);
    cairo_pattern_destroy(ground);
    pieceLattice(cr);

    emblem(cr, kSplashW / 2.0, 70, 52);
    drawText(cr, "Tessaloon", {0, 196, double(kSplashW), 80},
             TextStyle{}.sized(68).bold().shadowed(Rgba::hex(0x000000, 0.8)));
    drawText(cr, "a jigsaw puzzle game", {0, 272, double(kSplashW), 30},
             TextStyle{}.sized(20).coloured(kBrassLight));

    // A thin brass rule frames the picture.
    cairo_rectangle(cr, 6.5, 6.5, kSplashW - 13.0, kSplashH - 13.0);
    cairo_set_line_width(cr, 1);
    setColour(cr, kBrass.withAlpha(0.6));
    cairo_stroke(cr);
    return p;
}

Picture smallLogo() {
    Picture p(kLogoW, kLogoH);
    cairo_t* cr = p.cr();
    pieceShape(cr, {8, 14, 20, 20}, {1, 1, -1, 0}, kAccentDeep, kBrassDeep);
    drawText(cr, "Tessaloon", {38, 4, kLogoW - 40.0, 40},
             TextStyle{}.sized(24).bold().coloured(kBrassLight).shadowed(Rgba::hex(0, 0.8)),
             Align::Left);
    return p;
}

Picture loadingOverlay() {
    Picture p(kOverlayW, kOverlayH);
    cairo_t* cr = p.cr();
    roundedRect(cr, {1, 1, kOverlayW - 2.0, kOverlayH - 2.0}, kOverlayH / 2.0 - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    setColour(cr, kBrass.withAlpha(0.8));
    cairo_stroke(cr);
    drawText(cr, "Loading...", {0, 0, double(kOverlayW), double(kOverlayH)},
             TextStyle{}.sized(24).bold().coloured(kAccent.lighter(0.3)).shadowed());
    return p;
}

} // namespace resgen
