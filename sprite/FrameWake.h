#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sprite {

class FrameClock;

// What ends the render loop's sleep between frames when nothing moves: a count of the changes
// made to the scene from outside the frame (a release of the canvas lock by another thread, a
// marked area, a kill). The loop reads the count before a frame and sleeps only while it stays
// the same, so that a change made during the frame is never slept through.
//
// Threads: raise from any thread; one thread sleeps at a time. m_mutex guards nothing but the
// pairing of a raise with the sleep's test; it is taken last, after any other lock.
class FrameWake {
public:
    uint64_t count() const { return m_count.load(); }
    // One more change: a sleep that saw an older count ends.
    void raise();
    // Sleeps on clock until it reads deadline or the count differs from seen; answers whether
    // it did differ.
    bool sleepUntil(FrameClock& clock, uint64_t seen, int64_t deadline);

private:
    std::atomic<uint64_t> m_count{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace sprite
