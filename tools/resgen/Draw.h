#pragma once

#include "tools/resgen/Colour.h"
#include "tools/resgen/Picture.h"
#include "tools/resgen/Text.h"

#include <cairo.h>

#include <string>
#include <vector>

// The drawing kit that every picture of the game is made with: shapes, panels, buttons in
// their looks, check boxes, arrows and jigsaw-piece outlines.
namespace resgen {

// The looks of a button cell; a sheet lists the looks of its rows.
enum class Look { Normal, Hover, Selected, Disabled };

enum class Direction { Up, Down, Left, Right };

void setColour(cairo_t* cr, Rgba const& c);

// A rectangle path with rounded corners (radii clockwise from the top left; 0 is square).
void roundedRect(cairo_t* cr, Rect const& r, double radius);
void roundedRect(cairo_t* cr, Rect const& r, double topLeft, double topRight, double bottomRight,
                 double bottomLeft);

// Fills the current path with a vertical gradient running from y0 (top) to y1 (bottom), and
// clears the path.
void fillVertical(cairo_t* cr, double y0, double y1, Rgba const& top, Rgba const& bottom);

// A bevelled panel: gradient body, a light line inside its top edge, a border.
struct PanelStyle {
    Rgba top;
    Rgba bottom;
    Rgba border;
    double radius = 6;
    double borderWidth = 1;
    Rgba highlight = Rgba::hex(0xFFFFFF, 0.35);
    // Radii of the corners when they differ (top left, top right, bottom right, bottom left);
    // negative values take radius.
    double corners[4] = {-1, -1, -1, -1};
};
void panel(cairo_t* cr, Rect const& r, PanelStyle const& style);

// Fine wood grain over a rounded rectangle already painted: the dark panels' walnut.
void woodGrain(cairo_t* cr, Rect const& r, double radius, double strength);

// A soft shadow under a rounded rectangle, spreading `spread` pixels beyond it.
void softShadow(cairo_t* cr, Rect const& r, double radius, double spread, double alpha);

// The brass plate of a push button in a look, and the colour of text set on it.
PanelStyle plateStyle(Look look, double radius = 6);
Rgba plateTextColour(Look look);
// A brass push button filling the cell with its label centred.
void plateButton(cairo_t* cr, Rect const& cell, Look look, std::string const& label,
                 double fontSize);
// A one-column sheet of brass push buttons, one row per look.
Picture plateButtonSheet(int width, int height, std::vector<Look> const& rows,
                         std::string const& label, double fontSize);

// A check box outline (the tick is a picture of its own, drawn over it by the game).
void checkBox(cairo_t* cr, Rect const& box, Look look);
// A tick mark filling the box.
void tickMark(cairo_t* cr, Rect const& box, Rgba const& colour, double lineWidth);

// An open chevron and a filled triangle pointing in a direction, centred on (cx, cy).
void chevron(cairo_t* cr, double cx, double cy, double size, Direction d, Rgba const& colour,
             double lineWidth);
void triangle(cairo_t* cr, double cx, double cy, double size, Direction d, Rgba const& colour);

// A round brass knob button with a look.
void roundButton(cairo_t* cr, double cx, double cy, double radius, Look look);

// The sides of a jigsaw piece: +1 a tab out, -1 a blank in, 0 flat.
struct PieceSides {
    int top = 0, right = 0, bottom = 0, left = 0;
};
// A jigsaw-piece path whose square body is `body`; tabs reach 0.28 of the side beyond it.
void piecePath(cairo_t* cr, Rect const& body, PieceSides const& sides);
// A filled and outlined piece with a light bevel.
void pieceShape(cairo_t* cr, Rect const& body, PieceSides const& sides, Rgba const& fill,
                Rgba const& outline);

// The transparent 1 x 1 picture of entries that the game never shows.
Picture blankPicture();
// The tick that the game draws into a check box of the same size when the box is on.
Picture tickPicture(int size);

} // namespace resgen
