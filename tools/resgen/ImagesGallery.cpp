// The gallery's pictures: wood and felt, the gilt frame around the felt, the category tabs, the
// pager, the buttons and the thumbnails' badges and placeholder.
#include "tools/resgen/Draw.h"
#include "tools/resgen/ImageSet.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/Noise.h"
#include "tools/resgen/Palette.h"

#include <algorithm>
#include <cmath>

namespace resgen {

namespace {

using namespace layout;
using namespace palette;

// --- Tiles ------------------------------------------------------------------------------

// Walnut: rings running across the tile, bent gently by noise that repeats with the tile, with
// fine fibres along the grain.
Picture woodTile() {
    // Each pixel's shade t, between kWoodDark and kWoodLight, comes from three terms: a warp that
    // shifts the rings, the ring wave and a fibre streak.
    Picture p(kTileSize, kTileSize);
    constexpr int kRings = 9;
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            // Two smooth-noise layers bend the rings, the second at twice the scale and about a
            // fifth of the weight. warp is added to the ring's phase, so a warp of 0.5 shifts a
            // ring by half its spacing.
            double warp = noise::smooth(x / 32.0, y / 32.0, 4, 4, 11) * 0.55 +
                          noise::smooth(x / 16.0, y / 16.0, 8, 8, 12) * 0.12;
            // y * kRings / kTileSize runs from 0 to kRings down the tile, so the sine completes
            // exactly kRings cycles. At y = kTileSize / 2 with no warp the phase is 4.5 cycles,
            // the sine is 0 and ring is 0.5.
            double ring = 0.5 + 0.5 * std::sin(2 * M_PI * (double(y) * kRings / kTileSize + warp));
            // y is not scaled and x is scaled by 16, so this noise changes fast from row to row
            // and slowly along a row, giving thin streaks that follow the rings. Subtracting 0.5
            // lets it darken as well as lighten.
            double fibre = noise::smooth(x / 16.0, y / 1.0, 8, kTileSize, 13) - 0.5;
            // Squaring ring narrows the bright bands. With ring 1 and fibre 0, t is 0.2 + 0.55 =
            // 0.75; with ring 0 it stays near the 0.2 floor. The clamp keeps strong fibre inside
            // 0..1.
            double t = std::clamp(0.2 + 0.55 * ring * ring + 0.35 * fibre, 0.0, 1.0);
            p.setPixel(x, y, kWoodDark.mix(kWoodLight, t));
        }
    return p;
}

// Felt: an even green with a fine speckle and a faint mottle.
Picture feltTile() {
    Picture p(kTileSize, kTileSize);
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            // mottle varies over 16-pixel cells, while speckle is a per-pixel hash, so neighbours
            // share the mottle but differ in speckle.
            double mottle = noise::smooth(x / 16.0, y / 16.0, 8, 8, 21) - 0.5;
            double speckle = noise::hash(x, y, 22) - 0.5;
            // With no mottle or speckle t is 0.5, halfway between kFeltDark and a slightly lighter
            // kFelt.
            double t = 0.5 + mottle * 0.5 + speckle * 0.35;
            p.setPixel(x, y, kFeltDark.mix(kFelt.lighter(0.06), std::clamp(t, 0.0, 1.0)));
        }
    return p;
}

// --- Gilt frame -------------------------------------------------------------------------

// The moulding's colour at a distance from its outer edge (0) to its inner edge (15).
Rgba moulding(int d) {
    // Entry i is the colour at distance i from the outer edge. The table is static, so it is built
    // on the first call only. The last two entries are translucent black and darken whatever lies
    // under the inner rim.
    static Rgba const kProfile[kFrameSize] = {
        kBrassDeep,
        kBrassLight,
        kBrassLight,
        kBrassLight.mix(kBrass, 0.5),
        kBrass,
        kBrass,
        kBrass.mix(kBrassDark, 0.3),
        kBrassLight,
        kBrassDark,
        kBrass,
        kBrass.mix(kBrassDark, 0.4),
        kBrassDark,
        kBrassDark.mix(kBrassDeep, 0.5),
        kBrassDeep,
        Rgba::hex(0x000000, 0.55),
        Rgba::hex(0x000000, 0.25),
    };
    // Distances outside the table take the outermost or innermost colour.
    return kProfile[std::clamp(d, 0, kFrameSize - 1)];
}

enum class Side { Top, Right, Bottom, Left };

// Distance of a pixel from an outer side of a frame piece.
int fromSide(Side side, int x, int y) {
    // Top and Left count from the top row or left column. Right and Bottom are mirrored, so x =
    // kFrameSize - 1 on the Right side gives 0, the outer edge.
    switch (side) {
    case Side::Top:
        return y;
    case Side::Right:
        return kFrameSize - 1 - x;
    case Side::Bottom:
        return kFrameSize - 1 - y;
    case Side::Left:
        return x;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

// Colour depends only on the distance across the piece, so each line along the side is one colour
// and the piece tiles seamlessly along it.
Picture frameEdge(Side side) {
    Picture p(kFrameSize, kFrameSize);
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
            p.setPixel(x, y, moulding(fromSide(side, x, y)));
    return p;
}

// A corner where two outer sides meet; the nearer side decides, which mitres the moulding.
Picture frameCorner(Side a, Side b) {
    // In the Top-Right corner, pixel (kFrameSize - 1, 5) is 5 from the top but 0 from the right,
    // so it takes the outer colour. The bands turn on the diagonal, where both distances are
    // equal.
    Picture p(kFrameSize, kFrameSize);
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
            p.setPixel(x, y, moulding(std::min(fromSide(a, x, y), fromSide(b, x, y))));
    return p;
}

// The left moulding with an opening that a category tab passes through.
Picture notchColumn() {
    Picture p(kFrameSize, kTabH);
    constexpr int kOpenTop = 4, kOpenBottom = kTabH - 5;
    for (int y = 0; y < kTabH; ++y)
        for (int x = 0; x < kFrameSize; ++x) {
            // Rows 5 to kTabH - 6, kTabH - 10 rows in all, are left unpainted and form the
            // opening. Colour depends only on x, as in frameEdge(Side::Left).
            if (y > kOpenTop && y < kOpenBottom)
                continue;
            Rgba c = moulding(x);
            if (y == kOpenTop || y == kOpenBottom)
                c = c.darker(0.45); // the cut ends of the moulding
            p.setPixel(x, y, c);
        }
    return p;
}

// --- Tabs -------------------------------------------------------------------------------

enum class TabPlace { First, Middle, Last };

Picture categoryTab(TabPlace place) {
    // Row 0 is Normal, row 1 Hover, and every later row of the kTabRows is Selected.
    return drawSheet(kTabW, kTabH, 1, kTabRows, [place](cairo_t* cr, int row) {
        Look look = row == 0 ? Look::Normal : row == 1 ? Look::Hover : Look::Selected;
        PanelStyle s = plateStyle(look, 4);
        if (look == Look::Normal) {
            s.top = kBrassLight;
            s.bottom = kBrassLight.mix(kBrass, 0.55);
        }
        // The first tab starts 2 pixels lower and rounds corners[0] to 12; the last rounds
        // corners[3]. Corners 1 and 2 stay square, matching the zeros passed to roundedRect for
        // the shadow.
        double top = place == TabPlace::First ? 2 : 0;
        s.corners[0] = place == TabPlace::First ? 12 : 4;
        s.corners[3] = place == TabPlace::Last ? 12 : 4;
        s.corners[1] = s.corners[2] = 0;
        // The body runs on under the frame, so its right end is square and hidden.
        Rect body{0.5, top, kTabW + 8.0, kTabH - 1 - top};
        // The shadow is the body's outline one pixel lower, painted before the plate so that only
        // its lower edge shows.
        roundedRect(cr, body.moved(0, 1), s.corners[0], 0, 0, s.corners[3]);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        panel(cr, body, s);
    });
}

// --- Pictures on the wood ---------------------------------------------------------------

Picture galleryLogo() {
    Picture p(kGalleryLogoW, kGalleryLogoH);
    cairo_t* cr = p.cr();
    pieceShape(cr, {12, 24, 26, 26}, {1, 1, -1, 0}, kAccentDeep, kBrassDeep);
    drawText(cr, "Tessaloon", {50, 8, kGalleryLogoW - 52.0, 40},
             TextStyle{}.sized(28).bold().shadowed(Rgba::hex(0x000000, 0.7)), Align::Left);
    drawText(cr, "jigsaw puzzles", {52, 44, kGalleryLogoW - 54.0, 20},
             TextStyle{}.sized(13).coloured(kBrassLight).shadowed(Rgba::hex(0x000000, 0.7)),
             Align::Left);
    return p;
}

Picture topPicture() {
    Picture p(kTopPictureW, kTopPictureH);
    drawText(p.cr(), "Choose a puzzle", {0, 0, double(kTopPictureW), double(kTopPictureH)},
             TextStyle{}.sized(30).bold().shadowed(Rgba::hex(0x000000, 0.7)));
    return p;
}

Picture bottomOrnament() {
    Picture p(kOrnamentW, kOrnamentH);
    cairo_t* cr = p.cr();
    // For sign -1 the base is at x 19 and the tip at 2; for sign 1 the base is at 45 and the tip
    // at 62. Each base is 3 pixels tall, beside the piece shape centred on x 32.
    double cy = kOrnamentH / 2.0;
    for (double sign : {-1.0, 1.0}) {
        double x0 = 32 + sign * 13, x1 = 32 + sign * 30;
        cairo_move_to(cr, x0, cy - 1.5);
        cairo_line_to(cr, x1, cy);
        cairo_line_to(cr, x0, cy + 1.5);
        cairo_close_path(cr);
        setColour(cr, kBrass);
        cairo_fill(cr);
    }
    pieceShape(cr, {25, 7, 14, 14}, {0, 1, 0, -1}, kBrass, kBrassDeep);
    return p;
}

// --- Buttons ----------------------------------------------------------------------------

Look pagerLook(int row) {
    // Row 0 is Disabled, row 1 Normal and any later row Hover.
    return row == 0 ? Look::Disabled : row == 1 ? Look::Normal : Look::Hover;
}

Picture pageButton(Direction d) {
    return drawSheet(kPageButton, kPageButton, 1, 3, [d](cairo_t* cr, int row) {
        Look look = pagerLook(row);
        roundButton(cr, kPageButton / 2.0, kPageButton / 2.0 - 0.5, 12, look);
        // The arrow moves one pixel toward where it points.
        double nudge = d == Direction::Left ? -1 : 1;
        triangle(cr, kPageButton / 2.0 + nudge, kPageButton / 2.0 - 0.5, 11, d,
                 plateTextColour(look));
    });
}

Picture tabScrollButton(Direction d) {
    return drawSheet(kTabScrollW, kTabScrollH, 1, 3, [d](cairo_t* cr, int row) {
        Look look = pagerLook(row);
        roundedRect(cr, {1, 1.5, kTabScrollW - 2.0, kTabScrollH - 2.0}, 5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        panel(cr, {1, 0.5, kTabScrollW - 2.0, kTabScrollH - 2.0}, plateStyle(look, 5));
        triangle(cr, kTabScrollW / 2.0, kTabScrollH / 2.0 - 0.5, 10, d, plateTextColour(look));
    });
}

Picture pager() {
    Picture p(kPagerW, kPagerH);
    cairo_t* cr = p.cr();
    // The plate covers y 0.5 to kPagerH - 2.5 and the shadow covers y 2 to kPagerH, so about 2.5
    // pixels of shadow show below the plate.
    roundedRect(cr, {1, 2, kPagerW - 2.0, kPagerH - 2.0}, 9);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    PanelStyle s = plateStyle(Look::Normal, 9);
    s.top = kBrassLight.lighter(0.2);
    s.bottom = kBrassLight.mix(kBrass, 0.6);
    s.borderWidth = 1.5;
    panel(cr, {1, 0.5, kPagerW - 2.0, kPagerH - 3.0}, s);
    return p;
}

// The switch that hides completed puzzles: a box and its words on the wood; the tick is its
// own picture, drawn in the box by the game.
Picture hideCompletedToggle() {
    return drawSheet(kToggleW, kToggleH, 1, 2, [](cairo_t* cr, int row) {
        Look look = row == 0 ? Look::Normal : Look::Hover;
        if (look == Look::Hover) {
            roundedRect(cr, {0.5, 0.5, kToggleW - 1.0, kToggleH - 1.0}, 6);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
            cairo_fill(cr);
        }
        // Subtracting the toggle's screen offsets from the mark's puts the box in this picture's
        // coordinates, under the tick that the game draws.
        checkBox(cr,
                 {double(kHideMarkX - kToggleX), double(kHideMarkFromBottom - kToggleFromBottom),
                  double(kMarkSize), double(kMarkSize)},
                 look);
        drawText(cr, "Hide completed puzzles", {30, 0, kToggleW - 32.0, double(kToggleH)},
                 TextStyle{}.sized(13).shadowed(Rgba::hex(0x000000, 0.7)), Align::Left);
    });
}

// --- Thumbnail decorations ----------------------------------------------------------------

void badgeDisc(cairo_t* cr, Rgba const& fill) {
    double c = kBadgeSize / 2.0;
    // A 40% black disc of radius c - 1, half a pixel lower, forms the shadow. The coloured disc of
    // radius c - 2 goes on top, and fill_preserve keeps its circle for the cream ring.
    cairo_arc(cr, c, c + 0.5, c - 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
    setColour(cr, fill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    setColour(cr, kCream);
    cairo_stroke(cr);
}

Picture inProgressBadge() {
    Picture p(kBadgeSize, kBadgeSize);
    cairo_t* cr = p.cr();
    badgeDisc(cr, kAccentDeep);
    // Clock hands: the puzzle is waiting to be finished.
    double c = kBadgeSize / 2.0;
    // The long hand runs from 6.5 pixels above the centre down to it, and the short hand goes on
    // to 5 right and 2.5 down.
    cairo_move_to(cr, c, c - 6.5);
    cairo_line_to(cr, c, c);
    cairo_line_to(cr, c + 5, c + 2.5);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, kCream);
    cairo_stroke(cr);
    return p;
}

Picture completedBadge() {
    Picture p(kBadgeSize, kBadgeSize);
    badgeDisc(p.cr(), kGo);
    tickMark(p.cr(), {5, 5, 14, 14}, kCream, 2.5);
    return p;
}

Picture infoButton() {
    return drawSheet(kInfoButtonSize, kInfoButtonSize, 1, 2, [](cairo_t* cr, int row) {
        double c = kInfoButtonSize / 2.0;
        cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
        // Row 0 is slate at 85% with cream; row 1 is accent with ink, for both the ring and the
        // letter.
        setColour(cr, row == 1 ? kAccent : kSlate.withAlpha(0.85));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        setColour(cr, row == 1 ? kInk : kCream);
        cairo_stroke(cr);
        drawText(cr, "i", {0, 0.5, double(kInfoButtonSize), double(kInfoButtonSize)},
                 TextStyle{}.sized(13).bold().coloured(row == 1 ? kInk : kCream));
    });
}

Picture placeholder() {
    Picture p(kPlaceholderW, kPlaceholderH);
    cairo_t* cr = p.cr();
    roundedRect(cr, {0.5, 0.5, kPlaceholderW - 1.0, kPlaceholderH - 1.0}, 4);
    fillVertical(cr, 0, kPlaceholderH, kSlateLight, kSlateDark);
    roundedRect(cr, {0.5, 0.5, kPlaceholderW - 1.0, kPlaceholderH - 1.0}, 4);
    cairo_set_line_width(cr, 1);
    setColour(cr, kSlateLight.lighter(0.2));
    cairo_stroke(cr);
    // A 32-pixel piece outline, dashed 3 on and 3 off in faint cream.
    piecePath(cr, {44, 29, 32, 32}, {1, -1, 1, -1});
    double dashes[] = {3, 3};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, 1.5);
    setColour(cr, kCream.withAlpha(0.45));
    cairo_stroke(cr);
    return p;
}

} // namespace

void addGalleryImages(ImageSet& set) {
    // The two numbers after the file name match the columns and rows each sheet was drawn with,
    // for example 1, 3 for pageButton.
    set.add(22, "tab-first.png", 1, kTabRows, categoryTab(TabPlace::First));
    set.add(23, "tab-middle.png", 1, kTabRows, categoryTab(TabPlace::Middle));
    set.add(24, "tab-last.png", 1, kTabRows, categoryTab(TabPlace::Last));
    set.add(25, "gallery-logo.png", 1, 1, galleryLogo());
    set.add(26, "choose-a-puzzle.png", 1, 1, topPicture());
    set.add(27, "quit.png", 1, 2,
            plateButtonSheet(kQuitW, kQuitH, {Look::Normal, Look::Hover}, "Quit", 14));
    set.add(28, "link-1.png", 1, 2,
            plateButtonSheet(kLinkW, kLinkH, {Look::Normal, Look::Hover}, "Visit our website", 13));
    set.add(29, "link-2.png", 1, 2,
            plateButtonSheet(kLinkW, kLinkH, {Look::Normal, Look::Hover}, "Get help online", 13));
    set.add(30, "link-3.png", 1, 2,
            plateButtonSheet(kLinkW, kLinkH, {Look::Normal, Look::Hover}, "News and updates", 13));
    // Repeating pictures, namely the wood, the felt, the straight frame pieces and the notch, go
    // through addTile, which takes no row counts.
    set.addTile(31, "wood.png", woodTile());
    set.addTile(32, "felt.png", feltTile());
    set.add(33, "frame-top-right.png", 1, 1, frameCorner(Side::Top, Side::Right));
    set.add(34, "frame-bottom-left.png", 1, 1, frameCorner(Side::Bottom, Side::Left));
    set.add(35, "frame-bottom-right.png", 1, 1, frameCorner(Side::Bottom, Side::Right));
    set.add(36, "frame-top-left.png", 1, 1, frameCorner(Side::Top, Side::Left));
    set.addTile(37, "frame-top.png", frameEdge(Side::Top));
    set.addTile(38, "frame-right.png", frameEdge(Side::Right));
    set.addTile(39, "frame-bottom.png", frameEdge(Side::Bottom));
    set.addTile(40, "frame-left.png", frameEdge(Side::Left));
    set.add(41, "pager.png", 1, 1, pager());
    set.add(42, "hide-completed.png", 1, 2, hideCompletedToggle());
    // The tick is kMarkSize square, the size of the box that hideCompletedToggle draws for it.
    set.add(43, "check-mark.png", 1, 1, tickPicture(kMarkSize));
    set.addTile(44, "notch.png", notchColumn());
    set.add(46, "more-puzzles.png", 1, 2,
            plateButtonSheet(kMoreW, kMoreH, {Look::Normal, Look::Hover}, "More puzzles", 13));
    set.add(48, "page-previous.png", 1, 3, pageButton(Direction::Left));
    set.add(49, "page-next.png", 1, 3, pageButton(Direction::Right));
    set.add(50, "tabs-up.png", 1, 3, tabScrollButton(Direction::Up));
    set.add(51, "tabs-down.png", 1, 3, tabScrollButton(Direction::Down));
    set.add(52, "ornament.png", 1, 1, bottomOrnament());
    set.add(53, "badge-in-progress.png", 1, 1, inProgressBadge());
    set.add(54, "badge-completed.png", 1, 1, completedBadge());
    set.add(55, "info-button.png", 1, 2, infoButton());
    set.add(56, "placeholder.png", 1, 1, placeholder());
}

} // namespace resgen
