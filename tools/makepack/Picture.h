#pragma once

#include "window/PictureBudget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace makepack {

// An opaque picture of 8-bit RGB pixels, three bytes each, rows top to bottom without padding.
// Errors (data that is not a picture, a damaged picture, a size the game would refuse) are
// thrown as std::runtime_error with a message for the person who runs the tool.
class Picture {
public:
    // The largest width or height, and the most pixels, that the game decodes.
    static constexpr int kMaxSide = window::PictureBudget::kMaxSide;
    static constexpr int64_t kMaxPixels = window::PictureBudget::kMaxPixels;

    Picture() = default;
    // Black pixels.
    Picture(int width, int height);

    // Decodes the bytes of a JPEG or PNG file. A PNG with transparency is composed over white.
    // A JPEG that the decoder has to warn about (cut short, corrupt data) is refused.
    static Picture decode(std::vector<uint8_t> const& bytes);

    // True for JPEG data whose frame is baseline (SOF0, 8-bit) with one or three components:
    // data that the game decodes as it stands.
    static bool isBaselineJpeg(std::vector<uint8_t> const& bytes);

    // The picture as a baseline JPEG at quality 1 to 100.
    std::vector<uint8_t> encodeJpeg(int quality) const;

    // The picture fitted into maxWidth x maxHeight with its proportions kept (each side at
    // least 1 pixel), by averaging the source pixels that each new pixel covers. A picture that
    // fits already is returned unchanged.
    Picture scaledToFit(int maxWidth, int maxHeight) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    uint8_t* row(int y) { return m_rgb.data() + size_t(y) * size_t(m_width) * 3; }
    uint8_t const* row(int y) const { return m_rgb.data() + size_t(y) * size_t(m_width) * 3; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgb;
};

} // namespace makepack
