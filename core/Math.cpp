#include "core/Math.h"

#include "core/CRand.h"
#include "core/System.h"

#include <atomic>
#include <cstdint>

namespace lang {
namespace {

struct RandomState {
    bool seeded = false;
    uint32_t state = 0;
};
thread_local RandomState t_random;
// Threads that start in the same millisecond still draw apart.
std::atomic<uint32_t> s_threadsSeeded{0};

} // namespace

int Math::abs(int a) {
    return a < 0 ? int(0u - unsigned(a)) : a;
}

double Math::random() {
    RandomState& r = t_random;
    if (!r.seeded) {
        r.state = uint32_t(System::currentTimeMillis()) ^ (s_threadsSeeded++ * 0x9E3779B9u);
        r.seeded = true;
    }
    return randStep(r.state) / 32768.0;
}

} // namespace lang
