/*
 * Reads monotonic milliseconds and measures waits and sleeps on them. Every call goes to an
 * installed TestClock when there is one, and to the system clock otherwise. A sleep on the main
 * thread goes through the main queue's serving wait, so queued calls keep running.
 */
#include "host/Clock.h"

#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/TestClock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>

namespace host {
namespace {

// The longest single wait on the system clock; longer ones wait again (no overflow of the
// standard library's time points).
constexpr int64_t kLongestWaitMs = int64_t(3600) * 1000;

int64_t systemMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool systemWaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                     int64_t deadline, std::function<bool()> const& ready) {
    for (;;) {
        if (ready())
            return true;
        if (deadline == Clock::kNever) {
            cv.wait(lock);
            continue;
        }
        int64_t left = deadline - systemMillis();
        if (left <= 0)
            return false;
        // Waits at most an hour per turn, then checks ready and the clock again, so a spurious or
        // early wake only loops.
        cv.wait_for(lock, std::chrono::milliseconds(std::min(left, kLongestWaitMs)));
    }
}

} // namespace

int64_t Clock::monotonicMillis() {
    TestClock* test = TestClock::installed();
    return test ? test->now() : systemMillis();
}

int64_t Clock::deadlineAfter(int64_t ms) {
    int64_t now = monotonicMillis();
    ms = std::max<int64_t>(ms, 0);
    // Compares against kNever - now instead of adding first, so the sum cannot overflow; for
    // example, now 1000 and ms INT64_MAX gives kNever.
    return ms >= kNever - now ? kNever : now + ms;
}

void Clock::sleepUntil(int64_t deadline) {
    bool onMain = MainThread::isCurrent();
    TestClock* test = TestClock::installed();
    if (test && test->sleepsAdvance()) {
        if (onMain)
            MainQueue::instance().serve();
        test->advanceTo(deadline);
        return;
    }
    if (onMain) {
        // The predicate never answers true, so only the deadline ends this serving wait.
        MainQueue::instance().waitServing([] { return false; }, deadline);
        return;
    }
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    // Nobody notifies this local condition variable, so the wait ends at the deadline alone.
    waitUntil(lock, never, deadline, [] { return false; });
}

bool Clock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      int64_t deadline, std::function<bool()> const& ready) {
    if (TestClock* test = TestClock::installed())
        return test->wait(lock, cv, deadline, ready);
    return systemWaitUntil(lock, cv, deadline, ready);
}

bool Clock::waitOnce(int64_t deadline, std::function<bool(int)> const& wait,
                     std::function<void()> const& wake) {
    if (TestClock* test = TestClock::installed())
        return test->waitOnce(deadline, wait, wake);
    if (deadline == kNever)
        return wait(-1);
    int64_t left = deadline - systemMillis();
    // Clamps the remaining time into an int: a passed deadline becomes 0, which only looks, and a
    // far one becomes INT_MAX.
    return wait(int(std::clamp<int64_t>(left, 0, INT_MAX)));
}

} // namespace host
