/*
 * Encodes a Picture as PNG bytes in memory. encodePng takes the straight-alpha pixels, makes the
 * libpng write and info structures and passes them to writeRows, which sends libpng's output
 * through appendBytes into a vector. The structures are destroyed on every path before any error
 * is thrown.
 */
#include "tools/resgen/Png.h"

#include "tools/resgen/Picture.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace resgen {

namespace {

// libpng's write callback: the io pointer is the output vector set by png_set_write_fn, and each
// chunk of bytes is appended to it.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is memory, so there is nothing to flush.
void noFlush(png_structp) {}

// Writes the rows; answers false when libpng reported an error (it prints the reason itself and
// jumps back here, to a frame whose objects all outlive the jump).
bool writeRows(png_structp png, png_infop info, Picture const& picture, int zlibLevel,
               std::vector<std::uint8_t> const& rgba, std::vector<std::uint8_t>& out) {
    // setjmp answers 0 when first set; libpng's error handler jumps back with a nonzero value,
    // which becomes false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_compression_level(png, zlibLevel);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Four bytes per pixel with no padding, matching the rows that straightRgba packs.
    std::size_t stride = std::size_t(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + stride * std::size_t(y)));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<std::uint8_t> encodePng(Picture const& picture, int zlibLevel) {
    std::vector<std::uint8_t> rgba = picture.straightRgba();
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info structure is only made when the write structure exists, and the && below skips
    // writeRows when either is missing.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && writeRows(png, info, picture, zlibLevel, rgba, out);
    // Runs whether or not writing succeeded, before any throw.
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw std::runtime_error("cannot encode a PNG picture");
    return out;
}

} // namespace resgen
