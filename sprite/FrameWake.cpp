#include "sprite/FrameWake.h"

#include "sprite/FrameClock.h"

namespace sprite {

void FrameWake::raise() {
    m_count.fetch_add(1);
    // A loop that runs a frame or rests reads the count itself: nothing to wake.
    if (!m_listening.load())
        return;
    // Taken and left so that a sleeper between its test and its wait is not missed.
    { std::lock_guard pair(m_mutex); }
    m_changed.notify_all();
}

void FrameWake::interrupt() {
    m_interrupts.fetch_add(1);
    m_count.fetch_add(1);
    { std::lock_guard pair(m_mutex); }
    m_changed.notify_all();
}

bool FrameWake::sleepUntil(FrameClock& clock, uint64_t seen, int64_t deadline) {
    m_listening.store(true);
    bool changed = false;
    {
        std::unique_lock lock(m_mutex);
        changed =
            clock.waitUntil(lock, m_changed, deadline, [&] { return m_count.load() != seen; });
    }
    m_listening.store(false);
    return changed;
}

bool FrameWake::restUntil(FrameClock& clock, uint64_t interrupts, int64_t deadline) {
    std::unique_lock lock(m_mutex);
    return clock.waitUntil(lock, m_changed, deadline,
                           [&] { return m_interrupts.load() != interrupts; });
}

} // namespace sprite
