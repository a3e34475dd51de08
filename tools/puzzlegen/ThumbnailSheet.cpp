/*
 * Lays out one review picture for all written categories. The sheet's height is first summed from
 * each category's row count. A second walk then draws each label on a plate-styled tab and the
 * puzzles' thumbnails in a six-column grid. The thumbnails are decoded from the same JPEG bytes
 * the packs store. The sizing loop and the drawing loop use the same arithmetic and must stay in
 * step, or content is cut off or space is left blank.
 */
#include "tools/puzzlegen/ThumbnailSheet.h"

#include "tools/makepack/Picture.h"
#include "tools/puzzlegen/Raster.h"
#include "tools/resgen/Draw.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/Palette.h"

#include <algorithm>

namespace puzzlegen {

namespace {

using namespace resgen;

constexpr int kColumns = 6;
// All sizes are in pixels. Each category takes kTabRowH for its tab, then kCellH + kGap for each
// row, then one more kGap.
constexpr int kCellW = 128, kCellH = 120; // a gallery thumbnail with its name row
constexpr int kGap = 14, kMargin = 20, kTabRowH = 52;

// Decodes the three-byte-per-pixel JPEG into a drawable picture, scaling each channel from 0 to
// 255 down to 0 to 1.
Picture pictureOf(std::vector<std::uint8_t> const& jpeg) {
    makepack::Picture rgb = makepack::Picture::decode(jpeg);
    Picture p(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            std::uint8_t const* px = rgb.row(y) + x * 3;
            raster::setPixel(p, x, y, {px[0] / 255.0, px[1] / 255.0, px[2] / 255.0});
        }
    // Tells cairo the surface's pixels were written directly, so it does not paint from stale
    // cached contents.
    cairo_surface_mark_dirty(p.surface());
    return p;
}

// One thumbnail as the gallery draws it: centred in 124 x 92 on its bottom, in a 2-pixel
// white frame, the name below in white with a dark shadow.
void thumbnail(cairo_t* cr, double x, double y, WrittenCategory::Puzzle const& puzzle) {
    Picture thumb = pictureOf(puzzle.thumbnail);
    // A thumbnail narrower than 124 is centred; a wider one starts at x. For example, 120 x 90
    // gives a 124 x 94 frame at (x + 2, y + 2), with the image inset 2 pixels inside it.
    double fx = x + (124 - std::min(thumb.width(), 124)) / 2.0;
    double fy = y + 92 - thumb.height();
    cairo_rectangle(cr, fx, fy, thumb.width() + 4, thumb.height() + 4);
    setColour(cr, Rgba::hex(layout::kThumbFrameColour));
    cairo_fill(cr);
    cairo_set_source_surface(cr, thumb.surface(), fx + 2, fy + 2);
    cairo_paint(cr);
    TextStyle name = TextStyle{}.sized(12).coloured(Rgba::hex(layout::kThumbNameColour));
    name = name.shadowed(Rgba::hex(layout::kThumbShadowColour));
    // The frame's bottom is at y + 96, so the 18-pixel name box starts 4 pixels below it.
    drawText(cr, puzzle.name, {x + 2, y + 100, 124, 18}, name);
}

} // namespace

Picture makeThumbnailSheet(std::vector<WrittenCategory> const& categories) {
    // The width is fixed by the columns: 2 * 20 + 6 * 128 + 5 * 14 = 878 pixels.
    int width = 2 * kMargin + kColumns * kCellW + (kColumns - 1) * kGap;
    int height = kMargin;
    for (WrittenCategory const& c : categories) {
        // Rows round up, so 7 puzzles need 2 rows. A category with no puzzles still takes its tab
        // row and a gap.
        int rows = (int(c.puzzles.size()) + kColumns - 1) / kColumns;
        height += kTabRowH + rows * (kCellH + kGap) + kGap;
    }
    height += kMargin;
    Picture sheet(width, height);
    cairo_t* cr = sheet.cr();
    cairo_rectangle(cr, 0, 0, width, height);
    fillVertical(cr, 0, height, palette::kFelt.lighter(0.05), palette::kFeltDark);
    double y = kMargin;
    for (WrittenCategory const& c : categories) {
        // The label on a tab, as the gallery shows it.
        Rect tab{double(kMargin), y, double(layout::kTabW), double(layout::kTabH)};
        // A translucent dark copy of the tab's shape, 1 pixel right and 2 down, is filled first as
        // its shadow.
        roundedRect(cr, tab.moved(1, 2), 8);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        PanelStyle style = plateStyle(Look::Normal, 8);
        panel(cr, tab, style);
        // The label is painted unscaled at the tab's left edge, 2 pixels down.
        cairo_set_source_surface(cr, c.label.surface(), tab.x, tab.y + 2);
        cairo_paint(cr);
        y += kTabRowH;
        for (std::size_t i = 0; i < c.puzzles.size(); ++i) {
            int col = int(i) % kColumns, row = int(i) / kColumns;
            thumbnail(cr, kMargin + col * (kCellW + kGap), y + row * (kCellH + kGap), c.puzzles[i]);
        }
        // Advances by the same amount the sizing loop added, so the next category starts where its
        // space was reserved.
        y += ((int(c.puzzles.size()) + kColumns - 1) / kColumns) * (kCellH + kGap) + kGap;
    }
    return sheet;
}

} // namespace puzzlegen
