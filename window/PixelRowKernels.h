#pragma once

// The fast row kernels of PixelBlend, written once over a vector width and compiled by two
// sources: PixelRows.cpp for the baseline instruction set (16-byte vectors) and
// PixelRowsAvx2.cpp for AVX2 (32-byte vectors). Only those two include this header.
//
// Everything here has internal linkage and uses no inline function from another header but
// the compiler's AVX2 intrinsics, which are always inlined, so that no code compiled for AVX2
// can be shared with the baseline by the linker.

#include "window/PixelBlend.h"

#include <cstdint>
#include <cstring>

#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace window {
namespace {

// Vectors of 32-bit words and of 16-bit lanes. GCC does not carry a vector size that depends on
// a template parameter, so each width is spelled out.
template <int kBytes>
struct VectorTypes;
template <>
struct VectorTypes<16> {
    typedef uint32_t Words __attribute__((vector_size(16)));
    typedef uint16_t Lanes __attribute__((vector_size(16)));
    typedef int16_t SignedLanes __attribute__((vector_size(16)));
    typedef int32_t SignedWords __attribute__((vector_size(16)));
};
template <>
struct VectorTypes<32> {
    typedef uint32_t Words __attribute__((vector_size(32)));
    typedef uint16_t Lanes __attribute__((vector_size(32)));
    typedef int16_t SignedLanes __attribute__((vector_size(32)));
    typedef int32_t SignedWords __attribute__((vector_size(32)));
};

// Pixels per step: one classification of the step's alpha, then a skip, a copy or a blend of
// all of them. A step is one or two vectors.
constexpr int kStep = 8;
constexpr uint32_t kOpaque = 0xFF000000u;

// Masks for the last, partial step of a row: the step is taken as the row's last kStep pixels,
// and the lanes that earlier steps have done get a source of alpha 0, which leaves them as they
// are. kKeepLast + r keeps the last r lanes.
constexpr uint32_t kKeepLast[2 * kStep] = {0,   0,   0,   0,   0,   0,   0,   0,
                                           ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};

template <int kBytes>
struct Rows {
    using Words = typename VectorTypes<kBytes>::Words;
    using Lanes = typename VectorTypes<kBytes>::Lanes;
    using SignedLanes = typename VectorTypes<kBytes>::SignedLanes;
    using SignedWords = typename VectorTypes<kBytes>::SignedWords;
    static constexpr int kWordsPerVector = kBytes / 4;
    static constexpr int kVectors = kStep / kWordsPerVector;
    static_assert(kVectors == 1 || kVectors == 2);

    struct Step {
        Words v[kVectors];
    };

    // Calls f for each vector of a step; written out so that no loop is left for the compiler
    // to keep.
    template <class F>
    static void each(F const& f) {
        f(0);
        if constexpr (kVectors == 2)
            f(1);
    }

    static Step load(uint32_t const* p) {
        Step s;
        each([&](int k) { std::memcpy(&s.v[k], p + k * kWordsPerVector, sizeof(Words)); });
        return s;
    }
    static void store(uint32_t* p, Step const& s) {
        each([&](int k) { std::memcpy(p + k * kWordsPerVector, &s.v[k], sizeof(Words)); });
    }
    static Step keepLast(Step s, int r) {
        Step const mask = load(kKeepLast + r);
        each([&](int k) { s.v[k] &= mask.v[k]; });
        return s;
    }

    // Whether some word of the step has a bit of mask, and whether every word has all of
    // mask's bits. AVX2 answers each with one test instruction; otherwise the step's words are
    // folded to 64 bits (two words side by side) in vector registers first.
    static bool anyBits(Step const& s, Words mask) {
        Words all = s.v[0];
        if constexpr (kVectors == 2)
            all |= s.v[1];
#ifdef __AVX2__
        if constexpr (kBytes == 32)
            return !_mm256_testz_si256((__m256i)all, (__m256i)mask);
#endif
        return fold<false>(all & mask) != 0;
    }
    static bool everyBit(Step const& s, Words mask) {
        Words all = s.v[0];
        if constexpr (kVectors == 2)
            all &= s.v[1];
#ifdef __AVX2__
        if constexpr (kBytes == 32)
            return _mm256_testc_si256((__m256i)all, (__m256i)mask);
#endif
        return fold<true>(all | ~mask) == ~0ull;
    }
    using Half = typename VectorTypes<16>::Words;
    template <bool kAnd>
    static uint64_t fold(Words v) {
        Half h;
        std::memcpy(&h, &v, sizeof h);
        if constexpr (kBytes == 32) {
            Half high;
            std::memcpy(&high, reinterpret_cast<char const*>(&v) + 16, sizeof high);
            h = kAnd ? h & high : h | high;
        }
        uint64_t q[2];
        std::memcpy(q, &h, sizeof q);
        return kAnd ? q[0] & q[1] : q[0] | q[1];
    }

    // Whether any or every pixel of the step shows (alpha above 0) or is opaque (alpha 255).
    static bool anyShows(Step const& s) {
        return anyBits(s, Words{} + kOpaque);
    }
    static bool allOpaque(Step const& s) {
        return everyBit(s, Words{} + kOpaque);
    }
    // Whether any or every pixel of the step has an alpha byte of at least `from` (1 to 256).
    static Step alphaAtLeast(Step const& s, int from) {
        Step out;
        each([&](int k) { out.v[k] = (Words)((SignedWords)(s.v[k] >> 24) >= from); });
        return out;
    }
    static bool anyAlphaFrom(Step const& s, int from) {
        return anyBits(alphaAtLeast(s, from), ~Words{});
    }
    static bool everyAlphaFrom(Step const& s, int from) {
        return everyBit(alphaAtLeast(s, from), ~Words{});
    }

    // The pixels seen as 16-bit lanes, two channels to a lane: every channel c of a pixel with
    // weight w (0 to 256) becomes (d_c x (256 - w) + s_c x w) >> 8. That is
    // floor((256 d + w (s - d)) / 256), the same value as d + ((w x (s - d)) >> 8), with no
    // negative term and no sum above 255 x 256, so 16-bit lanes hold it exactly. Weight 0 keeps
    // the destination word and weight 256 gives the source word, so copying, keeping and
    // blending are one formula; where the rules make a pixel opaque, its alpha byte is then
    // forced to 255. Darkening blends toward black: the source only lends its alpha.
    template <bool kDarken, class Weigh>
    static Words mix(Words s, Words d, Weigh const& weigh) {
        Words const a = s >> 24;
        Lanes const alpha = (Lanes)(a | a << 16); // each pixel's alpha in both of its lanes
        Lanes const w = weigh.weight(alpha);
        Lanes const iw = 256 - w;
        Lanes const sl = kDarken ? Lanes{} : (Lanes)s;
        Lanes const dl = (Lanes)d;
        Lanes const low = ((dl & 255) * iw + (sl & 255) * w) >> 8;
        Lanes const high = ((dl >> 8) * iw + (sl >> 8) * w) & 0xFF00;
        Words const force = (Words)weigh.opaque(alpha) & kOpaque;
        return (Words)(low | high) | force;
    }
    template <bool kDarken, class Weigh>
    static void mixStep(uint32_t* dst, Step const& s, Weigh const& weigh) {
        Step const d = load(dst);
        Step out;
        each([&](int k) { out.v[k] = mix<kDarken>(s.v[k], d.v[k], weigh); });
        store(dst, out);
    }

    // 255 becomes 256, anything lower stays.
    static Lanes fullAt255(Lanes t) {
        return t + ((t + 1) >> 8);
    }

    // Neutral alpha balance: t = sA; 255 copies (alpha included), 0 keeps.
    struct NeutralWeigh {
        Lanes weight(Lanes a) const { return fullAt255(a); }
        SignedLanes opaque(Lanes a) const { return a != 0; }
    };

    // Another alpha balance: t = (sA x balance) >> 7, up to 508; from 255 on the source is
    // copied, and only 1 to 254 make the pixel opaque by blending.
    struct BalancedWeigh {
        uint16_t balance;
        SignedLanes t(Lanes a) const { return (SignedLanes)((a * balance) >> 7); }
        Lanes weight(Lanes a) const {
            SignedLanes const v = t(a);
            SignedLanes const over = v > 255;
            return fullAt255((Lanes)((v & ~over) | (255 & over)));
        }
        SignedLanes opaque(Lanes a) const {
            SignedLanes const v = t(a);
            return (v > 0) & (v < 255);
        }
    };

    // The shadow: u = (sA x balance) >> 8, at most 254.
    struct ShadowWeigh {
        uint16_t balance;
        Lanes weight(Lanes a) const { return (a * balance) >> 8; }
        SignedLanes opaque(Lanes a) const { return weight(a) != 0; }
    };

    // A fill: the colour's alpha (1 to 255) is the weight, as it is; a lane of alpha 0 keeps.
    struct FillWeigh {
        Lanes weight(Lanes a) const { return a; }
        SignedLanes opaque(Lanes a) const { return a != 0; }
    };

    // The smallest alpha a with (a x balance) >> shift >= target, 256 when no alpha byte gets
    // there.
    static int alphaFrom(int balance, int shift, int target) {
        int const a = ((target << shift) + balance - 1) / balance;
        return a < 256 ? a : 256;
    }

    // One row over an opaque destination: transparent steps are passed over, opaque steps
    // copied and the others blended; the last, partial step is taken as the row's last kStep
    // pixels, masked. n is at least kStep. Without kCopies no step is copied (a fade).
    template <bool kNeutralAlpha, bool kCopies, class Weigh>
    static void overOpaqueRow(uint32_t* dst, uint32_t const* src, int n, int visibleFrom,
                              int solidFrom, Weigh const& weigh) {
        auto const clear = [&](Step const& s) {
            return kNeutralAlpha ? !anyShows(s) : !anyAlphaFrom(s, visibleFrom);
        };
        auto const solid = [&](Step const& s) {
            return kNeutralAlpha ? allOpaque(s) : everyAlphaFrom(s, solidFrom);
        };
        int i = 0;
        for (; i + kStep <= n; i += kStep) {
            Step const s = load(src + i);
            if (clear(s))
                continue;
            if (kCopies && solid(s))
                store(dst + i, s);
            else
                mixStep<false>(dst + i, s, weigh);
        }
        if (i == n)
            return;
        Step const last = keepLast(load(src + n - kStep), n - i);
        if (!clear(last))
            mixStep<false>(dst + n - kStep, last, weigh);
    }

    static void overOpaque(uint32_t* dst, int64_t dstRowLength, uint32_t const* src,
                           int64_t srcRowLength, int columns, int rows, int alphaBalance) {
        if (alphaBalance <= 0)
            return; // t = 0 everywhere
        if (columns < kStep) {
            for (int row = 0; row < rows; ++row)
                PixelBlend::overOpaquePlain(dst + row * dstRowLength, src + row * srcRowLength,
                                            columns, alphaBalance);
            return;
        }
        // With alphaBalance 1 to 255 some alpha byte always shows; from solidFrom on the
        // source is copied (256: never).
        int const visibleFrom = alphaFrom(alphaBalance, 7, 1);
        int const solidFrom = alphaFrom(alphaBalance, 7, 255);
        BalancedWeigh const weigh{uint16_t(alphaBalance)};
        for (int row = 0; row < rows; ++row) {
            uint32_t* const d = dst + row * dstRowLength;
            uint32_t const* const s = src + row * srcRowLength;
            if (alphaBalance == 128)
                overOpaqueRow<true, true>(d, s, columns, 1, 255, NeutralWeigh{});
            else if (solidFrom <= 255)
                overOpaqueRow<false, true>(d, s, columns, visibleFrom, solidFrom, weigh);
            else
                overOpaqueRow<false, false>(d, s, columns, visibleFrom, solidFrom, weigh);
        }
    }

    static void shadow(uint32_t* dst, int64_t dstRowLength, uint32_t const* src,
                       int64_t srcRowLength, int columns, int rows, int alphaBalance) {
        // The shadow falls where u = (sA x balance) >> 8 is above 0, if anywhere.
        if (alphaBalance <= 0)
            return;
        int const darkFrom = alphaFrom(alphaBalance, 8, 1);
        if (darkFrom > 255)
            return;
        if (columns < kStep) {
            for (int row = 0; row < rows; ++row)
                PixelBlend::shadowPlain(dst + row * dstRowLength, src + row * srcRowLength, columns,
                                        alphaBalance);
            return;
        }
        ShadowWeigh const weigh{uint16_t(alphaBalance)};
        for (int row = 0; row < rows; ++row) {
            uint32_t* const d = dst + row * dstRowLength;
            uint32_t const* const s = src + row * srcRowLength;
            int i = 0;
            for (; i + kStep <= columns; i += kStep) {
                Step const step = load(s + i);
                if (anyAlphaFrom(step, darkFrom))
                    mixStep<true>(d + i, step, weigh);
            }
            if (i == columns)
                continue;
            Step const last = keepLast(load(s + columns - kStep), columns - i);
            if (anyAlphaFrom(last, darkFrom))
                mixStep<true>(d + columns - kStep, last, weigh);
        }
    }

    static void fillAlpha(uint32_t* dst, int n, uint32_t argb) {
        if (n < kStep) {
            PixelBlend::fillAlphaPlain(dst, n, argb);
            return;
        }
        Step colour;
        each([&](int k) { colour.v[k] = Words{} + argb; });
        int i = 0;
        for (; i + kStep <= n; i += kStep)
            mixStep<false>(dst + i, colour, FillWeigh{});
        if (i < n)
            mixStep<false>(dst + n - kStep, keepLast(colour, n - i), FillWeigh{});
    }
};

} // namespace
} // namespace window
