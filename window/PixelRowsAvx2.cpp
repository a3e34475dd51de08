// The row kernels compiled for AVX2: the build gives this source -mavx2 on x86-64 (see
// window/CMakeLists.txt), and PixelBlend calls its kernels only where the processor has AVX2.
#include "window/PixelRows.h"

#ifdef __AVX2__
#include "window/PixelRowKernels.h"
#endif

namespace window {

PixelRows const* PixelRows::avx2() {
#ifdef __AVX2__
    static constexpr PixelRows kRows{Rows<32>::overOpaque, Rows<32>::shadow, Rows<32>::fillAlpha};
    return &kRows;
#else
    return nullptr;
#endif
}

} // namespace window
