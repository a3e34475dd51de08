/*
 * A per-thread linear congruential generator; srand and rand act on the calling thread's state.
 */
#include "core/CRand.h"

namespace lang {
namespace {
thread_local uint32_t t_state = 1;
}

void srand(unsigned seed) {
    t_state = seed;
}

int rand() {
    return randStep(t_state);
}

int randStep(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) & 0x7FFF);
}

} // namespace lang
