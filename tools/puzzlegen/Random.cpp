/*
 * SplitMix64: each call adds a fixed odd step to the state and mixes the result with two
 * multiply-xorshift rounds. unit() keeps the top 53 bits, giving a double in [0, 1).
 */
#include "tools/puzzlegen/Random.h"

namespace puzzlegen {

std::uint64_t Random::next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::unit() {
    return double(next() >> 11) / double(1ull << 53);
}

int Random::below(int count) {
    return int(next() % std::uint64_t(count));
}

} // namespace puzzlegen
