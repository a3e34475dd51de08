// The board's own pictures: the game menu, the timer and pause button, the paused overlay, the
// background patterns, the cutting and saving notices and the picture preview's buttons.
#include "tools/resgen/Draw.h"
#include "tools/resgen/ImageSet.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/Palette.h"
#include "tools/resgen/Patterns.h"

#include <cmath>

namespace resgen {

namespace {

using namespace layout;
using namespace palette;

// --- Game menu --------------------------------------------------------------------------

Picture menuToggle() {
    // Two frames: row 0 normal, row 1 hover, both drawn from the same plate style.
    return drawSheet(kMenuToggleW, kMenuToggleH, 1, 2, [](cairo_t* cr, int row) {
        Look look = row == 0 ? Look::Normal : Look::Hover;
        PanelStyle s = plateStyle(look, 8);
        s.corners[2] = s.corners[3] = 0; // the tab stands on the board's bottom edge
        // The panel is drawn 2 pixels taller than the picture, so with the square lower corners
        // its bottom border falls outside the picture.
        panel(cr, {0, 0, double(kMenuToggleW), double(kMenuToggleH) + 2}, s);
        TextStyle text = TextStyle{}.sized(14).bold().coloured(kInk);
        drawText(cr, "Menu", {10, 0, 80, double(kMenuToggleH)}, text, Align::Left);
    });
}

// The chevron sits on the toggle tab, so it only draws the arrow.
Picture menuChevron(Direction direction) {
    // Row 0 shows only the arrow; row 1 first fills a translucent accent disc behind it as the
    // hover look.
    return drawSheet(kChevronSize, kChevronSize, 1, 2, [direction](cairo_t* cr, int row) {
        double c = kChevronSize / 2.0;
        if (row == 1) {
            // The radius is half a pixel under the half-size so the disc's antialiased edge stays
            // inside the square.
            cairo_arc(cr, c, c, c - 0.5, 0, 2 * M_PI);
            setColour(cr, kAccent.withAlpha(0.6));
            cairo_fill(cr);
        }
        chevron(cr, c, c, 9, direction, kInk, 2);
    });
}

Picture menuItem() {
    return drawSheet(kMenuItemW, kMenuItemH, 1, kMenuItemRows, [](cairo_t* cr, int row) {
        Rect r{0, 0, double(kMenuItemW), double(kMenuItemH)};
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        // Row 1 is the highlighted plank with a lighter gradient; every other row uses the plain
        // slate gradient.
        if (row == 1)
            fillVertical(cr, 0, r.h, kSlateLight.lighter(0.22), kSlateLight.lighter(0.08));
        else
            fillVertical(cr, 0, r.h, kSlateLight, kSlate);
        cairo_set_line_width(cr, 1);
        // Strokes of width 1 are centred on y 0.5 and h - 0.5 so each covers exactly one pixel row
        // instead of blurring over two.
        cairo_move_to(cr, 0, 0.5);
        cairo_line_to(cr, r.w, 0.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
        cairo_stroke(cr);
        cairo_move_to(cr, 0, r.h - 0.5);
        cairo_line_to(cr, r.w, r.h - 0.5);
        setColour(cr, kSlateDark);
        cairo_stroke(cr);
        // Brass rails down both sides make the six planks one column.
        cairo_rectangle(cr, 0, 0, 2, r.h);
        cairo_rectangle(cr, r.w - 2, 0, 2, r.h);
        setColour(cr, kBrassDark);
        cairo_fill(cr);
        // The highlighted plank also gets a 3-pixel accent strip just inside the left rail (x 2 to
        // 5).
        if (row == 1) {
            cairo_rectangle(cr, 2, 1, 3, r.h - 2);
            setColour(cr, kAccent);
            cairo_fill(cr);
        }
    });
}

enum class MenuIcon { Options, Save, Gallery, Quit };

void menuIcon(cairo_t* cr, MenuIcon icon, Rgba const& colour) {
    // The icon is centred 9 pixels right of kMenuIconX and halfway down the plank.
    double cx = kMenuIconX + 9, cy = kMenuItemH / 2.0;
    // Save and restore keep the colour, line width, cap and join set here from leaking into the
    // caller's later drawing.
    cairo_save(cr);
    setColour(cr, colour);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (icon) {
    case MenuIcon::Options:
        // Eight spokes 45 degrees apart run from radius 5 to 8 around a ring of radius 5 and a
        // filled hub, giving a gear.
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            cairo_move_to(cr, cx + 5 * std::cos(a), cy + 5 * std::sin(a));
            cairo_line_to(cr, cx + 8 * std::cos(a), cy + 8 * std::sin(a));
        }
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 5, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case MenuIcon::Save:
        // A down arrow from cy - 8 to cy + 2, then an open-topped tray from cy + 2 to cy + 7.
        cairo_move_to(cr, cx, cy - 8);
        cairo_line_to(cr, cx, cy + 2);
        cairo_move_to(cr, cx - 4, cy - 2);
        cairo_line_to(cr, cx, cy + 2);
        cairo_line_to(cr, cx + 4, cy - 2);
        cairo_move_to(cr, cx - 8, cy + 2);
        cairo_line_to(cr, cx - 8, cy + 7);
        cairo_line_to(cr, cx + 8, cy + 7);
        cairo_line_to(cr, cx + 8, cy + 2);
        cairo_stroke(cr);
        break;
    case MenuIcon::Gallery:
        // A 2 x 2 grid of 7-pixel squares on a 9-pixel step: i % 2 picks the column and i / 2 the
        // row, spanning cx - 8 to cx + 8.
        for (int i = 0; i < 4; ++i) {
            roundedRect(cr, {cx - 8 + (i % 2) * 9, cy - 8 + (i / 2) * 9, 7, 7}, 1.5);
            cairo_fill(cr);
        }
        break;
    case MenuIcon::Quit:
        // The arc leaves a gap of 0.75 radians on each side of straight up, and the vertical
        // stroke drawn next passes through that gap.
        cairo_arc(cr, cx, cy + 1, 7, -M_PI / 2 + 0.75, 3 * M_PI / 2 - 0.75);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, cy - 8);
        cairo_line_to(cr, cx, cy);
        cairo_stroke(cr);
        break;
    }
    cairo_restore(cr);
}

Rect menuLabelBox() {
    // The label box runs from kMenuLabelX to 6 pixels short of the plank's right edge.
    return {double(kMenuLabelX), 0, double(kMenuItemW - kMenuLabelX - 6), double(kMenuItemH)};
}

Picture menuLabel(std::string const& text, MenuIcon icon) {
    // A single frame: icon and text are drawn on an otherwise empty picture of one plank's size.
    Picture p(kMenuItemW, kMenuItemH);
    menuIcon(p.cr(), icon, kBrassLight);
    drawText(p.cr(), text, menuLabelBox(), TextStyle{}.sized(14).shadowed(), Align::Left);
    return p;
}

// A menu switch: frame 0 off, 1 on, 2 disabled.
Picture menuSwitch(std::string const& text) {
    return drawSheet(kMenuItemW, kMenuItemH, 1, 3, [&text](cairo_t* cr, int row) {
        Look look = row == 2 ? Look::Disabled : Look::Normal;
        Rect box{kMenuIconX + 1.0, 5, 18, 18};
        checkBox(cr, box, look);
        if (row == 1)
            tickMark(cr, box.inset(2), kGo.darker(0.2), 2.5);
        TextStyle style = TextStyle{}.sized(14);
        // The disabled frame uses grey text without a shadow; the others use the default colour
        // with a shadow.
        style = row == 2 ? style.coloured(kGreyText) : style.shadowed();
        drawText(cr, text, menuLabelBox(), style, Align::Left);
    });
}

// --- Timer, pause, paused overlay, grip -------------------------------------------------

Picture timerDigits() {
    static char const* const kGlyphs[kTimerCells] = {":", "-", "+", ",", ".", "0", "1", "2",
                                                     "3", "4", "5", "6", "7", "8", "9"};
    // One row of kTimerCells cells, where cell i shows kGlyphs[i]. Digit d sits in cell d + 5, so
    // "7" is cell 12.
    return drawSheet(kTimerCellW, kTimerCellH, kTimerCells, 1, [](cairo_t* cr, int cell) {
        TextStyle style = TextStyle{}.sized(18).bold().coloured(kCream).shadowed();
        drawText(cr, kGlyphs[cell], {0, 0, double(kTimerCellW), double(kTimerCellH)}, style);
    });
}

// The wood and brass of a panel that rises from the board's bottom edge: its lower corners are
// square and its border stops there.
Picture bottomEdgePanel(int width, int height) {
    Picture p(width, height);
    PanelStyle s;
    s.top = kSlateLight;
    s.bottom = kSlate;
    s.border = kBrassDark;
    s.borderWidth = 1.5;
    s.radius = 8;
    s.corners[2] = s.corners[3] = 0;
    // The panel is drawn 4 pixels taller than the picture, so its bottom border falls outside and
    // only the sides and top show.
    panel(p.cr(), {0, 0, double(width), double(height) + 4}, s);
    return p;
}

Picture timerPanel() {
    Picture p = bottomEdgePanel(kTimerPanelW, kTimerPanelH);
    cairo_t* cr = p.cr();
    // The sunken display that the digits stand in.
    roundedRect(cr, {8, 5, kTimerPanelW - 16.0, 26}, 4);
    // The display is darker at its top (y 5) than at its bottom (y 31), giving the sunken look.
    fillVertical(cr, 5, 31, kSlateDark.darker(0.4), kSlateDark);
    // Inset by half a pixel so the 1-pixel highlight stroke lands on whole pixels.
    roundedRect(cr, {8.5, 5.5, kTimerPanelW - 17.0, 25}, 4);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
    cairo_stroke(cr);
    return p;
}

// The timer panel's wood and brass without its display.
Picture hintBar() {
    Picture p = bottomEdgePanel(kHintBarW, kHintBarH);
    // The grain starts 2 pixels inside the border and runs to the picture's bottom edge, where the
    // panel has no border.
    woodGrain(p.cr(), {2, 2, kHintBarW - 4.0, double(kHintBarH)}, 6, 0.18);
    return p;
}

void pauseBars(cairo_t* cr, Rgba const& colour) {
    setColour(cr, colour);
    // Two 4.5 x 14 bars with a 3-pixel gap span x 12 to 24 and y 11 to 25, centred near the button
    // centre (18, 17.5).
    roundedRect(cr, {12, 11, 4.5, 14}, 1);
    roundedRect(cr, {19.5, 11, 4.5, 14}, 1);
    cairo_fill(cr);
}

Picture pauseButton() {
    return drawSheet(kPauseSize, kPauseSize, 1, 3, [](cairo_t* cr, int row) {
        // Frame 0 normal, 1 hover, 2 disabled; the bars take the text colour of the same look.
        Look look = row == 0 ? Look::Normal : row == 1 ? Look::Hover : Look::Disabled;
        roundButton(cr, 18, 17.5, 16, look);
        pauseBars(cr, plateTextColour(look));
    });
}

Picture resumeButton() {
    return drawSheet(kPauseSize, kPauseSize, 1, 2, [](cairo_t* cr, int row) {
        Look look = row == 0 ? Look::Normal : Look::Hover;
        roundButton(cr, 18, 17.5, 16, look);
        // The triangle sits 1.5 pixels right of the button's centre at x 18.
        triangle(cr, 19.5, 17.5, 14, Direction::Right, kInk);
    });
}

Picture pausedOverlay() {
    Picture p(kPausedW, kPausedH);
    cairo_t* cr = p.cr();
    PanelStyle s;
    // Both gradient ends are 95% opaque, so the board shows faintly through the overlay.
    s.top = kSlateLight.withAlpha(0.95);
    s.bottom = kSlateDark.withAlpha(0.95);
    s.border = kBrass;
    s.borderWidth = 2;
    s.radius = 14;
    panel(cr, {0, 0, double(kPausedW), double(kPausedH)}, s);
    drawText(cr, "Paused", {0, 14, double(kPausedW), 56}, TextStyle{}.sized(40).bold().shadowed());
    drawText(cr, "click or press a key", {0, 72, double(kPausedW), 30},
             TextStyle{}.sized(18).coloured(kBrassLight));
    return p;
}

Picture resizeGrip() {
    Picture p(kGripSize, kGripSize);
    cairo_t* cr = p.cr();
    cairo_set_line_width(cr, 1);
    for (int i = 1; i <= 3; ++i) {
        double d = 4.0 * i;
        cairo_move_to(cr, kGripSize - d, kGripSize);
        cairo_line_to(cr, kGripSize, kGripSize - d);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        cairo_stroke(cr);
        cairo_move_to(cr, kGripSize - d + 1.2, kGripSize);
        cairo_line_to(cr, kGripSize, kGripSize - d + 1.2);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_stroke(cr);
    }
    return p;
}

// --- Cutting and saving notices ---------------------------------------------------------

Picture notice(std::string const& title) {
    Picture p(kNoticeW, kNoticeH);
    cairo_t* cr = p.cr();
    PanelStyle s;
    s.top = kSlateLight;
    s.bottom = kSlateDark;
    s.border = kBrass;
    s.borderWidth = 2;
    s.radius = 10;
    panel(cr, {0, 0, double(kNoticeW), double(kNoticeH)}, s);
    woodGrain(cr, {2, 2, kNoticeW - 4.0, kNoticeH - 4.0}, 8, 0.22);
    drawText(cr, title, {0, 18, double(kNoticeW), 44}, TextStyle{}.sized(22).bold().shadowed());
    // The trough that the progress bar fills.
    Rect trough{kBarX - 2.0, kBarY - 2.0, kBarW + 4.0, kBarH + 4.0};
    roundedRect(cr, trough, 10);
    fillVertical(cr, trough.y, trough.bottom(), Rgba::hex(0x0B0F14), kSlateDark);
    roundedRect(cr, trough.inset(0.5), 10);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
    cairo_stroke(cr);
    return p;
}

Picture progressBar() {
    Picture p(kBarW, kBarH);
    cairo_t* cr = p.cr();
    Rect r{0, 0, double(kBarW), double(kBarH)};
    // A radius of half the height makes both ends fully round.
    roundedRect(cr, r, kBarH / 2.0);
    fillVertical(cr, 0, kBarH, kAccent.lighter(0.45), kAccentDeep);
    // A 5-pixel-high highlight strip inset 3 pixels at the sides and 2 from the top.
    roundedRect(cr, {3, 2, kBarW - 6.0, 5}, 2.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    return p;
}

// --- Picture preview buttons ------------------------------------------------------------

Picture previewButton(bool close) {
    // Two 16 x 16 frames: row 0 a translucent slate fill, row 1 the deep accent fill.
    return drawSheet(16, 16, 1, 2, [close](cairo_t* cr, int row) {
        roundedRect(cr, {0.5, 0.5, 15, 15}, 3);
        setColour(cr, row == 1 ? kAccentDeep : kSlate.withAlpha(0.85));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        setColour(cr, kCream.withAlpha(0.7));
        cairo_stroke(cr);
        setColour(cr, kCream);
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (close) {
            cairo_move_to(cr, 4.5, 4.5);
            cairo_line_to(cr, 11.5, 11.5);
            cairo_move_to(cr, 11.5, 4.5);
            cairo_line_to(cr, 4.5, 11.5);
            cairo_stroke(cr);
        } else {
            // Two corners pulled apart: the picture grows.
            cairo_move_to(cr, 4, 8);
            cairo_line_to(cr, 4, 4);
            cairo_line_to(cr, 8, 4);
            cairo_move_to(cr, 12, 8);
            cairo_line_to(cr, 12, 12);
            cairo_line_to(cr, 8, 12);
            cairo_move_to(cr, 4.5, 4.5);
            cairo_line_to(cr, 11.5, 11.5);
            cairo_stroke(cr);
        }
    });
}

} // namespace

Picture hintBarPicture() {
    // Public entry point for the hint bar plate, which is otherwise only reachable inside this
    // file.
    return hintBar();
}

void addBoardImages(ImageSet& set) {
    // Each call's column and row counts must match the sheet drawn for it, or put throws because
    // the picture does not divide into those frames.
    set.add(0, "menu-toggle.png", 1, 2, menuToggle());
    set.add(1, "menu-collapse.png", 1, 2, menuChevron(Direction::Down));
    set.add(2, "menu-expand.png", 1, 2, menuChevron(Direction::Up));
    set.add(3, "menu-item.png", 1, kMenuItemRows, menuItem());
    set.add(4, "menu-options.png", 1, 1, menuLabel("Options", MenuIcon::Options));
    set.add(5, "menu-save.png", 1, 1, menuLabel("Save puzzle", MenuIcon::Save));
    set.add(6, "menu-edges.png", 1, 3, menuSwitch("Edges only"));
    set.add(7, "menu-picture.png", 1, 3, menuSwitch("Show picture"));
    set.add(8, "menu-gallery.png", 1, 1, menuLabel("Gallery", MenuIcon::Gallery));
    set.add(9, "menu-quit.png", 1, 1, menuLabel("Quit", MenuIcon::Quit));
    set.add(10, "paused.png", 1, 1, pausedOverlay());
    set.add(11, "timer-digits.png", kTimerCells, 1, timerDigits());
    // Index 12 gets a blank picture of its own under its own file name, not the shared unused
    // entry.
    set.add(12, "zorder-marker.png", 1, 1, blankPicture());
    set.add(13, "resize-grip.png", 1, 1, resizeGrip());
    set.add(14, "pause.png", 1, 3, pauseButton());
    set.add(15, "resume.png", 1, 2, resumeButton());
    set.add(16, "timer-panel.png", 1, 1, timerPanel());
    // Tile entries 18 to 21 take board patterns 1, 2, 3 and 5 in that order.
    set.addTile(18, "pattern-1.png", boardPattern(1));
    set.addTile(19, "pattern-2.png", boardPattern(2));
    set.addTile(20, "pattern-3.png", boardPattern(3));
    set.addTile(21, "pattern-5.png", boardPattern(5));
    // The cutting and saving notices share one layout and differ only in their title.
    set.add(73, "cutting.png", 1, 1, notice("Cutting the pieces..."));
    set.add(74, "progress-bar.png", 1, 1, progressBar());
    set.add(75, "saving.png", 1, 1, notice("Saving your puzzle..."));
    set.add(93, "preview-size.png", 1, 2, previewButton(false));
    set.add(94, "preview-close.png", 1, 2, previewButton(true));
}

} // namespace resgen
