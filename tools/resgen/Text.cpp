/*
 * Sets text with cairo. setFont selects a style's face, options and size. textWidth measures
 * between save and restore, so the context's font is left as it was. drawText measures the text,
 * shrinks it if needed, places it and draws it.
 */
#include "tools/resgen/Text.h"

namespace resgen {

void setFont(cairo_t* cr, TextStyle const& style) {
    cairo_set_font_face(cr, Fonts::face(style.weight));
    cairo_set_font_options(cr, Fonts::options());
    cairo_set_font_size(cr, style.size);
}

double textWidth(cairo_t* cr, std::string const& text, TextStyle const& style) {
    cairo_save(cr);
    setFont(cr, style);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_restore(cr);
    return extents.x_advance;
}

void drawText(cairo_t* cr, std::string const& text, Rect const& box, TextStyle const& style,
              Align align) {
    TextStyle fitted = style;
    double width = textWidth(cr, text, fitted);
    if (width > box.w && width > 0) {
        // The text shrinks in proportion: a text 600 pixels wide at size 68 in a 480-pixel box is
        // set at 54.4, then measured again for placement.
        fitted.size = style.size * box.w / width;
        width = textWidth(cr, text, fitted);
    }
    cairo_save(cr);
    setFont(cr, fitted);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Centres ascent plus descent in the box and puts the baseline one ascent below that top.
    double baseline = box.y + (box.h - (font.ascent + font.descent)) / 2 + font.ascent;
    double x = box.x;
    if (align == Align::Centre)
        x = box.x + (box.w - width) / 2;
    else if (align == Align::Right)
        x = box.right() - width;
    // The shadow is drawn first, so the text is drawn over it.
    if (style.shadow) {
        cairo_set_source_rgba(cr, style.shadowColour.r, style.shadowColour.g, style.shadowColour.b,
                              style.shadowColour.a);
        cairo_move_to(cr, x + 1, baseline + 1);
        cairo_show_text(cr, text.c_str());
    }
    cairo_set_source_rgba(cr, style.colour.r, style.colour.g, style.colour.b, style.colour.a);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

} // namespace resgen
