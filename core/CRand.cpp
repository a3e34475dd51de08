#include "core/CRand.h"

#include <cstdint>

namespace lang {
namespace {
thread_local uint32_t t_state = 1;
}

void srand(unsigned seed) {
    t_state = seed;
}

int rand() {
    t_state = t_state * 1103515245u + 12345u;
    return int((t_state >> 16) & 0x7FFF);
}

} // namespace lang
