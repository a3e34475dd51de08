#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/String.h"

#include <cstdint>

namespace host {
class FontFace;
}

namespace window {

class Font;

// A font's line metrics and the widths of text laid out in it. Widths are those of the laid-out
// text box, which does not count the blanks that end the text: a text that ends in a space gets
// one space width added back, however many spaces it ends with.
//
// Threads: read-only after construction; any thread may measure.
class FontMetrics : public lang::Object {
public:
    TESS_CLASS(FontMetrics, lang::Object);

    // Reads the font's numbers once. Holds no reference to the font: the font owns its
    // metrics, and measuring goes to the host face, which lives as long as the program.
    explicit FontMetrics(Font* font);

    int getAscent() const { return m_ascent; }
    int getDescent() const { return m_descent; }
    // Ascent + descent + leading.
    int getHeight() const { return m_ascent + m_descent + m_leading; }

    // The width of `length` bytes from `offset` in `data`, one pixel wider than stringWidth of
    // the same text; 0 when length is 0 or less (or offset negative).
    int bytesWidth(unsigned char const* data, int offset, int length) const;
    // Width and height of the text up to its first 0 byte; both 0 for an empty text.
    void stringDimensions(lang::String const& s, int& width, int& height) const;
    int stringWidth(lang::String const& s) const;

private:
    // The laid-out box's width and height, widened by one space for a final space.
    void measure(char const* bytes, int length, int& width, int& height) const;

    host::FontFace const& m_face;
    int16_t m_ascent;
    int16_t m_descent;
    int16_t m_leading;
};

} // namespace window
