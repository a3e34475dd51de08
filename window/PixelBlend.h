#pragma once

#include <cstdint>

namespace window {

// The per-row pixel arithmetic of the blitter (FancyHelper): one function per case that the
// blitter chooses once per call, each working on n pixels of one source row and one
// destination row. Pixels are ARGB words; balances are fixed point with 128 = 1.0 and are
// already limited to 0..255 by the caller, so every channel result stays within 0..255.
//
// The two hot cases (any alpha balance with a neutral colour over an opaque destination, and
// the drop shadow) have a fast form and a plain form. The fast form looks at steps of eight
// pixels: it passes over steps that change nothing, copies runs of steps that the rules copy
// with one memcpy, and blends the other steps in 16-bit lanes, in loops the compiler
// vectorises. The plain form applies the rules one pixel at a time. Both give the same words;
// the plain forms exist to be checked against. The translucent fill uses the fast blend too.
//
// Threads: stateless; any thread.
class PixelBlend {
public:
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
};

} // namespace window
