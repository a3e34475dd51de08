/*
 * Draws the translucent board-pattern tiles, each kPatternTile pixels square. Each pattern draws
 * its shapes through wrapped, which repeats them at the eight neighbouring tile offsets as well,
 * so a shape crossing one edge comes back in through the opposite edge. boardPattern maps the
 * game's pattern number to one of these drawers.
 */
#include "tools/resgen/Patterns.h"

#include "tools/resgen/Draw.h"
#include "tools/resgen/Layout.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace resgen {

namespace {

using layout::kPatternTile;

// Draws `draw` at the nine positions around the tile so that shapes crossing an edge reappear
// on the opposite side and the tile repeats without seams.
template <typename Draw>
void wrapped(cairo_t* cr, Draw const& draw) {
    // dx and dy run over -1, 0 and 1, giving offsets of -64, 0 and 64: a dot at x = 62 with radius
    // 3 reaches 65, and its copy at x = -2 fills in the left edge.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            cairo_save(cr);
            cairo_translate(cr, dx * kPatternTile, dy * kPatternTile);
            draw(cr);
            cairo_restore(cr);
        }
}

Picture patternWeave() {
    Picture p(kPatternTile, kPatternTile);
    wrapped(p.cr(), [](cairo_t* cr) {
        cairo_set_line_width(cr, 3);
        // Parallel diagonals 16 pixels apart; 16 divides 64, so they line up across tile edges,
        // and starting at k = -4 covers lines that begin left of the tile but still cross it.
        for (int k = -4; k <= 4; ++k) {
            cairo_move_to(cr, k * 16, 0);
            cairo_line_to(cr, k * 16 + kPatternTile, kPatternTile);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1);
        // A second, thinner and darker set slanting the other way, giving the crossed weave.
        for (int k = 0; k <= 8; ++k) {
            cairo_move_to(cr, k * 16, 0);
            cairo_line_to(cr, k * 16 - kPatternTile, kPatternTile);
        }
        cairo_set_source_rgba(cr, 0, 0, 0, 0.05);
        cairo_stroke(cr);
    });
    return p;
}

Picture patternDots() {
    Picture p(kPatternTile, kPatternTile);
    wrapped(p.cr(), [](cairo_t* cr) {
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                // Odd rows move 8 pixels right, staggering the dots; four rows of 16 fill 64
                // pixels, so row 4 would be even again and the stagger repeats.
                double x = col * 16 + (row % 2) * 8 + 4, y = row * 16 + 8;
                // A dark copy one pixel down and right is filled first, so the light dot drawn
                // over it seems to cast a shadow.
                cairo_arc(cr, x + 1, y + 1, 3, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
                cairo_fill(cr);
                cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
                cairo_fill(cr);
            }
    });
    return p;
}

Picture patternDiamonds() {
    Picture p(kPatternTile, kPatternTile);
    wrapped(p.cr(), [](cairo_t* cr) {
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                // Centres at 16 and 48 with a half-diagonal of 16, so the four diamonds touch the
                // edges of their 32-pixel cells.
                double cx = col * 32 + 16, cy = row * 32 + 16;
                cairo_move_to(cr, cx, cy - 16);
                cairo_line_to(cr, cx + 16, cy);
                cairo_line_to(cr, cx, cy + 16);
                cairo_line_to(cr, cx - 16, cy);
                cairo_close_path(cr);
                if ((row + col) % 2 == 0)
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
                else
                    cairo_set_source_rgba(cr, 0, 0, 0, 0.06);
                // fill_preserve keeps the diamond's path so that the outline below strokes the
                // same shape.
                cairo_fill_preserve(cr);
                cairo_set_line_width(cr, 1);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
                cairo_stroke(cr);
            }
    });
    return p;
}

// Faint piece outlines: a 2 x 2 block of pieces whose tabs alternate, so that the tile repeats.
Picture patternPieces() {
    Picture p(kPatternTile, kPatternTile);
    wrapped(p.cr(), [](cairo_t* cr) {
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                // The sign flips between neighbouring cells, also across the tile edge: column 1
                // has the opposite parity to the next tile's column 0.
                int s = (row + col) % 2 == 0 ? 1 : -1;
                piecePath(cr, {col * 32.0, row * 32.0, 32, 32}, {s, s, s, s});
            }
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.10);
        // A dark line first, then a thinner light line on the same path, so each outline has a
        // dark rim.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 0.8);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        cairo_stroke(cr);
    });
    return p;
}

} // namespace

// Only 1, 2, 3 and 5 have tiles; every other number, 4 included, reaches the throw.
Picture boardPattern(int n) {
    switch (n) {
    case 1:
        return patternWeave();
    case 2:
        return patternDots();
    case 3:
        return patternDiamonds();
    case 5:
        return patternPieces();
    }
    throw std::invalid_argument("no board pattern " + std::to_string(n));
}

} // namespace resgen
