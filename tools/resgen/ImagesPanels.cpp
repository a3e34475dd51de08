// The panels' pictures: start and restart panel, options panel, the exit, information and
// completed cards with their captions and buttons, and the completed animations.
#include "tools/resgen/Draw.h"
#include "tools/resgen/ImageSet.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/Noise.h"
#include "tools/resgen/Palette.h"
#include "tools/resgen/Patterns.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace resgen {

namespace {

using namespace layout;
using namespace palette;

// A slate gradient with a 2-pixel brass border and a faint white highlight; both the start panel
// and the options panel begin from it.
PanelStyle slatePanel(double radius) {
    PanelStyle s;
    s.top = kSlateLight;
    s.bottom = kSlateDark;
    s.border = kBrass;
    s.borderWidth = 2;
    s.radius = radius;
    s.highlight = Rgba::hex(0xFFFFFF, 0.15);
    return s;
}

TextStyle headingText(double size) {
    return TextStyle{}.sized(size).bold().shadowed();
}

// A words-and-check-box switch on a dark panel; hover lights a plate behind it.
Picture boxSwitch(int w, int h, Rect const& box, std::string const& label, double fontSize) {
    // The lambda captures box and label by reference, so drawSheet must run it before boxSwitch
    // returns. The words start 8 pixels right of the box (a box ending at 22 puts them at 30) and
    // stop 4 pixels short of the edge.
    return drawSheet(w, h, 1, 2, [&](cairo_t* cr, int row) {
        Look look = row == 0 ? Look::Normal : Look::Hover;
        if (look == Look::Hover) {
            roundedRect(cr, {0.5, 0.5, w - 1.0, h - 1.0}, 6);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
            cairo_fill(cr);
        }
        checkBox(cr, box, look);
        double textX = box.right() + 8;
        drawText(cr, label, {textX, 0, w - textX - 4, double(h)},
                 TextStyle{}.sized(fontSize).shadowed(), Align::Left);
    });
}

// --- Start and restart panel ------------------------------------------------------------

Picture startPanel() {
    Picture p(kStartPanelW, kStartPanelH);
    cairo_t* cr = p.cr();
    PanelStyle s = slatePanel(14);
    // The panel is drawn 4 pixels taller than the picture, so its square bottom border falls
    // outside and is cut off.
    s.corners[2] = s.corners[3] = 0; // the panel rises from the board's bottom edge
    panel(cr, {0, 0, double(kStartPanelW), kStartPanelH + 4.0}, s);
    woodGrain(cr, {2, 2, kStartPanelW - 4.0, kStartPanelH + 2.0}, 12, 0.22);
    // y 48.5 centres the 1-pixel rule on one pixel row; it stops 16 pixels short of each side.
    cairo_move_to(cr, 16, 48.5);
    cairo_line_to(cr, kStartPanelW - 16, 48.5);
    cairo_set_line_width(cr, 1);
    setColour(cr, kBrassDark.withAlpha(0.6));
    cairo_stroke(cr);
    return p;
}

Picture heading() {
    return drawSheet(kHeadingW, kHeadingH, 1, 2, [](cairo_t* cr, int row) {
        drawText(cr, row == 0 ? "New puzzle" : "Continue this puzzle?",
                 {2, 0, kHeadingW - 4.0, double(kHeadingH)}, headingText(22), Align::Left);
    });
}

// A cut-style button: a small sample of the cut beside its name.
Picture cutButton(std::string const& label, bool curved) {
    return drawSheet(kCutW, kCutH, 1, 3, [&](cairo_t* cr, int row) {
        Look look = row == 0 ? Look::Normal : row == 1 ? Look::Hover : Look::Selected;
        // The shadow is the plate one pixel lower. The cut sample fills the plate's left 32 pixels
        // and the name follows it.
        Rect plate{1, 0.5, kCutW - 2.0, kCutH - 2.0};
        roundedRect(cr, plate.moved(0, 1), 6);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        panel(cr, plate, plateStyle(look));
        Rgba ink = plateTextColour(look);
        // Curved draws a 12-pixel piece outline; straight draws a 14-pixel square from 9 to 23,
        // quartered by lines at 16. Both are stroked in the label's colour.
        if (curved) {
            piecePath(cr, {10, 10, 12, 12}, {1, 1, -1, -1});
        } else {
            cairo_rectangle(cr, 9, 9, 14, 14);
            cairo_move_to(cr, 16, 9);
            cairo_line_to(cr, 16, 23);
            cairo_move_to(cr, 9, 16);
            cairo_line_to(cr, 23, 16);
        }
        cairo_set_line_width(cr, 1.5);
        setColour(cr, ink);
        cairo_stroke(cr);
        drawText(cr, label, {32, plate.y, kCutW - 38.0, plate.h},
                 TextStyle{}.sized(14).bold().coloured(ink), Align::Left);
    });
}

Picture sliderKnob(int w, int h) {
    Picture p(w, h);
    cairo_t* cr = p.cr();
    roundedRect(cr, {0.5, 1.5, w - 1.0, h - 2.0}, 4);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    PanelStyle s = plateStyle(Look::Normal, 4);
    panel(cr, {0.5, 0.5, w - 1.0, h - 2.0}, s);
    cairo_set_line_width(cr, 1);
    for (int i = -1; i <= 1; ++i) {
        double y = h / 2.0 - 1 + i * 4 + 0.5;
        cairo_move_to(cr, 4, y);
        cairo_line_to(cr, w - 4, y);
        setColour(cr, kBrassDeep.withAlpha(0.7));
        cairo_stroke(cr);
    }
    return p;
}

// A sunken groove that a knob slides in.
void groove(cairo_t* cr, Rect const& r, bool lit) {
    // A pill of radius h / 2 filled from near-black to slate. The outline runs half a pixel
    // outside it with a matching radius, in accent when lit.
    roundedRect(cr, r, r.h / 2);
    fillVertical(cr, r.y, r.bottom(), Rgba::hex(0x07090C), kSlateDark.lighter(0.1));
    roundedRect(cr, r.inset(-0.5), r.h / 2 + 0.5);
    cairo_set_line_width(cr, 1);
    setColour(cr, lit ? kAccent : Rgba::hex(0xFFFFFF, 0.25));
    cairo_stroke(cr);
}

Picture pieceTrack() {
    return drawSheet(kTrackW, kTrackH, 1, 2, [](cairo_t* cr, int row) {
        // The groove starts where the knob's leftmost position falls in this picture, and the
        // caption stops 6 pixels before it. Row 1 colours the caption and lights the groove.
        double grooveX = kKnobMinX - kTrackX;
        TextStyle caption = TextStyle{}.sized(15).bold().shadowed();
        if (row == 1)
            caption = caption.coloured(kAccent);
        drawText(cr, "Pieces", {0, 0, grooveX - 6, double(kTrackH)}, caption, Align::Left);
        groove(cr, {grooveX, kTrackH / 2.0 - 3, kTrackW - grooveX, 6}, row == 1);
    });
}

// --- Options panel ------------------------------------------------------------------------

void speaker(cairo_t* cr, double x, double cy, int waves) {
    // The body is 9 pixels wide and 16 tall at its mouth. Wave i is an arc of radius 3.5 × i
    // spanning 45 degrees either side of straight right, so 0 waves draws none and 2 draws arcs at
    // 3.5 and 7.
    cairo_move_to(cr, x, cy - 3);
    cairo_line_to(cr, x + 4, cy - 3);
    cairo_line_to(cr, x + 9, cy - 8);
    cairo_line_to(cr, x + 9, cy + 8);
    cairo_line_to(cr, x + 4, cy + 3);
    cairo_line_to(cr, x, cy + 3);
    cairo_close_path(cr);
    setColour(cr, kBrassLight);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    for (int i = 1; i <= waves; ++i) {
        cairo_arc(cr, x + 9, cy, 3.5 * i, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
        cairo_new_path(cr);
    }
}

void colourSquare(cairo_t* cr, Rect const& r, Rgba const& colour) {
    // Filled and outlined in 70% black, then a faint white ring one pixel further in.
    roundedRect(cr, r.inset(0.5), 3);
    setColour(cr, colour);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    setColour(cr, Rgba::hex(0x000000, 0.7));
    cairo_stroke(cr);
    roundedRect(cr, r.inset(1.5), 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_stroke(cr);
}

void patternSquare(cairo_t* cr, Rect const& r, int pattern) {
    Rgba base = Rgba::hex(kBoardColours[3]); // the default board colour
    colourSquare(cr, r, base);
    // Pattern 4 shows the word "none" instead of a tile.
    if (pattern == 4) {
        drawText(cr, "none", r, TextStyle{}.sized(10).coloured(kInk.withAlpha(0.7)));
        return;
    }
    Picture tile = boardPattern(pattern);
    cairo_save(cr);
    roundedRect(cr, r.inset(1), 2);
    cairo_clip(cr);
    // The tile repeats. Translating the pattern matrix by -r.x, -r.y puts the tile's origin at the
    // square's corner, so every square starts its pattern there. save and restore drop the clip.
    cairo_pattern_t* source = cairo_pattern_create_for_surface(tile.surface());
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -r.x, -r.y);
    cairo_pattern_set_matrix(source, &m);
    cairo_set_source(cr, source);
    cairo_paint(cr);
    cairo_pattern_destroy(source);
    cairo_restore(cr);
}

Picture optionsContent() {
    Picture p(kContentW, kContentH);
    cairo_t* cr = p.cr();
    TextStyle label = TextStyle{}.sized(14).bold().coloured(kBrassLight).shadowed();
    drawText(cr, "Options", {0, 0, 300, 40}, headingText(26), Align::Left);

    // Sound volume: the game slides its knob along the groove.
    double knobCentre = kVolumeKnobY - kContentY + kVolumeKnobH / 2.0;
    drawText(cr, "Sound volume", {0, 42, 300, 18}, label, Align::Left);
    speaker(cr, kVolumeLeft - 28, knobCentre, 0);
    // The groove spans kVolumeLeft to kVolumeRight plus one knob width, under every place the knob
    // can sit. The silent speaker is 28 pixels left of it and the two-wave speaker is 8 pixels
    // right.
    groove(
        cr,
        {double(kVolumeLeft), knobCentre - 3, kVolumeRight + kVolumeKnobW - kVolumeLeft + 0.0, 6},
        false);
    speaker(cr, kVolumeRight + kVolumeKnobW + 8, knobCentre, 2);

    drawText(cr, "Board colour", {double(kColourX), kColourY - 26.0, 200, 18}, label, Align::Left);
    // n % kColourCols gives the column and n / kColourCols the row; with four columns, n = 5 lands
    // in column 1, row 1. kBoardColours needs at least kColourRows × kColourCols entries.
    for (int n = 0; n < kColourRows * kColourCols; ++n) {
        Rect r{double(kColourX + (n % kColourCols) * kColourStep),
               double(kColourY + (n / kColourCols) * kColourStep), double(kColourSquare),
               double(kColourSquare)};
        colourSquare(cr, r, Rgba::hex(kBoardColours[n]));
    }

    drawText(cr, "Pattern", {double(kPatternX), kPatternY - 26.0, 200, 18}, label, Align::Left);
    // Patterns are numbered from 1, so pattern n sits n - 1 steps from kPatternX.
    for (int n = 1; n <= kPatternCount; ++n)
        patternSquare(cr,
                      {double(kPatternX + (n - 1) * kPatternStep), double(kPatternY),
                       double(kPatternSquare), double(kPatternSquare)},
                      n);

    Rect box{double(kHintsMarkX - kContentX), double(kHintsMarkY - kContentY), double(kMarkSize),
             double(kMarkSize)};
    checkBox(cr, box, Look::Normal);
    drawText(cr, "Show hints", {box.right() + 8, box.y - 2, 200, box.h + 4},
             TextStyle{}.sized(15).shadowed(), Align::Left);
    return p;
}

// A square ring that marks the chosen colour or pattern square.
Picture marker(int size) {
    Picture p(size, size);
    cairo_t* cr = p.cr();
    // Both strokes follow one path inset 2.5 pixels, so the 5-pixel dark stroke just reaches the
    // edge. The 3-pixel accent on top leaves a pixel of dark on each side.
    Rect r{2.5, 2.5, size - 5.0, size - 5.0};
    roundedRect(cr, r, 6);
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
    roundedRect(cr, r, 6);
    cairo_set_line_width(cr, 3);
    setColour(cr, kAccent);
    cairo_stroke(cr);
    return p;
}

// --- Exit, information and completed cards -------------------------------------------------

Rect cardOutline() {
    // Inset 1 pixel so the 2-pixel border stroked on it stays inside the picture.
    return {1, 1, kCardW - 2.0, kCardH - 2.0};
}

// The header band of the card; pictures that lie over the band repeat it so that they cover
// the card's emblem exactly.
void cardBand(cairo_t* cr) {
    cairo_save(cr);
    // Clipping to the rounded card lets the band's top corners follow the card. The brass rule at
    // kCardBand - 0.5 fills the band's last pixel row.
    roundedRect(cr, cardOutline(), kCardRadius);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, kCardW, kCardBand);
    fillVertical(cr, 0, kCardBand, kSlateLight.lighter(0.08), kSlateLight.darker(0.1));
    cairo_move_to(cr, 0, kCardBand - 0.5);
    cairo_line_to(cr, kCardW, kCardBand - 0.5);
    cairo_set_line_width(cr, 1);
    setColour(cr, kBrassDark);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void cardBorder(cairo_t* cr) {
    roundedRect(cr, cardOutline(), kCardRadius);
    cairo_set_line_width(cr, 2);
    setColour(cr, kBrass);
    cairo_stroke(cr);
}

Picture card() {
    Picture p(kCardW, kCardH);
    cairo_t* cr = p.cr();
    // Body, grain and band come first, then the emblem centred across the card; the border is last
    // so it lies over all of them.
    roundedRect(cr, cardOutline(), kCardRadius);
    fillVertical(cr, 0, kCardH, kSlate, kSlateDark);
    woodGrain(cr, cardOutline(), kCardRadius, 0.22);
    cardBand(cr);
    pieceShape(cr, {kCardW / 2.0 - 11, 17, 22, 22}, {0, 1, 0, 1}, kBrass, kBrassDeep);
    cardBorder(cr);
    return p;
}

// A band over the card's header with a title.
void bandTitle(cairo_t* cr, std::string const& title) {
    cardBand(cr);
    cairo_save(cr);
    // Only the band's rectangle of the border is redrawn, so a picture laid over the band keeps
    // the card's rim there.
    cairo_rectangle(cr, 0, 0, kCardW, kCardBand);
    cairo_clip(cr);
    cardBorder(cr);
    cairo_restore(cr);
    drawText(cr, title, {16, 0, kCardW - 32.0, kCardBand - 2.0}, headingText(24));
}

Picture infoHeading() {
    Picture p(kCardW, kCardBand);
    bandTitle(p.cr(), "About this puzzle");
    return p;
}

// One of the exit panel's questions, a heading and a line under it, from top.
void exitQuestion(cairo_t* cr, double top, std::string const& question, std::string const& line) {
    drawText(cr, question, {0, top, double(kCardW), 24}, headingText(19));
    drawText(cr, line, {0, top + 24, double(kCardW), 20},
             TextStyle{}.sized(15).coloured(kBrassLight));
}

// Image 72: the exit panel cuts it into four rows of 45 and shows the first over a puzzle and the
// second from the gallery; the completed panel cuts it into three and shows the last (60 rows),
// which lies over the card's band.
Picture captions() {
    Picture p(kCardW, kCaptionH);
    cairo_t* cr = p.cr();
    exitQuestion(cr, 0, "Leave the puzzle and quit?", "It is saved, ready for next time.");
    exitQuestion(cr, kCaptionH / 4, "Quit Tessaloon?", "Your puzzles will be here next time.");
    cairo_save(cr);
    // kCaptionH / 3 is taken before doubling. With rows of 45 and 60, kCaptionH is 180, so the
    // completed band starts at 120. The clip keeps bandTitle to kCardBand rows.
    int completedTop = kCaptionH / 3 * 2;
    cairo_translate(cr, 0, completedTop);
    cairo_rectangle(cr, 0, 0, kCardW, kCardBand);
    cairo_clip(cr);
    bandTitle(cr, "Puzzle complete!");
    cairo_restore(cr);
    return p;
}

// Image 97: the exit panel's question over a puzzle when the options store cannot keep it past
// this run, in place of the first row of image 72 and of its size. Image 72 has no row free of
// the completed caption for it.
Picture unkeptCaption() {
    // A quarter of kCaptionH, the height of one exit row in captions.
    Picture p(kCardW, kCaptionH / 4);
    exitQuestion(p.cr(), 0, "Leave the puzzle and quit?", "It will not be kept for next time.");
    return p;
}

// Image 88: "Save and quit" over a puzzle (rows 0 and 1), "Quit" from the gallery (rows 2 and
// 3), each normal and under the pointer.
Picture exitButtons() {
    Look const looks[] = {Look::Normal, Look::Hover};
    // Rows 0 and 2 are Normal and rows 1 and 3 are Hover; the label changes after row 1.
    return drawSheet(kExitButtonW, kExitButtonH, 1, 4, [&](cairo_t* cr, int row) {
        // The bottom pixel row is left for the rim shadow.
        plateButton(cr, {0, 0, double(kExitButtonW), kExitButtonH - 1.0}, looks[row % 2],
                    row < 2 ? "Save and quit" : "Quit", 16);
    });
}

Picture backdrop(int w, int h, Rect const& cardAt) {
    Picture p(w, h);
    // Only a soft shadow of the card is drawn, 4 pixels below where the card lies.
    softShadow(p.cr(), cardAt.moved(0, 4), kCardRadius, 16, 0.55);
    return p;
}

// --- Completed animations: 17 frames that loop ----------------------------------------------

Picture starBurst() {
    return drawSheet(kAnimationSize, kAnimationSize, 1, kAnimationFrames, [](cairo_t* cr, int f) {
        // t runs from 0 to (kAnimationFrames - 1) / kAnimationFrames and never reaches 1, so a
        // frame after the last would repeat frame 0.
        double t = double(f) / kAnimationFrames;
        double c = kAnimationSize / 2.0;
        constexpr int kRays = 12;
        // The rays turn by one ray spacing per loop, so the last frame leads into the first.
        double turn = 2 * M_PI / kRays * t;
        // pulse lengthens the long rays by up to 3 pixels while shortening the short ones: at t =
        // 0.25 they reach 31 and 16. The halo's centre opacity swings between 0.4 and 0.7.
        double pulse = std::sin(2 * M_PI * t);
        cairo_pattern_t* halo = cairo_pattern_create_radial(c, c, 4, c, c, 31);
        cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.9, 0.5, 0.55 + 0.15 * pulse);
        cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.8, 0.3, 0);
        cairo_arc(cr, c, c, 31, 0, 2 * M_PI);
        cairo_set_source(cr, halo);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
        // Each ray is a triangle based on a 6-pixel circle, w radians either side of its angle.
        // All twelve build one path, filled once with the glow.
        for (int i = 0; i < kRays; ++i) {
            double a = turn + i * 2 * M_PI / kRays;
            bool longRay = i % 2 == 0;
            double length = (longRay ? 28 : 19) + 3 * pulse * (longRay ? 1 : -1);
            double w = longRay ? 0.26 : 0.2;
            cairo_move_to(cr, c + 6 * std::cos(a - w), c + 6 * std::sin(a - w));
            cairo_line_to(cr, c + length * std::cos(a), c + length * std::sin(a));
            cairo_line_to(cr, c + 6 * std::cos(a + w), c + 6 * std::sin(a + w));
            cairo_close_path(cr);
        }
        cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 2, c, c, 30);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.98, 0.85, 1);
        cairo_pattern_add_color_stop_rgba(glow, 0.45, kAccent.r, kAccent.g, kAccent.b, 1);
        cairo_pattern_add_color_stop_rgba(glow, 1, kAccentDeep.r, kAccentDeep.g, kAccentDeep.b,
                                          0.2);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_arc(cr, c, c, 8 + pulse, 0, 2 * M_PI);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    });
}

void sparkle(cairo_t* cr, double x, double y, double size, double alpha) {
    // Every curve has both control points at the centre, so the sides bow inward and the four
    // points stay sharp.
    cairo_move_to(cr, x, y - size);
    cairo_curve_to(cr, x, y, x, y, x + size, y);
    cairo_curve_to(cr, x, y, x, y, x, y + size);
    cairo_curve_to(cr, x, y, x, y, x - size, y);
    cairo_curve_to(cr, x, y, x, y, x, y - size);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 0.95, 0.7, alpha);
    cairo_fill(cr);
    cairo_arc(cr, x, y, size * 0.18, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

Picture sparkles() {
    return drawSheet(kAnimationSize, kAnimationSize, 1, kAnimationFrames, [](cairo_t* cr, int f) {
        double t = double(f) / kAnimationFrames;
        constexpr int kCount = 9;
        for (int i = 0; i < kCount; ++i) {
            // Positions depend only on i and a fixed seed, so each sparkle keeps its place in
            // every frame.
            double x = 12 + noise::hash(i, 0, 91) * (kAnimationSize - 24);
            double y = 12 + noise::hash(i, 1, 91) * (kAnimationSize - 24);
            // Each sparkle flares twice per loop, out of step with its neighbours.
            double phase = double(i) / kCount;
            // 2 * t gives two cycles per loop, and the clamp hides the negative half. Sparkle 0 at
            // t = 0.125 has glow 1, size 12 and full opacity.
            double glow = std::max(0.0, std::sin(2 * M_PI * (2 * t + phase)));
            if (glow > 0.02)
                sparkle(cr, x, y, 4 + 8 * glow, glow);
        }
    });
}

} // namespace

void addPanelImages(ImageSet& set) {
    // Each row count given to add matches the length of the look list its sheet was drawn with.
    std::vector<Look> const twoLooks{Look::Normal, Look::Hover};
    std::vector<Look> const threeLooks{Look::Normal, Look::Hover, Look::Selected};
    set.add(57, "start-panel.png", 1, 1, startPanel());
    set.add(58, "start.png", 1, 2, plateButtonSheet(kStartW, kStartH, twoLooks, "Start", 17));
    set.add(59, "back.png", 1, 2, plateButtonSheet(kBackW, kBackH, twoLooks, "Back", 17));
    set.add(60, "cut-curved.png", 1, 3, cutButton("Curved tabs", true));
    set.add(61, "cut-straight.png", 1, 3, cutButton("Straight cuts", false));
    set.add(62, "pieces-knob.png", 1, 1, sliderKnob(kKnobW, kKnobH));
    set.add(63, "pieces-track.png", 1, 2, pieceTrack());
    set.add(64, "rotation.png", 1, 2,
            boxSwitch(kRotationW, kRotationH,
                      {double(kRotationMarkX - kRotationX), double(kRotationMarkY - kRotationY),
                       double(kMarkSize), double(kMarkSize)},
                      "Allow rotation", 15));
    set.add(65, "skew-0.png", 1, 3, plateButtonSheet(kSkewW, kSkewH, threeLooks, "Regular", 13));
    set.add(66, "skew-1.png", 1, 3, plateButtonSheet(kSkewW, kSkewH, threeLooks, "Skewed", 13));
    set.add(67, "skew-2.png", 1, 3,
            plateButtonSheet(kSkewW, kSkewH, threeLooks, "Very skewed", 13));
    set.add(68, "heading.png", 1, 2, heading());
    set.add(69, "restart-continue.png", 1, 2,
            plateButtonSheet(kRestartW, kRestartH, twoLooks, "Continue", 17));
    set.add(70, "restart-new.png", 1, 2,
            plateButtonSheet(kRestartW, kRestartH, twoLooks, "Start again", 17));
    set.add(71, "restart-back.png", 1, 2,
            plateButtonSheet(kRestartW, kRestartH, twoLooks, "Back", 17));
    set.add(72, "captions.png", 1, 1, captions());
    set.add(76, "options-content.png", 1, 1, optionsContent());
    set.add(77, "colour-marker.png", 1, 1, marker(kColourMarker));
    set.add(78, "ok.png", 1, 2, plateButtonSheet(kOkW, kOkH, twoLooks, "OK", 16));
    set.add(79, "volume-knob.png", 1, 1, sliderKnob(kVolumeKnobW, kVolumeKnobH));
    set.add(80, "pattern-marker.png", 1, 1, marker(kPatternMarker));
    // Unlike the start panel, this one keeps all four corners rounded, with grain inset 2 pixels
    // on every side.
    Picture options(kOptionsW, kOptionsH);
    panel(options.cr(), {0, 0, double(kOptionsW), double(kOptionsH)}, slatePanel(14));
    woodGrain(options.cr(), {2, 2, kOptionsW - 4.0, kOptionsH - 4.0}, 12, 0.22);
    set.add(81, "options-panel.png", 1, 1, std::move(options));
    set.add(84, "card.png", 1, 1, card());
    // Each backdrop gets the card's position inside its own picture, so the shadow falls under the
    // card.
    set.add(85, "backdrop.png", 1, 1,
            backdrop(kBackdropW, kBackdropH,
                     {double(kExitCardX), double(kExitCardY), double(kCardW), double(kCardH)}));
    set.add(86, "info-heading.png", 1, 1, infoHeading());
    set.add(87, "info-backdrop.png", 1, 1,
            backdrop(kInfoW, kInfoH,
                     {double(kInfoCardX), double(kInfoCardY), double(kCardW), double(kCardH)}));
    // "Save and quit" over a puzzle (rows 0 and 1), "Quit" from the gallery (rows 2 and 3).
    set.add(88, "save-and-quit.png", 1, 4, exitButtons());
    set.add(89, "cancel.png", 1, 2,
            plateButtonSheet(kExitButtonW, kExitButtonH, twoLooks, "Cancel", 16));
    set.add(91, "star-burst.png", 1, kAnimationFrames, starBurst());
    set.add(92, "sparkles.png", 1, kAnimationFrames, sparkles());
    set.add(95, "hints-mark.png", 1, 1, tickPicture(kMarkSize));
    set.add(96, "desktop-picture.png", 1, 3,
            plateButtonSheet(kDesktopW, kDesktopH, {Look::Normal, Look::Hover, Look::Disabled},
                             "Use as desktop picture", 14));
    set.add(97, "caption-not-kept.png", 1, 1, unkeptCaption());
}

} // namespace resgen
