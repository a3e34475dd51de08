#pragma once

#include "sprite/FrameClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tess_test {

// A frame clock that moves only when told. By default its sleeps and waits return at once and
// move nothing (a test steps the frames itself); made to jump, they move it to their end at
// once, so that a render loop run pass by pass on the test's thread finds the time it slept
// for gone by. A wait first runs onWait, with its lock left, which may move the clock part of
// the way and do what another thread would do meanwhile; a wait whose condition then holds
// returns without moving the clock. Held, sleeps and waits on any thread but the one that holds
// park until letGo: a started canvas's render thread then runs no frame of its own while the
// test steps them, or runs a loop of its own on this clock.
class ManualFrameClock : public sprite::FrameClock {
public:
    explicit ManualFrameClock(int64_t start = 0) : m_now(start) {}

    int64_t now() override { return m_now.load(); }
    void sleep(int64_t ms) override {
        park();
        if (m_jumps.load() && ms > 0)
            advance(ms);
    }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&, int64_t deadline,
                   std::function<bool()> const& ready) override {
        // Parked without the wait's lock, which the threads that wake it take.
        lock.unlock();
        park();
        lock.lock();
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

    // From now on sleeps and waits of other threads than this one park until letGo.
    void hold() {
        std::lock_guard guard(m_holdMutex);
        m_held = true;
        m_holder = std::this_thread::get_id();
    }
    void letGo() {
        {
            std::lock_guard guard(m_holdMutex);
            m_held = false;
        }
        m_holdChanged.notify_all();
    }
    // Waits until a thread is parked (a thread that never parks ends the test by the hang
    // watchdog); answers true.
    bool waitParked() {
        std::unique_lock guard(m_holdMutex);
        m_holdChanged.wait(guard, [&] { return m_parked > 0; });
        return true;
    }

private:
    void park() {
        std::unique_lock guard(m_holdMutex);
        if (!m_held || m_holder == std::this_thread::get_id())
            return;
        ++m_parked;
        m_holdChanged.notify_all();
        m_holdChanged.wait(guard, [&] { return !m_held; });
        --m_parked;
    }

    std::atomic<int64_t> m_now;
    std::atomic<bool> m_jumps{false};
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_held = false;      // m_holdMutex
    std::thread::id m_holder; // m_holdMutex
    int m_parked = 0;         // m_holdMutex
};

} // namespace tess_test
