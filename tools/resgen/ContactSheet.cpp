/*
 * Builds one review picture out of many pictures. For each entry, layoutEntry places its frames in
 * rows that fit the 1700-pixel sheet. makeContactSheet then packs the entries onto shelves from
 * left to right, starting a new shelf when the next entry would cross the right margin. The
 * sheet's height is known only after every entry is placed, so the picture is created then, and
 * drawEntry paints each entry over a checkerboard or its background colour. A 1 x 1 picture lends
 * a Cairo context for measuring title text.
 */
#include "tools/resgen/ContactSheet.h"

#include "tools/resgen/Draw.h"
#include "tools/resgen/Palette.h"

#include <algorithm>

namespace resgen {

namespace {

constexpr int kSheetWidth = 1700;
constexpr int kMargin = 16;
constexpr int kGap = 6;      // between frames
constexpr int kSpacing = 18; // between entries
constexpr int kTitleH = 20;
constexpr double kTitleSize = 12;

struct Frame {
    int sx, sy, w, h; // where the frame lies in its picture
    int x, y;         // where it goes on the sheet, relative to the entry
};

struct Placed {
    ContactEntry const* entry;
    std::vector<Frame> frames;
    int x = 0, y = 0, w = 0, h = 0;
};

// Lays the frames of an entry out in rows no wider than the sheet.
Placed layoutEntry(cairo_t* cr, ContactEntry const& e) {
    Placed p{&e, {}, 0, 0, 0, 0};
    // Frames are equal cells: a 64 x 32 picture with cols 4 and rows 2 gives 16 x 16 frames, and
    // any remainder of the division is not shown.
    int fw = e.picture->width() / e.cols, fh = e.picture->height() / e.rows;
    int repeat = e.tile ? 2 : 1;
    int x = 0, y = kTitleH, rowH = 0;
    for (int f = 0; f < e.cols * e.rows; ++f) {
        int w = fw * repeat, h = fh * repeat;
        // The x > 0 test keeps at least one frame on each row, so a frame wider than the sheet is
        // still placed, alone on its row.
        if (x > 0 && x + w > kSheetWidth - 2 * kMargin) {
            x = 0;
            y += rowH + kGap;
            rowH = 0;
        }
        p.frames.push_back({(f % e.cols) * fw, (f / e.cols) * fh, fw, fh, x, y});
        x += w + kGap;
        rowH = std::max(rowH, h);
        // x already includes the gap after the last frame, so that gap is taken back when
        // measuring the width.
        p.w = std::max(p.w, x - kGap);
    }
    p.h = y + rowH;
    TextStyle title = TextStyle{}.sized(kTitleSize).bold();
    p.w = std::max(p.w, int(textWidth(cr, e.title, title)) + 4);
    // The width is capped so that a long title or a wide frame cannot push the next entry past the
    // sheet's right margin.
    p.w = std::min(p.w, kSheetWidth - 2 * kMargin);
    return p;
}

// Most of the artwork is light on dark ground, so transparency shows as dark squares.
void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    setColour(cr, Rgba::hex(0x4C4C4C));
    cairo_paint(cr);
    setColour(cr, Rgba::hex(0x5E5E5E));
    for (int j = 0; j * 8 < h; ++j)
        for (int i = (j % 2); i * 8 < w; i += 2)
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawEntry(cairo_t* cr, Placed const& p) {
    ContactEntry const& e = *p.entry;
    drawText(cr, e.title, {double(p.x), double(p.y), double(p.w), kTitleH - 4.0},
             TextStyle{}.sized(kTitleSize).bold().coloured(palette::kInk), Align::Left);
    int repeat = e.tile ? 2 : 1;
    for (Frame const& f : p.frames) {
        double fx = p.x + f.x, fy = p.y + f.y;
        if (e.background) {
            cairo_rectangle(cr, fx, fy, f.w * repeat, f.h * repeat);
            setColour(cr, *e.background);
            cairo_fill(cr);
        } else {
            checkerboard(cr, fx, fy, f.w * repeat, f.h * repeat);
        }
        // A tile shows its frame 2 x 2. Each copy is clipped to its own cell, and the picture is
        // offset by the frame's source corner so that the frame lands at the cell's corner.
        for (int r = 0; r < repeat * repeat; ++r) {
            double ox = fx + (r % repeat) * f.w, oy = fy + (r / repeat) * f.h;
            cairo_save(cr);
            cairo_rectangle(cr, ox, oy, f.w, f.h);
            cairo_clip(cr);
            cairo_set_source_surface(cr, e.picture->surface(), ox - f.sx, oy - f.sy);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}

} // namespace

Picture makeContactSheet(std::vector<ContactEntry> const& entries) {
    Picture measure(1, 1);
    std::vector<Placed> placed;
    int x = kMargin, y = kMargin, shelfH = 0;
    for (ContactEntry const& e : entries) {
        Placed p = layoutEntry(measure.cr(), e);
        // As with frames, the first entry on a shelf is always placed, however wide it is.
        if (x > kMargin && x + p.w > kSheetWidth - kMargin) {
            x = kMargin;
            y += shelfH + kSpacing;
            shelfH = 0;
        }
        p.x = x;
        p.y = y;
        x += p.w + kSpacing;
        shelfH = std::max(shelfH, p.h);
        placed.push_back(std::move(p));
    }
    // The height is where the last shelf ends plus the bottom margin.
    Picture sheet(kSheetWidth, y + shelfH + kMargin);
    cairo_t* cr = sheet.cr();
    setColour(cr, Rgba::hex(0xF4F1EA));
    cairo_paint(cr);
    for (Placed const& p : placed)
        drawEntry(cr, p);
    return sheet;
}

} // namespace resgen
