#pragma once

#include <cstdint>

namespace window {

// One compiled set of PixelBlend's fast row kernels. The kernels are written once
// (window/PixelRowKernels.h) and compiled for the baseline instruction set and, on x86-64, once
// more for AVX2; PixelBlend picks the best set that the processor runs.
//
// Threads: the sets are constant tables, made on first use; any thread.
class PixelRows {
public:
    // Rows of columns pixels; each row starts a row length (in words) after the one above.
    using Blend = void (*)(uint32_t* dst, int64_t dstRowLength, uint32_t const* src,
                           int64_t srcRowLength, int columns, int rows, int alphaBalance);
    using Fill = void (*)(uint32_t* dst, int n, uint32_t argb);

    Blend overOpaque;
    Blend shadow;
    Fill fillAlpha;

    // The set for the baseline instruction set, which every processor of the target runs.
    static PixelRows const& baseline();
    // The set compiled for AVX2, or null when this build holds none (not x86-64). Whether the
    // processor runs it is for the caller to ask.
    static PixelRows const* avx2();
};

} // namespace window
