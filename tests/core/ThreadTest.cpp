#include "core/Thread.h"
#include "core/Exception.h"
#include "core/HostThreading.h"
#include "core/Lock.h"
#include "core/TRelease.h"
#include "host/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

using lang::Thread;

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A one-shot gate that a test opens to let a thread's run return.
class Gate {
public:
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    // Bounded, so that a fault fails the test instead of hanging it.
    bool pass(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, limit, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// Runs until its gate opens; counts runs and notes where it was destroyed.
class GatedThread : public Thread {
public:
    GatedThread(Gate& gate, std::atomic<int>& runs, std::atomic<bool>* diedOffMain = nullptr,
                Gate* died = nullptr)
        : m_gate(gate), m_runs(runs), m_diedOffMain(diedOffMain), m_died(died) {}
    ~GatedThread() override {
        if (m_diedOffMain)
            *m_diedOffMain = !host::MainThread::isCurrent();
        if (m_died)
            m_died->open();
    }
    void run() override {
        ++m_runs;
        m_gate.pass();
    }

private:
    Gate& m_gate;
    std::atomic<int>& m_runs;
    std::atomic<bool>* m_diedOffMain;
    Gate* m_died;
};

class CountingRunnable : public lang::Object, public lang::Runnable {
public:
    void run() override { ++runs; }
    bool typeof(char const* name) const override {
        return isName(name, "CountingRunnable") || Object::typeof(name) || isName(name, "Runnable");
    }
    char const* classname() const override { return "CountingRunnable"; }
    std::atomic<int> runs{0};
};

// The task drops its reference just after it announces its end; tests that count references
// wait for that, bounded.
template <class Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 5000 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

} // namespace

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
    auto start = Clock::now();
    thread->join(50);
    EXPECT_GE(msSince(start), 49);
    EXPECT_TRUE(thread->isActive());
    gate.open();
    thread->join(10000);
    EXPECT_FALSE(thread->isActive());
}

TEST(Thread, JoinOnAThreadNeverStartedReturnsAtOnce) {
    lang::TRelease<Thread> thread(new Thread);
    auto start = Clock::now();
    thread->join(5000);
    EXPECT_LT(msSince(start), 1000);
}

TEST(Thread, JoinMissesNoWakeUpFromAThreadThatEndsAroundIt) {
    // Threads that end immediately: whichever side wins the race, join must return promptly.
    for (int i = 0; i < 200; ++i) {
        lang::TRelease<Thread> thread(new Thread);
        thread->start();
        auto start = Clock::now();
        thread->join(5000);
        ASSERT_FALSE(thread->isActive());
        ASSERT_LT(msSince(start), 2500) << "round " << i;
    }
}

TEST(Thread, AnOwnerMayReleaseRightAfterStartAndTheTaskEndsTheObject) {
    Gate gate;
    Gate died;
    std::atomic<int> runs{0};
    std::atomic<bool> diedOffMain{false};
    GatedThread* thread = new GatedThread(gate, runs, &diedOffMain, &died);
    thread->start();
    thread->release(); // the owner lets go at once; the running task keeps the object
    gate.open();
    ASSERT_TRUE(died.pass());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(diedOffMain);
}

TEST(Thread, AThreadRunsAGivenRunnableAndHoldsAReferenceToIt) {
    CountingRunnable* target = new CountingRunnable;
    {
        lang::TRelease<Thread> thread(new Thread(target));
        EXPECT_EQ(target->refCount(), 2);
        thread->start();
        thread->join(10000);
        EXPECT_EQ(target->runs, 1);
    }
    EXPECT_TRUE(eventually([&] { return target->refCount() == 1; }));
    target->release();
}

TEST(Thread, AnErrorEscapingRunEndsTheThreadCleanlyAndWakesItsJoiner) {
    struct Throwing : Thread {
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

TEST(Thread, SleepDelaysAtLeastTheTimeGiven) {
    std::atomic<long> slept{0};
    std::thread worker([&] {
        auto start = Clock::now();
        Thread::sleep(40);
        slept = msSince(start);
    });
    worker.join();
    EXPECT_GE(slept, 39);
}

TEST(MainTaskCalls, OnTheMainThreadTheCallRunsDirectly) {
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

TEST(MainTaskCalls, TheMainThreadServesCallsWhileItSleeps) {
    std::atomic<bool> served{false};
    std::thread worker([&] {
        CallFromMainTask(
            [](void* arg) -> void* {
                *static_cast<std::atomic<bool>*>(arg) = true;
                return nullptr;
            },
            &served);
    });
    for (int i = 0; i < 500 && !served; ++i)
        Thread::sleep(20);
    worker.join();
    EXPECT_TRUE(served);
}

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

TEST(HostShims, InterlockedCallsAnswerTheNewValue) {
    long value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
}

TEST(HostShims, WaitForSingleObjectAnswersZeroOnSignalAndTheTimeOutCodeOtherwise) {
    OpaqueMPSemaphoreID* s = CreateSemaphore(1, 0);
    EXPECT_EQ(WaitForSingleObject(s, 10), kMPTimeoutErr);
    SignalSemaphore(s);
    EXPECT_EQ(WaitForSingleObject(s, 10), 0);
    DeleteSemaphore(s);
}

TEST(HostShims, ThreadIdsDifferBetweenThreadsAndStayForOneThread) {
    unsigned long mine = GetCurrentThreadId();
    unsigned long other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    EXPECT_NE(other, mine);
}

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
    int32_t a = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(timeElapsed(a, timeGetTime()), 19);
}
