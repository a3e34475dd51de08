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
// the same, so that a change made during the frame is never slept through. Between two frames
// on schedule it rests instead: changes then wait for the next frame, and only a stop ends the
// rest.
//
// Threads: raise and interrupt from any thread; one thread sleeps or rests at a time. m_mutex
// guards nothing but the pairing of a raise with the sleep's test; it is taken last, after any
// other lock. A raise notifies only while a sleep listens for it (m_listening, set before the
// sleep reads the count: one of the two sees the other).
class FrameWake {
public:
    uint64_t count() const { return m_count.load(); }
    // One more change: a sleep that saw an older count ends; a rest goes on.
    void raise();
    // One more change that ends a rest too (the loop is to stop).
    void interrupt();
    // Sleeps on clock until it reads deadline or the count differs from seen; answers whether
    // it did differ.
    bool sleepUntil(FrameClock& clock, uint64_t seen, int64_t deadline);
    // Rests on clock until it reads deadline or an interrupt comes after `interrupts` was read
    // (interrupts()); answers whether one came.
    bool restUntil(FrameClock& clock, uint64_t interrupts, int64_t deadline);
    uint64_t interrupts() const { return m_interrupts.load(); }

private:
    std::atomic<uint64_t> m_count{0};
    std::atomic<uint64_t> m_interrupts{0};
    std::atomic<bool> m_listening{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace sprite
