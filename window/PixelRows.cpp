/*
 * Builds the baseline kernel table by compiling the shared row kernels with 16-byte vectors.
 */
#include "window/PixelRows.h"

#include "window/PixelRowKernels.h"

namespace window {

PixelRows const& PixelRows::baseline() {
    static constexpr PixelRows kRows{Rows<16>::overOpaque, Rows<16>::shadow, Rows<16>::fillAlpha};
    return kRows;
}

} // namespace window
