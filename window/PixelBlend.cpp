#include "window/PixelBlend.h"

#include <algorithm>
#include <cstring>

namespace window {

namespace {

// Pixels per step of the fast forms: one classification of the step's alpha, then a skip, a
// copy or a vectorised blend of all of them.
constexpr int kStep = 8;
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
        c[i] = dc + ((w * (sc - dc)) >> 8);
    }
    return opaqueRgb(c[0], c[1], c[2]);
}

// The fast forms work on pixels viewed as 16-bit lanes, two channels to a lane: every channel
// c of a pixel with weight w (0 to 256) becomes (d_c x (256 - w) + s_c x w) >> 8. That is
// floor((256 d + w (s - d)) / 256), the same value as d + ((w x (s - d)) >> 8), with no negative
// term and no sum above 255 x 256, so 16-bit lanes hold it exactly. Weight 0 keeps the
// destination byte and weight 256 gives the source byte, so copying, keeping and blending are
// one formula; where the rules make a pixel opaque, its alpha byte is then forced to 255.
//
// A step is blended as blocks of kBlock pixels, one 16-byte vector each, small enough for the
// compiler to keep in registers. Every operation below is written so that it stays in 16 bits
// (conditions as masks, no widening), which is what lets it vectorise well.
constexpr int kBlock = 4;
constexpr int kBlockLanes = 2 * kBlock;

// Blends one block with the weights that weigh gives for each pixel's alpha byte: weight(a) is
// 0 to 256, opaque(a) whether the result's alpha byte becomes 255. Darkening blends toward
// black: the source only lends its alpha.
template <bool kDarken, class Weigh>
inline void mixBlock(uint32_t* dst, uint32_t const* src, Weigh const& weigh) {
    // Each pixel's alpha in both of its lanes, and the bits of the alpha byte.
    uint32_t pairs[kBlock];
    for (int k = 0; k < kBlock; ++k)
        pairs[k] = src[k] >> 24 | (src[k] >> 24) << 16;
    static constexpr uint32_t kAlphaBytes[kBlock] = {kOpaque, kOpaque, kOpaque, kOpaque};
    uint16_t s[kBlockLanes], d[kBlockLanes], alpha[kBlockLanes], alphaByte[kBlockLanes],
        out[kBlockLanes];
    std::memcpy(s, src, sizeof s);
    std::memcpy(d, dst, sizeof d);
    std::memcpy(alpha, pairs, sizeof alpha);
    std::memcpy(alphaByte, kAlphaBytes, sizeof alphaByte);
    for (int j = 0; j < kBlockLanes; ++j) {
        uint16_t const w = weigh.weight(alpha[j]);
        uint16_t const iw = uint16_t(256 - w);
        uint16_t const sj = kDarken ? 0 : s[j];
        uint16_t const low = uint16_t((d[j] & 255) * iw + (sj & 255) * w) >> 8;
        uint16_t const high = uint16_t((d[j] >> 8) * iw + (sj >> 8) * w) & 0xFF00;
        uint16_t const force = weigh.opaque(alpha[j]) ? alphaByte[j] : 0;
        out[j] = uint16_t(low | high | force);
    }
    std::memcpy(dst, out, sizeof out);
}

template <bool kDarken, class Weigh>
inline void mixStep(uint32_t* dst, uint32_t const* src, Weigh const& weigh) {
    for (int b = 0; b < kStep; b += kBlock)
        mixBlock<kDarken>(dst + b, src + b, weigh);
}

// 255 becomes 256, anything lower stays.
inline uint16_t fullAt255(uint16_t t) {
    return uint16_t(t + (uint16_t(t + 1) >> 8));
}

// Neutral alpha balance: t = sA; 255 copies (alpha included), 0 keeps.
struct NeutralWeigh {
    uint16_t weight(uint16_t a) const { return fullAt255(a); }
    bool opaque(uint16_t a) const { return a != 0; }
};

// Another alpha balance: t = (sA x balance) >> 7, up to 508; from 255 on the source is copied.
struct BalancedWeigh {
    uint16_t balance;
    uint16_t t(uint16_t a) const { return uint16_t(a * balance) >> 7; }
    uint16_t weight(uint16_t a) const { return fullAt255(std::min<uint16_t>(t(a), 255)); }
    bool opaque(uint16_t a) const { return uint16_t(t(a) - 1) < 254; }
};

// The shadow: u = (sA x balance) >> 8, at most 254.
struct ShadowWeigh {
    uint16_t balance;
    uint16_t weight(uint16_t a) const { return uint16_t(a * balance) >> 8; }
    bool opaque(uint16_t a) const { return weight(a) != 0; }
};

// A fill: one weight, from 1 to 255, for every pixel.
struct FillWeigh {
    uint16_t a;
    uint16_t weight(uint16_t) const { return a; }
    bool opaque(uint16_t) const { return true; }
};

// The smallest alpha a with (a x balance) >> shift >= target (256 when no alpha byte gets
// there). Shifted to the top byte it is the smallest such source word, since words compare as
// their alpha bytes do.
uint32_t alphaFrom(uint32_t balance, int shift, uint32_t target) {
    return std::min<uint32_t>(((target << shift) + balance - 1) / balance, 256);
}

// Which steps the rules leave alone (every t = 0) and which they copy (every t >= 255), where
// t = (sA x balance) >> 7. Each test is one reduction over the step's words.
class Classifier {
public:
    // alphaBalance is 1 to 255, so some alpha byte always gives t > 0.
    explicit Classifier(uint32_t alphaBalance)
        : m_visibleFrom(alphaFrom(alphaBalance, 7, 1) << 24),
          m_solidFrom(std::min<uint32_t>(alphaFrom(alphaBalance, 7, 255), 255) << 24),
          m_solidPossible(alphaFrom(alphaBalance, 7, 255) <= 255) {}

    template <bool kNeutralAlpha>
    bool clear(uint32_t const* src) const {
        uint32_t visible = 0;
        for (int k = 0; k < kStep; ++k) // neutral: visible from alpha 1, so one OR
            visible |= kNeutralAlpha ? src[k] : src[k] >= m_visibleFrom ? 1 : 0;
        return kNeutralAlpha ? visible < 0x01000000u : visible == 0;
    }

    template <bool kNeutralAlpha>
    bool solid(uint32_t const* src) const {
        if (kNeutralAlpha) { // solid at alpha 255: one AND
            uint32_t all = ~0u;
            for (int k = 0; k < kStep; ++k)
                all &= src[k];
            return all >= kOpaque;
        }
        uint32_t all = 1;
        for (int k = 0; k < kStep; ++k)
            all &= src[k] >= m_solidFrom ? 1 : 0;
        return all != 0 && m_solidPossible;
    }

private:
    uint32_t m_visibleFrom;
    uint32_t m_solidFrom;
    bool m_solidPossible;
};

template <bool kNeutralAlpha>
inline void blendStep(uint32_t* dst, uint32_t const* src, uint32_t alphaBalance) {
    if (kNeutralAlpha)
        mixStep<false>(dst, src, NeutralWeigh{});
    else
        mixStep<false>(dst, src, BalancedWeigh{uint16_t(alphaBalance)});
}

// Transparent runs are passed over, opaque runs copied with one memcpy, and the steps between
// them blended.
template <bool kNeutralAlpha>
void overOpaqueSteps(uint32_t* dst, uint32_t const* src, int n, uint32_t alphaBalance) {
    Classifier const is(alphaBalance);
    int i = 0;
    for (;;) {
        while (i + kStep <= n && is.clear<kNeutralAlpha>(src + i))
            i += kStep;
        if (i + kStep > n)
            break;
        if (!is.solid<kNeutralAlpha>(src + i)) {
            blendStep<kNeutralAlpha>(dst + i, src + i, alphaBalance);
            i += kStep;
            continue;
        }
        int const start = i;
        do
            i += kStep;
        while (i + kStep <= n && is.solid<kNeutralAlpha>(src + i));
        std::memcpy(dst + start, src + start, size_t(i - start) * sizeof *dst);
    }
    PixelBlend::overOpaquePlain(dst + i, src + i, n - i, int(alphaBalance));
}

} // namespace

void PixelBlend::overOpaque(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    if (alphaBalance == 128)
        overOpaqueSteps<true>(dst, src, n, 128);
    else
        overOpaqueSteps<false>(dst, src, n, uint32_t(alphaBalance));
}

void PixelBlend::overOpaquePlain(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i];
        int t = (alphaOf(s) * alphaBalance) >> 7;
        if (t >= 255)
            dst[i] = s;
        else if (t != 0)
            dst[i] = blendPlain(s, dst[i], t);
    }
}

void PixelBlend::shadow(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    ShadowWeigh const weigh{uint16_t(alphaBalance)};
    // The shadow falls where u = (sA x balance) >> 8 is above 0, if anywhere.
    uint32_t const darkAlpha = alphaFrom(uint32_t(alphaBalance), 8, 1);
    if (darkAlpha > 255)
        return;
    uint32_t const darkFrom = darkAlpha << 24;
    int i = 0;
    for (; i + kStep <= n; i += kStep) {
        uint32_t dark = 0;
        for (int k = 0; k < kStep; ++k)
            dark |= src[i + k] >= darkFrom ? 1 : 0;
        if (dark != 0)
            mixStep<true>(dst + i, src + i, weigh);
    }
    shadowPlain(dst + i, src + i, n - i, alphaBalance);
}

void PixelBlend::shadowPlain(uint32_t* dst, uint32_t const* src, int n, int alphaBalance) {
    for (int i = 0; i < n; ++i) {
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
            int v = t >= 255 ? ((sc * bal[j]) >> 7) + dc : dc + ((bal[j] * ((sc * t) >> 8)) >> 7);
            c[j] = min255(v);
        }
        dst[i] = opaqueRgb(c[0], c[1], c[2]);
    }
}

void PixelBlend::fillAlpha(uint32_t* dst, int n, uint32_t argb) {
    uint32_t const a = argb >> 24;
    uint32_t colour[kStep];
    std::fill_n(colour, kStep, argb);
    int i = 0;
    for (; i + kStep <= n; i += kStep)
        mixStep<false>(dst + i, colour, FillWeigh{uint16_t(a)});
    for (; i < n; ++i)
        dst[i] = blendPlain(argb, dst[i], int(a));
}

} // namespace window
