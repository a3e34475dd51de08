#pragma once

#include "core/ClassDecl.h"
#include "core/IntArray.h"

#include <cstdint>

namespace util {

// The puzzle game's seeded generator: ISAAC-32 (Bob Jenkins' published generator: 256 words of
// state, its randinit with a seed array and its isaac refill step), seeded from the calling
// thread's C runtime generator (lang::rand).
//
// Seeding consumes the calling thread's lang::rand sequence from a known state (srand(s) first),
// so the same seed gives the same numbers on any thread, whatever that thread drew before, and
// leaves its lang::rand at the same place: the piece shapes cut afterwards repeat too.
//
// Threads: one thread seeds and draws at a time; only the refill in val() runs under the
// generator's own monitor.
class Random : public lang::Object {
public:
    TESS_CLASS(Random, Object);

    // Seeded from the clock.
    Random();
    explicit Random(long s) { seed(s); }

    // srand(s) on the calling thread; r = rand(); r mod 10000 draws dropped; 256 further draws
    // become the seed array of init.
    void seed(long s);
    // Uniform from 0 to n inclusive; 0 without drawing for n <= 0.
    int getInt(int n);
    // The next result word: each refill is read from word 255 down to word 0.
    uint32_t val();

    // Loads the first 256 seeds (zeros past the array's end) as the result words, clears the
    // state and runs init(1).
    void init(lang::IntArray& seeds);
    // ISAAC's randinit: with useSeed the result words seed the state; then one refill.
    void init(unsigned char useSeed);
    // ISAAC's refill step: 256 new result words.
    void isaac();

    static constexpr int kSize = 256;

private:
    int m_count = 0;
    uint32_t m_results[kSize] = {};
    uint32_t m_memory[kSize] = {};
    uint32_t m_a = 0, m_b = 0, m_c = 0;
};

} // namespace util
