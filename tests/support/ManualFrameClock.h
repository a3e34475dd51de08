#pragma once

#include "sprite/FrameClock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tess_test {

// A frame clock that moves only when told. By default its sleeps and waits return at once and
// move nothing (a test steps the frames itself); made to jump, they move it to their end at
// once, so that a render loop run pass by pass on the test's thread finds the time it slept
// for gone by. A wait first runs onWait, with its lock left, which may move the clock part of
// the way and do what another thread would do meanwhile; a wait whose condition then holds
// returns without moving the clock.
class ManualFrameClock : public sprite::FrameClock {
public:
    explicit ManualFrameClock(int64_t start = 0) : m_now(start) {}

    int64_t now() override { return m_now.load(); }
    void sleep(int64_t ms) override {
        if (m_jumps.load() && ms > 0)
            advance(ms);
    }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&, int64_t deadline,
                   std::function<bool()> const& ready) override {
        if (onWait) {
            lock.unlock();
            onWait(deadline);
            lock.lock();
        }
        if (ready() || !m_jumps.load())
            return ready();
        advanceTo(deadline);
        return ready();
    }

    // Set before the waits begin; called with the wait's deadline.
    std::function<void(int64_t deadline)> onWait;

    // From now on sleeps and waits move the clock to their end.
    void setJumps(bool on) { m_jumps.store(on); }
    void set(int64_t ms) { m_now.store(ms); }
    void advance(int64_t ms) { m_now.fetch_add(ms); }
    void advanceTo(int64_t ms) { m_now.store(std::max(m_now.load(), ms)); }

private:
    std::atomic<int64_t> m_now;
    std::atomic<bool> m_jumps{false};
};

} // namespace tess_test
