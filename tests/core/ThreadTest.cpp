/*
 * Tests lang::Thread and the host threading shims, using a test clock so that timed waits are
 * checked without real delays. Most thread tests hold run inside a GatedThread until the test
 * opens its Gate, then check start, isActive and join against that gate. Clock tests pair a
 * TestClock with a ClockStepper, which moves the clock by the listed steps while the call under
 * test waits; finish must answer true once that call returns. The remaining tests cover calls
 * handed to the main thread through CallFromMainTask, and the critical-section, semaphore,
 * interlocked, thread-id and millisecond-wrap helpers.
 */
#include "core/Thread.h"
#include "core/Exception.h"
#include "core/HostThreading.h"
#include "core/Lock.h"
#include "core/TRelease.h"
#include "host/MainThread.h"
#include "host/TestClock.h"

#include "tests/support/ClockStepper.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

using host::TestClock;
using lang::Thread;
using tess_test::ClockStepper;
using tess_test::eventually;
using tess_test::Gate;

namespace {

// Runs until its gate opens; counts runs and notes where it was destroyed.
class GatedThread : public Thread {
public:
    // diedOffMain and died are optional. When given, the destructor reports through them, so they
    // must outlive the thread object, just as the gate and counter must.
    GatedThread(Gate& gate, std::atomic<int>& runs, std::atomic<bool>* diedOffMain = nullptr,
                Gate* died = nullptr)
        : m_gate(gate), m_runs(runs), m_diedOffMain(diedOffMain), m_died(died) {}
    // Records where destruction happened before opening died, so a test waiting on died already
    // sees diedOffMain set.
    ~GatedThread() override {
        if (m_diedOffMain)
            *m_diedOffMain = !host::MainThread::isCurrent();
        if (m_died)
            m_died->open();
    }
    void run() override {
        // Counts the run before blocking on the gate, so a test can see runs rise while the thread
        // is still active.
        ++m_runs;
        m_gate.pass();
    }

private:
    Gate& m_gate;
    std::atomic<int>& m_runs;
    std::atomic<bool>* m_diedOffMain;
    Gate* m_died;
};

// A reference-counted Runnable that is not a Thread. runs is atomic because run is called on the
// started thread while the test reads it from its own thread.
class CountingRunnable : public lang::Object, public lang::Runnable {
public:
    void run() override { ++runs; }
    // Answers true for its own name, for whatever Object::typeof accepts, and for Runnable, so a
    // check for "Runnable" accepts it.
    bool typeof(char const* name) const override {
        return isName(name, "CountingRunnable") || Object::typeof(name) || isName(name, "Runnable");
    }
    char const* classname() const override { return "CountingRunnable"; }
    std::atomic<int> runs{0};
};

} // namespace

// The second start comes while run waits at the closed gate, so it must do nothing and runs stays
// 1. Once join shows the thread inactive, a third start runs it again, giving 2; the gate stays
// open, so the rerun passes straight through.
TEST(Thread, StartWhileActiveDoesNothingAndStartAfterTheEndRunsAgain) {
    Gate gate;
    std::atomic<int> runs{0};
    lang::TRelease<GatedThread> thread(new GatedThread(gate, runs));
    thread->start();
    thread->start();
    EXPECT_TRUE(thread->isActive());
    gate.open();
    thread->join(10000);
    ASSERT_FALSE(thread->isActive());
    EXPECT_EQ(runs, 1);
    thread->start();
    thread->join(10000);
    EXPECT_FALSE(thread->isActive());
    EXPECT_EQ(runs, 2);
}

TEST(Thread, JoinReturnsAfterItsTimeOutWhileTheThreadStillRuns) {
    Gate gate;
    std::atomic<int> runs{0};
    lang::TRelease<GatedThread> thread(new GatedThread(gate, runs));
    thread->start();
    {
        TestClock clock;
        ClockStepper stepper(clock, {49, 1}); // still joining after 49 ms, back after 50
        thread->join(50);
        EXPECT_TRUE(stepper.finish());
        EXPECT_EQ(clock.now(), 50);
    }
    // Returning at the time limit must leave the thread running; opening the gate then lets the
    // second join end normally.
    EXPECT_TRUE(thread->isActive());
    gate.open();
    thread->join(10000);
    EXPECT_FALSE(thread->isActive());
}

// A thread never started is not active, so join must not wait at all: the stepper has no steps and
// the clock records zero parks.
TEST(Thread, JoinOnAThreadNeverStartedReturnsAtOnce) {
    lang::TRelease<Thread> thread(new Thread);
    TestClock clock;
    ClockStepper watch(clock, {});
    thread->join(5000);
    EXPECT_TRUE(watch.finish());
    EXPECT_EQ(clock.parks(), 0);
}

TEST(Thread, JoinMissesNoWakeUpFromAThreadThatEndsAroundIt) {
    // Threads that end immediately: whichever side wins the race, join returns on the thread's
    // end, never on its time limit (the clock does not move unless a join hangs).
    TestClock clock;
    ClockStepper watch(clock, {});
    for (int i = 0; i < 200; ++i) {
        lang::TRelease<Thread> thread(new Thread);
        thread->start();
        thread->join(5000);
        ASSERT_FALSE(thread->isActive());
        // A non-zero time means some join reached its limit instead of being woken by the thread's
        // end.
        ASSERT_EQ(clock.now(), 0) << "round " << i;
    }
    EXPECT_TRUE(watch.finish());
}

// Drops the owner's only reference right after start. The object must stay alive until run ends
// and then be destroyed by the thread's own task.
TEST(Thread, AnOwnerMayReleaseRightAfterStartAndTheTaskEndsTheObject) {
    Gate gate;
    Gate died;
    std::atomic<int> runs{0};
    std::atomic<bool> diedOffMain{false};
    GatedThread* thread = new GatedThread(gate, runs, &diedOffMain, &died);
    thread->start();
    thread->release(); // the owner lets go at once; the running task keeps the object
    gate.open();
    // Waiting on died shows that the destructor ran; diedOffMain shows that it ran off the main
    // thread.
    ASSERT_TRUE(died.pass());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(diedOffMain);
}

TEST(Thread, AThreadRunsAGivenRunnableAndHoldsAReferenceToIt) {
    CountingRunnable* target = new CountingRunnable;
    {
        lang::TRelease<Thread> thread(new Thread(target));
        // Two references: the test's own from new, and the one the Thread takes.
        EXPECT_EQ(target->refCount(), 2);
        thread->start();
        thread->join(10000);
        EXPECT_EQ(target->runs, 1);
    }
    // The thread's reference to the target may be given back after the Thread object goes, so the
    // count is polled until only the test's reference remains.
    EXPECT_TRUE(eventually([&] { return target->refCount() == 1; }));
    target->release();
}

TEST(Thread, AnErrorEscapingRunEndsTheThreadCleanlyAndWakesItsJoiner) {
    struct Throwing : Thread {
        // Throws a heap-allocated Exception pointer; the thread must still end and wake its
        // joiner, rather than the throw reaching the process.
        void run() override { throw new lang::Exception("File error"); }
    };
    lang::TRelease<Thread> thread(new Throwing);
    thread->start();
    thread->join(10000);
    EXPECT_FALSE(thread->isActive());
}

TEST(Thread, TypeofAnswersThreadObjectAndRunnable) {
    Thread thread;
    EXPECT_STREQ(thread.classname(), "Thread");
    EXPECT_TRUE(thread.typeof("Runnable"));
}

TEST(Thread, SleepParksUntilTheClockHasMovedTheTimeGiven) {
    // Runs the same check on the main thread and on a plain std::thread. sleep(40) from 500 must
    // outlast the 39 ms step and end after the next 1 ms, leaving the clock at 540.
    for (bool onMain : {true, false}) {
        SCOPED_TRACE(onMain ? "main thread" : "worker");
        TestClock clock(500);
        ClockStepper stepper(clock, {39, 1}); // still asleep after 39 ms, awake after 40
        if (onMain)
            Thread::sleep(40);
        else
            std::thread([] { Thread::sleep(40); }).join();
        EXPECT_TRUE(stepper.finish());
        EXPECT_EQ(clock.now(), 540);
    }
}

TEST(Thread, OnAClockThatAdvancesOnSleepsASleepMovesItAtOnce) {
    // With Sleeps::Advance, a sleep moves the clock itself instead of parking. 100 + 40 gives 140,
    // a worker's 25 then gives 165, and sleeps of 0 and -3 move nothing.
    TestClock clock(100, TestClock::Sleeps::Advance);
    Thread::sleep(40);
    EXPECT_EQ(clock.now(), 140);
    std::thread([] { Thread::sleep(25); }).join();
    EXPECT_EQ(clock.now(), 165);
    Thread::sleep(0);
    Thread::sleep(-3);
    EXPECT_EQ(clock.now(), 165);
    EXPECT_EQ(clock.parks(), 0);
}

TEST(MainTaskCalls, OnTheMainThreadTheCallRunsDirectly) {
    // value is static so that the captureless lambda, which must convert to a plain function
    // pointer, can still reach it.
    static int value;
    value = 0;
    void* answer = CallFromMainTask(
        [](void* arg) -> void* {
            value = host::MainThread::isCurrent() ? 1 : -1;
            return arg;
        },
        &value);
    EXPECT_EQ(answer, &value);
    EXPECT_EQ(value, 1);
}

// The callback returns arg only when it runs on the main thread. answer therefore equals the
// caller only if the call was carried there while the main thread sat in join.
TEST(MainTaskCalls, AWorkerGetsItsAnswerWhileTheMainThreadJoinsIt) {
    struct Caller : Thread {
        void run() override {
            answer = CallFromMainTask(
                [](void* arg) -> void* { return host::MainThread::isCurrent() ? arg : nullptr; },
                this);
        }
        void* answer = nullptr;
    };
    lang::TRelease<Caller> caller(new Caller);
    caller->start();
    caller->join(10000);
    EXPECT_FALSE(caller->isActive());
    EXPECT_EQ(caller->answer, caller.get());
}

// The main thread sleeps on a clock that only the worker advances, and only after its main-thread
// call is answered. The sleep can therefore end only if sleep serves calls while it waits.
TEST(MainTaskCalls, TheMainThreadServesCallsWhileItSleeps) {
    TestClock clock;
    std::atomic<bool> served{false};
    std::thread worker([&] {
        CallFromMainTask(
            [](void* arg) -> void* {
                *static_cast<std::atomic<bool>*>(arg) = true;
                return nullptr;
            },
            &served);
        clock.advance(1000); // answered while the main thread sleeps: now let it wake
    });
    Thread::sleep(1000);
    worker.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(clock.now(), 1000);
}

// EnterCriticalSection must create the region when the pointer is null. The region is recursive,
// so it stays owned until the second Leave, and DeleteCriticalSection resets the pointer to null.
TEST(HostShims, EnterCriticalSectionMakesARegionThatWasNeverCreated) {
    OpaqueMPCriticalRegionID* region = nullptr;
    EnterCriticalSection(&region);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->ownedByCurrentThread());
    EnterCriticalSection(&region); // recursive
    LeaveCriticalSection(&region);
    LeaveCriticalSection(&region);
    EXPECT_FALSE(region->ownedByCurrentThread());
    DeleteCriticalSection(&region);
    EXPECT_EQ(region, nullptr);
}

// Both return the value after the change, not before: 5 becomes 6, then 5 again.
TEST(HostShims, InterlockedCallsAnswerTheNewValue) {
    long value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
}

// The first wait finds no signal, so it runs its full 10 ms and gives kMPTimeoutErr. After one
// signal, the second wait returns 0 without moving the clock, which stays at 10.
TEST(HostShims, WaitForSingleObjectAnswersZeroOnSignalAndTheTimeOutCodeOtherwise) {
    TestClock clock;
    OpaqueMPSemaphoreID* s = CreateSemaphore(1, 0);
    {
        ClockStepper stepper(clock, {10});
        EXPECT_EQ(WaitForSingleObject(s, 10), kMPTimeoutErr);
        EXPECT_TRUE(stepper.finish());
    }
    SignalSemaphore(s);
    EXPECT_EQ(WaitForSingleObject(s, 10), 0);
    EXPECT_EQ(clock.now(), 10);
    DeleteSemaphore(s);
}

TEST(HostShims, ThreadIdsDifferBetweenThreadsAndStayForOneThread) {
    unsigned long mine = GetCurrentThreadId();
    unsigned long other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    EXPECT_NE(other, mine);
}

// timeElapsed counts forward across the 32-bit wrap. For example, INT32_MAX - 5 to INT32_MIN + 4
// is 5 steps to INT32_MAX, 1 to INT32_MIN and 4 more, giving 10.
TEST(HostShims, MillisecondReadingsCompareAcrossTheWrap) {
    struct Case {
        int32_t earlier, later, elapsed;
    };
    Case cases[] = {
        {0, 1000, 1000},
        {INT32_MAX, INT32_MIN, 1},
        {-10, 10, 20},
        {INT32_MAX - 5, INT32_MIN + 4, 10},
    };
    for (Case const& c : cases)
        EXPECT_EQ(timeElapsed(c.earlier, c.later), c.elapsed) << c.earlier << " to " << c.later;
}

TEST(HostShims, TimeGetTimeIsTheLow32BitsOfTheClock) {
    // The clock starts 16 ms below 0x200000000, so its low 32 bits read as -16 when signed. 20 ms
    // later they read 4, and timeElapsed still gives 20 across that wrap.
    TestClock clock(0x1FFFFFFF0LL);
    int32_t a = timeGetTime();
    EXPECT_EQ(a, -16);
    clock.advance(20);
    EXPECT_EQ(timeGetTime(), 4);
    EXPECT_EQ(timeElapsed(a, timeGetTime()), 20);
}
