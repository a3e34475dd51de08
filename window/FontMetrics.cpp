/*
 * Measures text through the font's host face: stringDimensions and bytesWidth both go through
 * measure, which takes the laid-out box and adds one space width when the last byte is a space.
 */
#include "window/FontMetrics.h"

#include "host/FontFace.h"
#include "window/Font.h"

#include <cstring>

namespace window {

FontMetrics::FontMetrics(Font* font)
    : m_face(font->face()), m_ascent(int16_t(m_face.info().ascent)),
      m_descent(int16_t(m_face.info().descent)), m_leading(int16_t(m_face.info().leading)) {}

void FontMetrics::measure(char const* bytes, int length, int& width, int& height) const {
    host::TextRect box = m_face.layoutBox(bytes, size_t(length));
    width = box.width;
    height = box.height;
    // Length is at least 1 here, because both callers check it before calling.
    if (bytes[length - 1] == ' ')
        width += m_face.charWidth(' ');
}

int FontMetrics::bytesWidth(unsigned char const* data, int offset, int length) const {
    if (length <= 0 || offset < 0 || data == nullptr)
        return 0;
    int width = 0, height = 0;
    measure(reinterpret_cast<char const*>(data) + offset, length, width, height);
    return width + 1;
}

void FontMetrics::stringDimensions(lang::String const& s, int& width, int& height) const {
    char const* bytes = s;
    // strnlen stops at the first 0 byte and never reads past the string's length.
    int length = int(strnlen(bytes, size_t(s.length())));
    width = height = 0;
    if (length > 0)
        measure(bytes, length, width, height);
}

int FontMetrics::stringWidth(lang::String const& s) const {
    int width = 0, height = 0;
    stringDimensions(s, width, height);
    return width;
}

} // namespace window
