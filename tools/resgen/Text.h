#pragma once

#include "tools/resgen/Colour.h"
#include "tools/resgen/Fonts.h"
#include "tools/resgen/Palette.h"

#include <cairo.h>

#include <string>

namespace resgen {

enum class Align { Left, Centre, Right };

struct TextStyle {
    double size = 14;
    Fonts::Weight weight = Fonts::Weight::Regular;
    Rgba colour = palette::kCream;
    // A copy of the text one pixel down and right, under the text.
    bool shadow = false;
    Rgba shadowColour = palette::kShadow;

    TextStyle bold() const {
        TextStyle s = *this;
        s.weight = Fonts::Weight::Bold;
        return s;
    }
    TextStyle sized(double points) const {
        TextStyle s = *this;
        s.size = points;
        return s;
    }
    TextStyle coloured(Rgba const& c) const {
        TextStyle s = *this;
        s.colour = c;
        return s;
    }
    TextStyle shadowed(Rgba const& c = palette::kShadow) const {
        TextStyle s = *this;
        s.shadow = true;
        s.shadowColour = c;
        return s;
    }
};

// Selects the style's face, size and font options on the context.
void setFont(cairo_t* cr, TextStyle const& style);
// The advance width of the text (UTF-8) in the style.
double textWidth(cairo_t* cr, std::string const& text, TextStyle const& style);
// Sets the text (UTF-8) in the box, its line box centred vertically. A text wider than the box is
// set smaller until it fits.
void drawText(cairo_t* cr, std::string const& text, Rect const& box, TextStyle const& style,
              Align align = Align::Centre);

} // namespace resgen
