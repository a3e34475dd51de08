/*
 * Supplies the sprite engine's time: monotonic milliseconds, a sleep that skips non-positive waits
 * and caps them at LONG_MAX, and a condition wait until a deadline, each passed on to host::Clock
 * or lang::Thread.
 */
#include "sprite/FrameClock.h"

#include "core/Thread.h"
#include "host/Clock.h"

#include <climits>

namespace sprite {

int64_t FrameClock::now() {
    return host::Clock::monotonicMillis();
}

void FrameClock::sleep(int64_t ms) {
    if (ms <= 0)
        return;
    lang::Thread::sleep(long(ms > LONG_MAX ? LONG_MAX : ms));
}

bool FrameClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           int64_t deadline, std::function<bool()> const& ready) {
    return host::Clock::waitUntil(lock, cv, deadline, ready);
}

FrameClock& FrameClock::standard() {
    // Created on first use and never deleted.
    static FrameClock* clock = new FrameClock; // lives as long as the process
    return *clock;
}

} // namespace sprite
