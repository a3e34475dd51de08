#pragma once

#include <cstdint>

namespace puzzlegen {

// A small repeatable generator (SplitMix64): the same seed gives the same numbers on every run
// and every machine. Each picture owns its own, so pictures do not depend on one another.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [low, high).
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    // Uniform in [0, count); count must be above 0.
    int below(int count);
    bool chance(double p) { return unit() < p; }
    // A generator of its own for a part of the picture, so that adding draws elsewhere does not
    // shift this part's numbers.
    Random fork(std::uint64_t salt) const { return Random(m_state * 0x9E3779B97F4A7C15ull ^ salt); }

private:
    std::uint64_t m_state;
};

} // namespace puzzlegen
