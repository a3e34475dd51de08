#include "sprite/FrameWake.h"

#include "sprite/FrameClock.h"

namespace sprite {

void FrameWake::raise() {
    m_count.fetch_add(1);
    // Taken and left so that a sleeper between its test and its wait is not missed.
    { std::lock_guard pair(m_mutex); }
    m_changed.notify_all();
}

bool FrameWake::sleepUntil(FrameClock& clock, uint64_t seen, int64_t deadline) {
    std::unique_lock lock(m_mutex);
    return clock.waitUntil(lock, m_changed, deadline, [&] { return m_count.load() != seen; });
}

} // namespace sprite
