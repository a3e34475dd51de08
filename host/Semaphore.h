#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

// A counting semaphore with a ceiling and a millisecond time-out. A main thread that waits on
// it keeps serving the main queue, so a worker blocked in a main-thread call cannot deadlock it.
// Any thread may wait and signal; m_mutex guards the count and the number of main waiters.
class Semaphore {
public:
    explicit Semaphore(int maxCount = 1, int initialCount = 0);
    Semaphore(Semaphore const&) = delete;
    Semaphore& operator=(Semaphore const&) = delete;

    // Takes one count, waiting up to ms milliseconds of host::Clock for it (ms < 0: no limit).
    // Answers whether a count was taken.
    bool wait(int64_t ms);
    // Adds one count unless the ceiling is reached, and wakes one waiter.
    void signal();

private:
    bool tryTake();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_count;
    int const m_max;
    int m_mainWaiters = 0;
};

} // namespace host
