#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

#include <cstdint>

namespace window {

// One non-premultiplied ARGB pixel value (alpha in bits 24 to 31, then red, green, blue), with
// the program's standard colours. Colours are plain values: copied where they are stored.
class Color : public lang::Object {
public:
    TESS_CLASS(Color, lang::Object);

    // Transparent black.
    Color() = default;
    // An RGB value made opaque: alpha is forced to 255 whatever rgb holds there.
    explicit Color(int rgb);
    // Components 0 to 255, combined by OR and neither clamped nor masked, with alpha 255.
    Color(int r, int g, int b);
    Color(Color const& other) : lang::Object(), m_value(other.m_value) {}
    Color& operator=(Color const& other) {
        m_value = other.m_value;
        return *this;
    }

    uint32_t getRGB() const { return m_value; }
    int getRed() const { return int((m_value >> 16) & 0xFF); }
    int getGreen() const { return int((m_value >> 8) & 0xFF); }
    int getBlue() const { return int(m_value & 0xFF); }

    // True for another Color of the same value.
    bool equals(lang::Object& other) const override;

    // Shared and never changed; they exist before any other static of the program is made
    // and go after all of them.
    static Color blue;
    static Color red; // 204, 0, 0
    static Color green;
    static Color black;
    static Color white;
    static Color orange;
    static Color yellow;
    static Color gray;

private:
    uint32_t m_value = 0;
};

} // namespace window
