/*
 * Implements a hand-stepped clock that one instance at a time installs in a global pointer. Each
 * move raises an epoch and calls every listed waiter's wake function. Waits list themselves (park)
 * before they sleep and delist (unpark) after, and the epoch lets awaitWaiters tell which parked
 * waiters have seen the latest move. The destructor marks the clock closed, wakes every waiter and
 * blocks until all have left the list.
 */
#include "host/TestClock.h"

#include "host/Clock.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace host {
namespace {

std::atomic<TestClock*> s_installed{nullptr};

// How long a waiter that missed a move's notice sleeps before it looks at the clock again.
constexpr auto kLookAgain = std::chrono::milliseconds(5);

} // namespace

TestClock::TestClock(int64_t startMs, Sleeps sleeps) : m_sleeps(sleeps), m_now(startMs) {
    [[maybe_unused]] TestClock* before = s_installed.exchange(this);
    assert(before == nullptr && "one test clock at a time");
}

TestClock::~TestClock() {
    s_installed.store(nullptr);
    std::unique_lock lock(m_mutex);
    m_closed.store(true);
    ++m_epoch;
    for (Waiter* w : m_waiters)
        w->wake();
    // Waits until every waiter has unparked, so none touches m_mutex or the list after the clock
    // is destroyed.
    m_parked.wait(lock, [this] { return m_waiters.empty(); });
}

TestClock* TestClock::installed() {
    return s_installed.load();
}

void TestClock::advance(int64_t ms) {
    std::lock_guard lock(m_mutex);
    // A negative step counts as zero, so advance never moves the clock back.
    moveTo(m_now.load() + std::max<int64_t>(ms, 0));
}

void TestClock::advanceTo(int64_t reading) {
    std::lock_guard lock(m_mutex);
    moveTo(reading);
}

void TestClock::moveTo(int64_t reading) {
    // A reading behind the present one leaves the clock where it is, but still bumps the epoch and
    // wakes the waiters.
    if (reading > m_now.load())
        m_now.store(reading);
    ++m_epoch;
    for (Waiter* w : m_waiters)
        w->wake();
}

bool TestClock::awaitWaiters(int n, int64_t realLimitMs) {
    std::unique_lock lock(m_mutex);
    return m_parked.wait_for(lock, std::chrono::milliseconds(realLimitMs), [this, n] {
        return std::count_if(m_waiters.begin(), m_waiters.end(),
                             [this](Waiter const* w) { return w->seenEpoch == m_epoch; }) >= n;
    });
}

int64_t TestClock::park(Waiter& w) {
    std::lock_guard lock(m_mutex);
    if (!w.listed) {
        m_waiters.push_back(&w);
        w.listed = true;
        ++m_parks;
    }
    w.seenEpoch = m_epoch;
    m_parked.notify_all();
    return m_closed.load() ? Clock::kNever : m_now.load();
}

void TestClock::unpark(Waiter& w) {
    if (!w.listed)
        return;
    std::lock_guard lock(m_mutex);
    m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &w));
    w.listed = false;
    m_parked.notify_all();
}

bool TestClock::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                     int64_t deadline, std::function<bool()> const& ready) {
    Waiter w{[&cv] { cv.notify_all(); }};
    bool answer;
    for (;;) {
        if ((answer = ready()) || m_closed.load() || now() >= deadline)
            break;
        // Look at the clock again once listed: a move may have come before the listing.
        if (park(w) >= deadline)
            continue;
        cv.wait_for(lock, kLookAgain);
    }
    unpark(w);
    return answer;
}

bool TestClock::waitOnce(int64_t deadline, std::function<bool(int)> const& wait,
                         std::function<void()> const& wake) {
    if (m_closed.load() || now() >= deadline)
        return wait(0);
    // Listed before it waits, a move that comes later wakes the wait through `wake`.
    Waiter w{wake};
    // Passes 0 when the reading seen at listing has already reached the deadline, and -1
    // otherwise; what these numbers mean is up to `wait`.
    bool answer = wait(park(w) >= deadline ? 0 : -1);
    unpark(w);
    return answer;
}

} // namespace host
