#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace host {

// A clock that tests step by hand. While it lives it is the program's clock (host::Clock): it
// reads what the test set, and every wait with a time limit (semaphores, joins, the event loop's
// timers and its runs) parks until the test moves the clock past its deadline. Sleeps park too,
// or, for a clock made with Sleeps::Advance, move the clock to their end at once (a test of
// something that paces itself by sleeping, run on one thread).
//
// Threads: any thread may read, move and wait on it. m_mutex guards the list of parked waiters
// and orders moves; the reading is atomic. A waiter may hold a lock of its own while it parks
// (its lock before m_mutex), and the clock never takes a waiter's lock: a move notifies the
// waiters' condition variables without it, and a waiter that was just about to sleep when the
// notice came looks at the clock again after a few real milliseconds.
class TestClock {
public:
    enum class Sleeps { Park, Advance };

    explicit TestClock(int64_t startMs = 0, Sleeps sleeps = Sleeps::Park);
    // Restores the system clock and frees the waits still parked here (they end as if timed
    // out). Destroy it after the threads that read it are done.
    ~TestClock();
    TestClock(TestClock const&) = delete;
    TestClock& operator=(TestClock const&) = delete;

    int64_t now() const { return m_now.load(); }
    // Moves the clock forward (never back) and wakes every parked wait.
    void advance(int64_t ms);
    void advanceTo(int64_t reading);

    // Waits up to realLimitMs of real time until at least n threads are parked on this clock
    // having seen its present reading, so that a move made now is the next thing they see.
    // Answers whether they were.
    bool awaitWaiters(int n, int64_t realLimitMs = 10000);
    // How many waits have parked on this clock; a call that answered at once never did.
    int64_t parks() const { return m_parks.load(); }

private:
    friend class Clock;

    struct Waiter {
        std::function<void()> wake;
        uint64_t seenEpoch = 0;
        bool listed = false;
    };

    static TestClock* installed();
    bool sleepsAdvance() const { return m_sleeps == Sleeps::Advance; }
    bool wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t deadline,
              std::function<bool()> const& ready);
    bool waitOnce(int64_t deadline, std::function<bool(int)> const& wait,
                  std::function<void()> const& wake);
    // Lists w (once) as parked with the present reading; answers that reading.
    int64_t park(Waiter& w);
    void unpark(Waiter& w);
    // Under m_mutex.
    void moveTo(int64_t reading);

    Sleeps const m_sleeps;
    std::atomic<int64_t> m_now;
    std::atomic<int64_t> m_parks{0};
    std::mutex m_mutex;
    std::condition_variable m_parked; // a waiter parked or left
    std::vector<Waiter*> m_waiters;
    uint64_t m_epoch = 0; // one more for every move
    std::atomic<bool> m_closed{false};
};

} // namespace host
