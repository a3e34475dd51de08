#include "core/Math.h"

#include "core/CRand.h"
#include "core/System.h"

namespace lang {

std::atomic<bool> Math::s_bInitRand{false};

int Math::abs(int a) {
    return a < 0 ? int(0u - unsigned(a)) : a;
}

double Math::random() {
    if (!s_bInitRand.exchange(true))
        lang::srand(unsigned(System::currentTimeMillis()));
    return lang::rand() / 32768.0;
}

} // namespace lang
