#pragma once

#include <cstdint>

namespace host {

// Monotonic milliseconds since an arbitrary start (the machine's boot). Tests may install a
// source of their own so that timed behaviour advances only when they say so.
class Clock {
public:
    using Source = int64_t (*)();

    static int64_t monotonicMillis();
    // nullptr restores the system clock.
    static void setSourceForTesting(Source source);
};

} // namespace host
