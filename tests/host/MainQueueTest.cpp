/*
 * Tests MainQueue, the queue through which other threads hand work to the main thread, along with
 * Semaphore and EventLoop timers. Time is driven by TestClock and ClockStepper, so timed waits
 * move when the test says rather than by wall time. call returns its function's result: it runs at
 * once on the main thread, or queues and blocks on a worker. post queues a function under a target
 * pointer, with an optional function that runs if the item is dropped instead. purge drops one
 * target's items, serve runs one pass, and close refuses and drops everything until reopen. The
 * fixture clears queue and quit state around each test.
 */
#include "host/MainQueue.h"
#include "host/EventLoop.h"
#include "host/MainThread.h"
#include "host/Semaphore.h"
#include "host/TestClock.h"

#include "tests/support/ClockStepper.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using host::MainQueue;
using host::Semaphore;
using host::TestClock;
using tess_test::ClockStepper;

namespace {

// Has the void*(void*) shape that call expects. It returns its argument, so tests can check that
// call hands back the function's result.
void* addOne(void* arg) {
    int* value = static_cast<int*>(arg);
    ++*value;
    return value;
}

// Each test leaves the shared queue open and empty.
class MainQueueTest : public ::testing::Test {
protected:
    // The queue is a process-wide singleton, and an earlier test may have closed it.
    void SetUp() override { MainQueue::instance().reopen(); }
    void TearDown() override {
        // Runs anything a test left queued, then reopens the queue, so one test's posts never run
        // during the next test.
        MainQueue::instance().serve();
        MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
    }
};

} // namespace

TEST_F(MainQueueTest, CallOnTheMainThreadRunsAtOnce) {
    // call runs inline only when the caller is the main thread, so this confirms the test runner's
    // thread is the main thread.
    ASSERT_TRUE(host::MainThread::isCurrent());
    int value = 1;
    EXPECT_EQ(MainQueue::instance().call(addOne, &value), &value);
    EXPECT_EQ(value, 2);
}

TEST_F(MainQueueTest, AMainThreadWaitingOnASemaphoreServesAWorkersCall) {
    int value = 41;
    Semaphore done(1, 0);
    void* answer = nullptr;
    std::thread worker([&] {
        EXPECT_FALSE(host::MainThread::isCurrent());
        answer = MainQueue::instance().call(addOne, &value);
        done.signal();
    });
    // While the main thread blocks in wait, it must serve the queue. Otherwise the worker's call
    // would never run, and the wait would give up after its 10000 limit.
    EXPECT_TRUE(done.wait(10000));
    worker.join();
    EXPECT_EQ(value, 42);
    EXPECT_EQ(answer, &value);
}

TEST_F(MainQueueTest, AClosedQueueRefusesCallsAndDropsQueuedItems) {
    std::atomic<int> dropped{0};
    // The third function runs when an item is dropped instead of run, so closing the queue must
    // call it exactly once.
    MainQueue::instance().post(
        this, [] { FAIL() << "ran after close"; }, [&] { ++dropped; });
    MainQueue::instance().close();
    EXPECT_EQ(dropped, 1);
    int value = 0;
    void* answer = &value;
    // On a closed queue, call from a worker returns null without running the function.
    std::thread worker([&] { answer = MainQueue::instance().call(addOne, &value); });
    worker.join();
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(value, 0);
    // post on a closed queue returns false and still runs the drop function at once.
    EXPECT_FALSE(MainQueue::instance().post(
        this, [] {}, [&] { ++dropped; }));
    EXPECT_EQ(dropped, 2);
}

TEST_F(MainQueueTest, AWorkerBlockedInACallWhenTheQueueClosesGetsRefused) {
    int value = 0;
    void* answer = &value;
    std::thread worker([&] { answer = MainQueue::instance().call(addOne, &value); });
    // The call is queued and its worker waits for it; nobody serves the queue meanwhile.
    ASSERT_TRUE(tess_test::eventually([] { return MainQueue::instance().hasWork(); }));
    // Closing must wake the blocked worker with a null answer and leave nothing queued.
    MainQueue::instance().close();
    worker.join();
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(MainQueue::instance().hasWork());
}

TEST_F(MainQueueTest, PurgeDropsOnlyTheItemsOfItsTarget) {
    int a = 0, b = 0;
    std::vector<char> order;
    // Purging a's target runs a's drop function ('x') in place of 'a'. Only b's item is left for
    // serve, which returns 1, the number of items it ran.
    MainQueue::instance().post(
        &a, [&] { order.push_back('a'); }, [&] { order.push_back('x'); });
    MainQueue::instance().post(&b, [&] { order.push_back('b'); });
    MainQueue::instance().purge(&a);
    EXPECT_EQ(MainQueue::instance().serve(), 1);
    EXPECT_EQ(order, (std::vector<char>{'x', 'b'}));
}

TEST_F(MainQueueTest, ServeRunsOnlyWhatWasQueuedWhenItStarted) {
    int runs = 0;
    std::function<void()> again;
    // Each run posts itself again. serve runs only the items present when it began, so the repost
    // waits for the next serve instead of looping forever.
    again = [&] {
        ++runs;
        MainQueue::instance().post(&runs, again);
    };
    MainQueue::instance().post(&runs, again);
    EXPECT_EQ(MainQueue::instance().serve(), 1);
    EXPECT_EQ(runs, 1);
    MainQueue::instance().serve();
    EXPECT_EQ(runs, 2);
    // Drops the last repost. Otherwise the fixture's serve in TearDown would run a function that
    // refers to runs and again after they have gone out of scope.
    MainQueue::instance().purge(&runs);
}

// A served call's captures go after the call, outside the queue's lock: a capture that
// purges its target as it goes (as a window does) must not wait for the queue itself.
TEST_F(MainQueueTest, ACallsCapturesMayUseTheQueueAsTheyGo) {
    struct PurgesWhenGone {
        // Purges its own address when destroyed, as a target that owns queued work does.
        ~PurgesWhenGone() { MainQueue::instance().purge(this); }
    };
    int runs = 0;
    for (int i = 0; i < 2; ++i) {
        // Once held leaves the loop body, the posted function's capture is the only owner. The
        // purge in the destructor therefore runs inside serve, after the call, and must not wait
        // on the queue's lock.
        auto held = std::make_shared<PurgesWhenGone>();
        MainQueue::instance().post(nullptr, [held, &runs] { ++runs; });
    }
    EXPECT_EQ(MainQueue::instance().serve(), 2);
    EXPECT_EQ(runs, 2);
}

TEST_F(MainQueueTest, AnItemPurgedByAnEarlierItemOfTheSamePassDoesNotRun) {
    int target = 0;
    bool ran = false;
    // Both items are in the same pass. The first purges the second's target, so serve must not run
    // an item that an earlier item of its pass has purged.
    MainQueue::instance().post(nullptr, [&] { MainQueue::instance().purge(&target); });
    MainQueue::instance().post(&target, [&] { ran = true; });
    MainQueue::instance().serve();
    EXPECT_FALSE(ran);
}

TEST(Semaphore, ATimedWaitEndsWhenTheClockPassesItsLimitOnTheMainThreadAndOnAWorker) {
    for (bool onMain : {true, false}) {
        SCOPED_TRACE(onMain ? "main thread" : "worker");
        // The clock starts at 1000, so a wait with a limit of 10 ends at 1010.
        TestClock clock(1000);
        Semaphore s(1, 0);
        std::atomic<bool> taken{true};
        ClockStepper stepper(clock, {9, 1}); // still waiting after 9 ms, done after 10
        // The same timed wait runs once on the main thread and once on a new thread, and must
        // behave the same in both.
        auto wait = [&] { taken = s.wait(10); };
        if (onMain)
            wait();
        else
            std::thread(wait).join();
        EXPECT_TRUE(stepper.finish());
        EXPECT_FALSE(taken);
        EXPECT_EQ(clock.now(), 1010);
    }
}

TEST(Semaphore, KeepsAtMostItsCeilingAndAnswersAtOnceWhileItHoldsACount) {
    TestClock clock;
    ClockStepper watch(clock, {});
    // The semaphore holds at most one count and starts with none. The second signal is lost, so
    // only the first wait succeeds.
    Semaphore s(1, 0);
    s.signal();
    s.signal();
    EXPECT_TRUE(s.wait(10));
    // wait(0) returns false at once when no count is held.
    EXPECT_FALSE(s.wait(0));
    EXPECT_TRUE(watch.finish());
    // Neither wait parked on the clock, because the count was already there or the limit was zero.
    EXPECT_EQ(clock.parks(), 0);
}

TEST(Semaphore, ASignalWakesAMainThreadThatWaitsWithoutLimit) {
    TestClock clock;
    Semaphore s(1, 0);
    std::thread signaller([&] {
        // awaitWaiters blocks until one thread is parked on the clock, so the signal lands while
        // the main thread is waiting without limit.
        clock.awaitWaiters(1);
        s.signal();
    });
    // A limit of -1 means no time limit.
    EXPECT_TRUE(s.wait(-1));
    signaller.join();
    // The clock never moved, so the wait ended by the signal and not by time.
    EXPECT_EQ(clock.now(), 0);
}

TEST(Semaphore, AWorkerWaitWithoutLimitEndsOnSignal) {
    Semaphore s(1, 0);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = s.wait(-1); });
    // The signal may come before the worker starts waiting. The count it leaves still lets the
    // wait return true.
    s.signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST_F(MainQueueTest, RunForServesCallsAndRunsTimersOnTheClock) {
    TestClock clock;
    int ticks = 0;
    // addTimer takes an interval and returns the id that removeTimer needs at the end.
    int id = host::EventLoop::addTimer(5, [&] { ++ticks; });
    int value = 0;
    // The worker's call is served during runFor, which both serves the queue and runs due timers.
    std::thread worker([&] { MainQueue::instance().call(addOne, &value); });
    ASSERT_TRUE(tess_test::eventually([] { return MainQueue::instance().hasWork(); }));
    // Four steps of 5 bring the clock to exactly the 20 that runFor is given.
    ClockStepper stepper(clock, {5, 5, 5, 5});
    host::EventLoop::runFor(20);
    EXPECT_TRUE(stepper.finish());
    host::EventLoop::removeTimer(id);
    worker.join();
    // Due at 5, 10 and 15; the run ends at 20 before the pass that would run it again.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(clock.now(), 20);
}

TEST_F(MainQueueTest, ATimerRunsWhenDueAndOnceAfterALatePass) {
    TestClock clock;
    int ticks = 0;
    int id = host::EventLoop::addTimer(5, [&] { ++ticks; });
    struct Step {
        int64_t advance;
        int ticks;
    };
    Step const steps[] = {
        {4, 0}, {1, 1},  {4, 1},
        {1, 2}, {50, 3}, // far behind: once, not once for every interval missed
        {4, 3},          // the next is due an interval after that late run
        {1, 4},
    };
    // Each step advances the clock, then makes one pass with runFor(0). A timer runs at most once
    // a pass and is next due one interval after it actually ran. After the late run at 60, the
    // next is due at 65, not at 15 or 20.
    for (Step const& step : steps) {
        clock.advance(step.advance);
        host::EventLoop::runFor(0);
        EXPECT_EQ(ticks, step.ticks) << "at " << clock.now();
    }
    host::EventLoop::removeTimer(id);
}

TEST_F(MainQueueTest, QuitFromAWorkerEndsTheApplicationLoopAndClosesTheQueue) {
    // The quit arrives before the loop starts, while the loop is parked waiting, or at no fixed
    // moment. In every case runApplication must return and leave the queue closed.
    enum When { kBeforeTheLoop, kWhileItWaits, kAnyTime };
    for (When when : {kBeforeTheLoop, kWhileItWaits, kAnyTime}) {
        SCOPED_TRACE(when);
        // Reset inside the loop, because each case closes the queue and sets the quit flag.
        MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
        TestClock clock;
        ClockStepper watch(clock, {});
        // Stays true unless awaitWaiters reports that it saw no parked waiter.
        bool parked = true;
        std::thread worker([&] {
            if (when == kWhileItWaits)
                parked = clock.awaitWaiters(1);
            host::EventLoop::quit();
        });
        // Joining first guarantees that quit has run before runApplication starts.
        if (when == kBeforeTheLoop)
            worker.join();
        host::EventLoop::runApplication();
        if (worker.joinable())
            worker.join();
        EXPECT_TRUE(watch.finish());
        EXPECT_TRUE(parked);
        EXPECT_TRUE(MainQueue::instance().isClosed());
    }
}
