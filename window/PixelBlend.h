#pragma once

#include <cstdint>

namespace window {

// The per-row pixel arithmetic of the blitter (FancyHelper): one function per case that the
// blitter chooses once per call, each working on n pixels of one source row and one
// destination row. Pixels are ARGB words; balances are fixed point with 128 = 1.0 and are
// already limited to 0..255 by the caller, so every channel result stays within 0..255.
//
// The two hot cases (any alpha balance with a neutral colour over an opaque destination, and
// the drop shadow) and the translucent fill have a fast form and a plain form. The fast form
// looks at steps of eight pixels: it passes over steps that change nothing, copies steps that
// the rules copy, and blends the other steps in 16-bit lanes of vectors. The plain form applies
// the rules one pixel at a time. Both give the same words; the plain forms exist to be checked
// against. The fast forms are compiled for the baseline instruction set and, on x86-64, for
// AVX2 too (PixelRows); the best set that the processor runs is chosen on first use.
//
// Threads: stateless but for the chosen kernel set, an atomic; any thread. useKernels is for
// the tests, which check every set against the plain forms, and the benchmarks.
class PixelBlend {
public:
    enum class Kernels { Baseline, Avx2 };
    // Whether this build holds the set and the processor runs it.
    static bool available(Kernels kernels);
    // The best available set, the one in use unless a test chose another.
    static Kernels best();
    static Kernels inUse();
    // Makes an available set the one that the fast forms use; false (and no change) if the set
    // is not available.
    static bool useKernels(Kernels kernels);

    struct Balance {
        int red = 128;
        int green = 128;
        int blue = 128;
    };

    // Neutral colour over an opaque destination: t = (sA x alpha balance) >> 7; t >= 255 copies
    // the source word, t = 0 leaves the destination, anything else blends with t (alpha 255).
    static void overOpaque(uint32_t* dst, uint32_t const* src, int n, int alphaBalance);
    static void overOpaquePlain(uint32_t* dst, uint32_t const* src, int n, int alphaBalance);

    // Darkens the destination under the source's alpha: u = (sA x alpha balance) >> 8.
    static void shadow(uint32_t* dst, uint32_t const* src, int n, int alphaBalance);
    static void shadowPlain(uint32_t* dst, uint32_t const* src, int n, int alphaBalance);

    // overOpaque and shadow over rows of columns pixels, each row a row length (in words)
    // after the one above: the blitter's calls, which pay for the choice of kernel once.
    static void overOpaqueRows(uint32_t* dst, int64_t dstRowLength, uint32_t const* src,
                               int64_t srcRowLength, int columns, int rows, int alphaBalance);
    static void shadowRows(uint32_t* dst, int64_t dstRowLength, uint32_t const* src,
                           int64_t srcRowLength, int columns, int rows, int alphaBalance);

    // Colour balance over an opaque destination; the balanced source is blended.
    static void balancedOverOpaque(uint32_t* dst, uint32_t const* src, int n, int alphaBalance,
                                   Balance const& balance);
    // Neutral, alpha balance 128, over a destination with alpha: composites over translucent
    // destination pixels.
    static void overTranslucent(uint32_t* dst, uint32_t const* src, int n);
    // Neutral, another alpha balance, over a destination with alpha.
    static void weightedOverTranslucent(uint32_t* dst, uint32_t const* src, int n,
                                        int alphaBalance);
    // Colour balance over a destination with alpha; the balance applies to the blended value.
    static void balancedOverTranslucent(uint32_t* dst, uint32_t const* src, int n, int alphaBalance,
                                        Balance const& balance);
    // Additive drawing; with dstHasAlpha a destination pixel of alpha 0 takes the source word.
    static void add(uint32_t* dst, uint32_t const* src, int n, int alphaBalance,
                    Balance const& balance, bool dstHasAlpha);
    // Blends the colour's channels with its alpha a (1 to 255) into n pixels, alpha 255.
    static void fillAlpha(uint32_t* dst, int n, uint32_t argb);
    static void fillAlphaPlain(uint32_t* dst, int n, uint32_t argb);
};

} // namespace window
