/*
 * Holds the plain per-pixel forms of each blend case and forwards the fast forms to a PixelRows
 * kernel set reached through one function-local atomic pointer. The pointer is set to the best
 * available set on the first call, and useKernels may later replace it. Channels are taken out by
 * shift (16 red, 8 green, 0 blue), and blended results are written with alpha 255. The exceptions
 * are the cases that copy the source word as it is and the translucent composite, which computes
 * its own alpha.
 */
#include "window/PixelBlend.h"

#include "window/PixelRows.h"

#include <atomic>

namespace window {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

int alphaOf(uint32_t p) {
    return int(p >> 24);
}
int channel(uint32_t p, int shift) {
    return int(p >> shift & 255);
}
int min255(int v) {
    return v > 255 ? 255 : v;
}
uint32_t opaqueRgb(int r, int g, int b) {
    return kOpaque | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// d + ((w x (s - d)) >> 8) per channel, alpha 255. The product is negative when s < d; C++20
// defines >> on it as division rounding down, which is the rounding these blends are made with.
uint32_t blendPlain(uint32_t s, uint32_t d, int w) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
        int shift = 16 - 8 * i;
        int sc = channel(s, shift), dc = channel(d, shift);
        // Example: s 200, d 100, w 128 gives 100 + (12800 >> 8) = 150; s 0, d 1, w 1 gives 1 + (-1
        // >> 8) = 0.
        c[i] = dc + ((w * (sc - dc)) >> 8);
    }
    return opaqueRgb(c[0], c[1], c[2]);
}

// Off x86 this is always false, so only the baseline set is ever used there.
bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // in case the first drawing comes from a static constructor
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

PixelRows const& rowsOf(PixelBlend::Kernels kernels) {
    return kernels == PixelBlend::Kernels::Avx2 ? *PixelRows::avx2() : PixelRows::baseline();
}

// The kernel set in use: the best one the processor runs, unless a test chose another.
std::atomic<PixelRows const*>& kernelsInUse() {
    // A function-local static is initialised once, on the first call, so the processor is probed
    // when the first fast form runs.
    static std::atomic<PixelRows const*> chosen{&rowsOf(PixelBlend::best())};
    return chosen;
}

PixelRows const& kernelSet() {
    return *kernelsInUse().load(std::memory_order_relaxed);
}

} // namespace

bool PixelBlend::available(Kernels kernels) {
    // The processor first: nothing compiled for AVX2 runs on one without it.
    return kernels == Kernels::Baseline || (cpuHasAvx2() && PixelRows::avx2() != nullptr);
}

PixelBlend::Kernels PixelBlend::best() {
    return available(Kernels::Avx2) ? Kernels::Avx2 : Kernels::Baseline;
}

PixelBlend::Kernels PixelBlend::inUse() {
    // Any pointer other than the baseline set counts as Avx2, since the enum has only these two
    // sets.
    return &kernelSet() == &PixelRows::baseline() ? Kernels::Baseline : Kernels::Avx2;
}

bool PixelBlend::useKernels(Kernels kernels) {
    if (!available(kernels))
        return false;
    kernelsInUse().store(&rowsOf(kernels), std::memory_order_relaxed);
    return true;
}

void PixelBlend::overOpaque(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    // A single row is passed as one row with row length 0.
    kernelSet().overOpaque(dst, 0, src, 0, n, 1, alphaBalance);
}

void PixelBlend::overOpaqueRows(uint32_t* dst, int64_t dstRowLength, uint32_t const* src,
                                int64_t srcRowLength, int columns, int rows, int alphaBalance) {
    kernelSet().overOpaque(dst, dstRowLength, src, srcRowLength, columns, rows, alphaBalance);
}

void PixelBlend::overOpaquePlain(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i];
        // Example: sA 128 with balance 128 gives t 128 and a half blend; balance 256 gives t 256,
        // which copies the source.
        int t = (alphaOf(s) * alphaBalance) >> 7;
        if (t >= 255)
            dst[i] = s;
        else if (t != 0)
            dst[i] = blendPlain(s, dst[i], t);
    }
}

void PixelBlend::shadow(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    kernelSet().shadow(dst, 0, src, 0, n, 1, alphaBalance);
}

void PixelBlend::shadowRows(uint32_t* dst, int64_t dstRowLength, uint32_t const* src,
                            int64_t srcRowLength, int columns, int rows, int alphaBalance) {
    kernelSet().shadow(dst, dstRowLength, src, srcRowLength, columns, rows, alphaBalance);
}

void PixelBlend::shadowPlain(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    for (int i = 0; i < n; ++i) {
        // u uses >> 8, so sA 255 with balance 128 gives u 127, and a channel of 200 becomes 200 +
        // (-25400 >> 8) = 200 - 100 = 100.
        int u = (alphaOf(src[i]) * alphaBalance) >> 8;
        if (u <= 0)
            continue;
        uint32_t d = dst[i];
        int c[3];
        for (int j = 0; j < 3; ++j) {
            int dc = channel(d, 16 - 8 * j);
            c[j] = dc + ((-dc * u) >> 8);
        }
        dst[i] = opaqueRgb(c[0], c[1], c[2]);
    }
}

void PixelBlend::balancedOverOpaque(uint32_t* dst, uint32_t const* src, int n, int alphaBalance,
                                    Balance const& balance) {
    int const bal[3] = {balance.red, balance.green, balance.blue};
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        int t = (alphaOf(s) * alphaBalance) >> 7;
        if (t == 0)
            continue;
        int c[3];
        for (int j = 0; j < 3; ++j) {
            int shift = 16 - 8 * j;
            // Example: sc 200 with balance 192 gives 300, which min255 limits only after the blend
            // or copy.
            int balanced = (channel(s, shift) * bal[j]) >> 7;
            int dc = channel(d, shift);
            // The balanced value is not limited before the blend, only the result.
            c[j] = min255(t >= 255 ? balanced : dc + ((t * (balanced - dc)) >> 8));
        }
        dst[i] = opaqueRgb(c[0], c[1], c[2]);
    }
}

void PixelBlend::overTranslucent(uint32_t* dst, uint32_t const* src, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        int sA = alphaOf(s), dA = alphaOf(d);
        // An opaque source, or any visible source over a fully transparent pixel, is copied
        // together with its own alpha.
        if (sA == 255 || (sA != 0 && dA == 0)) {
            dst[i] = s;
        } else if (sA == 0) {
            continue;
        } else if (dA == 255) {
            dst[i] = blendPlain(s, d, sA);
        } else {
            // Source over a translucent destination; every division truncates.
            int outA = sA + ((255 - sA) * dA) / 255;
            int j = outA == 0 ? 0 : sA * 255 / outA;
            int k = 255 - j;
            int c[3];
            for (int m = 0; m < 3; ++m) {
                int shift = 16 - 8 * m;
                c[m] = (j * channel(s, shift) + k * channel(d, shift)) / 255;
            }
            dst[i] =
                uint32_t(outA) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
        }
    }
}

void PixelBlend::weightedOverTranslucent(uint32_t* dst, uint32_t const* src, int n,
                                         int alphaBalance) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        int t = (alphaOf(s) * alphaBalance) >> 7;
        // Only a fully transparent destination takes the source word. Any other destination alpha
        // is blended as if it were opaque, and the result has alpha 255.
        if (t >= 255 || (t != 0 && alphaOf(d) == 0))
            dst[i] = s;
        else if (t != 0)
            dst[i] = blendPlain(s, d, t);
    }
}

void PixelBlend::balancedOverTranslucent(uint32_t* dst, uint32_t const* src, int n,
                                         int alphaBalance, Balance const& balance) {
    int const bal[3] = {balance.red, balance.green, balance.blue};
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        int t = (alphaOf(s) * alphaBalance) >> 7;
        if (t == 0)
            continue;
        if (t < 255 && alphaOf(d) == 0) {
            dst[i] = s; // onto a transparent pixel the source goes as it is, unbalanced
            continue;
        }
        int c[3];
        for (int j = 0; j < 3; ++j) {
            int shift = 16 - 8 * j;
            int sc = channel(s, shift), dc = channel(d, shift);
            // The balance scales the blended value here, not the source as in balancedOverOpaque.
            int v = t >= 255 ? (sc * bal[j]) >> 7 : (bal[j] * (dc + ((t * (sc - dc)) >> 8))) >> 7;
            c[j] = min255(v);
        }
        dst[i] = opaqueRgb(c[0], c[1], c[2]);
    }
}

void PixelBlend::add(uint32_t* dst, uint32_t const* src, int n, int alphaBalance,
                     Balance const& balance, bool dstHasAlpha) {
    int const bal[3] = {balance.red, balance.green, balance.blue};
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        // This test comes before the t == 0 test, so even a source of alpha 0 replaces a fully
        // transparent destination pixel.
        if (dstHasAlpha && alphaOf(d) == 0) {
            dst[i] = s;
            continue;
        }
        int t = (alphaOf(s) * alphaBalance) >> 7;
        if (t == 0)
            continue;
        // With every balance at 128 these reduce to s + d and d + ((s x t) >> 8).
        int c[3];
        for (int j = 0; j < 3; ++j) {
            int shift = 16 - 8 * j;
            int sc = channel(s, shift), dc = channel(d, shift);
            // Example, neutral balance with t >= 255: sc 200 and dc 100 sum to 300 and are limited
            // to 255.
            int v = t >= 255 ? ((sc * bal[j]) >> 7) + dc : dc + ((bal[j] * ((sc * t) >> 8)) >> 7);
            c[j] = min255(v);
        }
        dst[i] = opaqueRgb(c[0], c[1], c[2]);
    }
}

void PixelBlend::fillAlpha(uint32_t* dst, int n, uint32_t argb) {
    kernelSet().fillAlpha(dst, n, argb);
}

void PixelBlend::fillAlphaPlain(uint32_t* dst, int n, uint32_t argb) {
    // The colour's own alpha is the weight, so even alpha 255 blends rather than copies: sc 255
    // over dc 0 gives (255 x 255) >> 8 = 254.
    for (int i = 0; i < n; ++i)
        dst[i] = blendPlain(argb, dst[i], int(argb >> 24));
}

} // namespace window
