#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tess_test {

// Where the pixels of an XWD image lie: the form in which the virtual X server keeps its
// screen (-fbdir). Only 32-bit pixels are read here, as a 24-bit screen stores them.
struct XwdLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t byteOrder = 0; // 0: least significant byte first
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    size_t pixels = 0; // the offset of the first row

    // The layout of the image in the `size` bytes; none unless they hold a whole image of
    // 32-bit pixels.
    static std::optional<XwdLayout> of(unsigned char const* bytes, size_t size) {
        if (size < 100)
            return std::nullopt;
        auto field = [bytes](int i) {
            unsigned char const* p = bytes + size_t(i) * 4;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        XwdLayout l;
        l.width = field(4);
        l.height = field(5);
        l.byteOrder = field(7);
        l.bytesPerLine = field(12);
        l.redMask = field(14);
        l.greenMask = field(15);
        l.blueMask = field(16);
        l.pixels = size_t(field(0)) + size_t(field(19)) * 12; // the header, then the colours
        if (field(11) != 32 || uint64_t(l.bytesPerLine) < uint64_t(l.width) * 4 ||
            l.pixels + size_t(l.bytesPerLine) * l.height > size)
            return std::nullopt;
        return l;
    }
};

} // namespace tess_test
