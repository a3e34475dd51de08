/*
 * Checks host::Clock's deadline arithmetic and its waits, mostly with a TestClock installed. While
 * a TestClock lives, Clock::monotonicMillis reads it instead of the system clock, and its advance
 * and advanceTo calls wake the waits parked on it. The tests call awaitWaiters before each move,
 * so the waiting thread has parked before the clock moves, and they read parks() to tell whether a
 * wait parked at all.
 */
#include "host/Clock.h"
#include "host/Semaphore.h"
#include "host/TestClock.h"

#include "tests/support/ClockStepper.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using host::Clock;
using host::TestClock;

namespace {

// A wait on a condition variable that nothing notifies: it ends on its deadline only.
bool waitUntil(int64_t deadline) {
    // A local mutex and condition variable: no other thread can notify them, so only the deadline
    // ends the wait, and the answer is the predicate's false.
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    return Clock::waitUntil(lock, cv, deadline, [] { return false; });
}

} // namespace

TEST(Clock, DeadlinesCountFromThePresentReadingAndSaturate) {
    TestClock clock(1000);
    struct Case {
        int64_t ms, deadline;
    };
    // The deadline is the reading plus ms: 250 gives 1250. A negative ms counts as 0, and a sum
    // past kNever stays at kNever instead of overflowing.
    Case const cases[] = {
        {0, 1000},
        {250, 1250},
        {-5, 1000},
        {Clock::kNever - 1001, Clock::kNever - 1},
        {Clock::kNever - 1000, Clock::kNever},
        {Clock::kNever, Clock::kNever},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Clock::deadlineAfter(c.ms), c.deadline) << c.ms;
}

TEST(Clock, ATestClockIsTheProgramsClockWhileItLivesAndMovesOnlyForward) {
    int64_t const start = 123456789012LL;
    {
        TestClock clock(start);
        EXPECT_EQ(Clock::monotonicMillis(), start);
        // Backward moves are ignored, so the reading stays at start.
        clock.advance(-5);
        clock.advanceTo(start - 1);
        EXPECT_EQ(Clock::monotonicMillis(), start);
        clock.advance(7);
        clock.advanceTo(start + 10);
        EXPECT_EQ(Clock::monotonicMillis(), start + 10);
    }
    // With the TestClock gone the system reading returns; it differs from the last test reading
    // and keeps rising.
    int64_t a = Clock::monotonicMillis();
    EXPECT_NE(a, start + 10);
    EXPECT_GE(Clock::monotonicMillis(), a);
}

TEST(Clock, AParkedWaitSeesEveryMoveAndEndsOnItsDeadline) {
    TestClock clock;
    std::atomic<bool> answer{true};
    std::thread waiter([&] { answer = waitUntil(100); });
    // The waiter must be parked before each move, so the test checks that it wakes, sees 60 < 100
    // and parks again.
    ASSERT_TRUE(clock.awaitWaiters(1));
    clock.advance(60);
    ASSERT_TRUE(clock.awaitWaiters(1)); // parked again, having seen 60
    clock.advance(40);
    waiter.join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(clock.parks(), 1);
}

TEST(Clock, AWaitWhoseDeadlineHasComeAnswersWithoutParking) {
    TestClock clock(500);
    tess_test::ClockStepper watch(clock, {});
    // A deadline equal to the reading, or already past, answers false at once.
    EXPECT_FALSE(waitUntil(500));
    EXPECT_FALSE(waitUntil(-1));
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    // A predicate that is already true answers true even with no deadline.
    EXPECT_TRUE(Clock::waitUntil(lock, cv, Clock::kNever, [] { return true; }));
    EXPECT_TRUE(watch.finish());
    EXPECT_EQ(clock.parks(), 0);
}

TEST(Clock, DestroyingATestClockFreesTheWaitsStillParkedOnIt) {
    auto clock = std::make_unique<TestClock>();
    std::atomic<bool> answer{true};
    std::thread waiter([&] { answer = waitUntil(Clock::kNever); });
    ASSERT_TRUE(clock->awaitWaiters(1));
    // Destroying the clock while the waiter is parked with kNever releases the waiter, which
    // answers false.
    clock.reset();
    waiter.join();
    EXPECT_FALSE(answer);
}

TEST(Clock, AWaitOnHostEventsGetsItsTimeLimitAndAMoveWakesIt) {
    std::vector<int> timeouts;
    // Records the limit each event wait is given and reports that no event came.
    auto record = [&](int timeoutMs) {
        timeouts.push_back(timeoutMs);
        return false;
    };
    // The system clock: real milliseconds left, none for a deadline that has come.
    int64_t now = Clock::monotonicMillis();
    Clock::waitOnce(Clock::kNever, record, [] {});
    Clock::waitOnce(now - 5, record, [] {});
    Clock::waitOnce(now + 1000, record, [] {});
    ASSERT_EQ(timeouts.size(), 3u);
    // -1 means no limit, and 0 means a deadline already reached.
    EXPECT_EQ(timeouts[0], -1);
    EXPECT_EQ(timeouts[1], 0);
    EXPECT_GT(timeouts[2], 0);
    EXPECT_LE(timeouts[2], 1000);

    // A test clock: no real limit, and the move that passes the deadline calls wake.
    TestClock clock(10);
    timeouts.clear();
    Clock::waitOnce(10, record, [] {});
    tess_test::Gate woken;
    std::thread waiter([&] {
        // Deadline 20 against reading 10: with a test clock the limit is -1, since real time does
        // not count. The advance to 20 calls the wake function, which opens the gate that pass
        // reads.
        Clock::waitOnce(
            20,
            [&](int timeoutMs) {
                timeouts.push_back(timeoutMs);
                return woken.pass();
            },
            [&] { woken.open(); });
    });
    ASSERT_TRUE(clock.awaitWaiters(1));
    clock.advance(10);
    waiter.join();
    EXPECT_EQ(timeouts, (std::vector<int>{0, -1}));
    EXPECT_TRUE(woken.isOpen());
}

TEST(Clock, OnAClockThatAdvancesOnSleepsASleepEndsTheWaitsItPasses) {
    // Sleeps::Advance makes sleepUntil move the clock to its target instead of sleeping.
    TestClock clock(0, TestClock::Sleeps::Advance);
    host::Semaphore never(1, 0);
    std::atomic<bool> taken{true};
    std::thread waiter([&] { taken = never.wait(50); });
    ASSERT_TRUE(clock.awaitWaiters(1));
    Clock::sleepUntil(30);
    EXPECT_EQ(clock.now(), 30);
    ASSERT_TRUE(clock.awaitWaiters(1)); // 30 is not yet its limit
    // 80 passes the semaphore wait's limit of 50, so the wait ends without taking.
    Clock::sleepUntil(80);
    waiter.join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(clock.now(), 80);
}
