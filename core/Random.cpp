/*
 * Implements the ISAAC generator. The C-style generator is seeded, a seeded number of its values
 * is discarded, and the next values fill the result words. randinit-style mixing then turns these
 * into state, and one batch is generated. val serves results from the end of the batch down and
 * regenerates when the batch is used up. getInt turns those words into bounded draws by masking
 * and rejection.
 */
#include "core/Random.h"

#include "core/CRand.h"
#include "core/Lock.h"
#include "core/Rotr.h"
#include "core/System.h"

namespace util {
namespace {

// ISAAC's mix of eight words, as randinit uses it.
void mix(uint32_t (&w)[8]) {
    uint32_t &a = w[0], &b = w[1], &c = w[2], &d = w[3], &e = w[4], &f = w[5], &g = w[6], &h = w[7];
    // clang-format off
    a ^= b << 11; d += a; b += c;
    b ^= _rotr(c, 2); e += b; c += d;
    c ^= d << 8; f += c; d += e;
    d ^= _rotr(e, 16); g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= _rotr(g, 4); a += f; g += h;
    g ^= h << 8; b += g; h += a;
    h ^= _rotr(a, 9); c += h; a += b;
    // clang-format on
}

} // namespace

Random::Random() {
    // Seeded from the clock, so two instances made in the same millisecond produce the same
    // sequence.
    seed(lang::System::currentTimeMillis());
}

void Random::seed(long s) {
    m_a = m_b = m_c = 0;
    lang::srand(static_cast<unsigned>(s));
    // The skip count, 0 to 9999, comes from the seeded sequence itself, so the same s always
    // yields the same state.
    int skip = lang::rand() % 10000;
    for (int i = 0; i < skip; ++i)
        lang::rand();
    lang::IntArray seeds(kSize);
    for (int i = 0; i < kSize; ++i)
        seeds[i] = lang::rand();
    init(seeds);
}

void Random::init(lang::IntArray& seeds) {
    for (int i = 0; i < kSize; ++i) {
        m_memory[i] = 0;
        // Seeds beyond the array's length are taken as 0; the state words start cleared.
        m_results[i] = i < seeds.length() ? static_cast<uint32_t>(seeds[i]) : 0;
    }
    init(1);
}

void Random::init(unsigned char useSeed) {
    m_a = m_b = m_c = 0;
    uint32_t w[8];
    for (uint32_t& word : w)
        word = 0x9E3779B9u; // the golden ratio
    for (int i = 0; i < 4; ++i)
        mix(w);
    // Each pass fills the state eight words at a time from the mixed words, after adding in
    // the seed (first pass: the result words; second pass: the state itself).
    for (int pass = 0; pass < (useSeed ? 2 : 1); ++pass) {
        uint32_t const* source = pass == 0 ? m_results : m_memory;
        // Stepping by 8 and masking with kSize - 1 need kSize to be a power of two, at least 8.
        for (int i = 0; i < kSize; i += 8) {
            if (useSeed)
                for (int j = 0; j < 8; ++j)
                    w[j] += source[i + j];
            mix(w);
            for (int j = 0; j < 8; ++j)
                m_memory[i + j] = w[j];
        }
    }
    // One batch is generated at once, and m_count = kSize lets val serve all of it.
    isaac();
    m_count = kSize;
}

void Random::isaac() {
    uint32_t a = m_a;
    // m_c counts batches, so each batch mixes in a different b even from equal state.
    uint32_t b = m_b + ++m_c;
    for (int i = 0; i < kSize; ++i) {
        uint32_t x = m_memory[i];
        switch (i & 3) {
        case 0:
            a ^= a << 13;
            break;
        case 1:
            a ^= _rotr(a, 6);
            break;
        case 2:
            a ^= a << 2;
            break;
        case 3:
            a ^= _rotr(a, 16);
            break;
        }
        // Pairs each word with the one half the table away.
        a += m_memory[(i + kSize / 2) & (kSize - 1)];
        uint32_t y = m_memory[_rotr(x, 2) & (kSize - 1)] + a + b;
        m_memory[i] = y;
        b = m_memory[_rotr(y, 10) & (kSize - 1)] + x;
        m_results[i] = b;
    }
    m_a = a;
    m_b = b;
}

uint32_t Random::val() {
    // The fast path takes results from the top index down to 0.
    if (--m_count >= 0)
        return m_results[m_count];
    lang::Lock lock(*this, 1);
    // Checked again under the monitor; once the batch is exhausted, a new one is made and its last
    // word served.
    if (--m_count < 0) {
        isaac();
        m_count = kSize - 1;
    }
    return m_results[m_count];
}

int Random::getInt(int n) {
    if (n <= 0)
        return 0;
    int bits = 0;
    // bits is the width of n; for n = 5 it is 3, giving mask 7.
    while (bits < 31 && (n >> bits) != 0)
        ++bits;
    uint32_t mask = (1u << bits) - 1;
    for (;;) {
        // Rotating right by 32 - bits brings the top bits down. Values above n are drawn again, so
        // n = 5 answers 0 to 5 and redraws on 6 or 7.
        uint32_t v = _rotr(val(), 32 - bits) & mask;
        if (v <= uint32_t(n))
            return int(v);
    }
}

} // namespace util
