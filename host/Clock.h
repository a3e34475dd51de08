#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace host {

// The program's one source of time: monotonic milliseconds since an arbitrary start (the
// machine's boot), and the waits and sleeps measured on them. A test may install a
// host::TestClock in its place; time then moves only when the test says so, and every wait and
// sleep with a time limit parks until the test's clock passes its deadline.
//
// Threads: everything here may be called on any thread.
class Clock {
public:
    // A deadline that never comes.
    static constexpr int64_t kNever = INT64_MAX;

    static int64_t monotonicMillis();
    // The reading ms milliseconds from now (ms < 0 counts as 0), kNever where that overflows.
    static int64_t deadlineAfter(int64_t ms);

    // Delays the calling thread until the clock reads deadline. The main thread serves the
    // main queue meanwhile, so that a worker blocked in a main-thread call cannot deadlock it.
    static void sleepUntil(int64_t deadline);

    // Waits on cv, whose mutex `lock` holds, until ready() answers true or the clock reads
    // deadline; answers ready()'s last word. ready() is asked under the lock; whoever makes it
    // true notifies cv afterwards.
    static bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          int64_t deadline, std::function<bool()> const& ready);

    // One wait on something that is not a condition variable (the event loop's wait for host
    // events): wait(timeoutMs) blocks for up to timeoutMs real milliseconds (0: only looks;
    // -1: no limit) unless wake() is called. A test clock calls wake when it moves during the
    // wait. Answers wait's answer.
    static bool waitOnce(int64_t deadline, std::function<bool(int timeoutMs)> const& wait,
                         std::function<void()> const& wake);
};

} // namespace host
