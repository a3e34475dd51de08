#include "host/MainQueue.h"
#include "host/EventLoop.h"
#include "host/MainThread.h"
#include "host/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using host::MainQueue;
using host::Semaphore;

namespace {

void* addOne(void* arg) {
    int* value = static_cast<int*>(arg);
    ++*value;
    return value;
}

// Each test leaves the shared queue open and empty.
class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::instance().reopen(); }
    void TearDown() override {
        MainQueue::instance().serve();
        MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
    }
};

} // namespace

TEST_F(MainQueueTest, CallOnTheMainThreadRunsAtOnce) {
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
    EXPECT_TRUE(done.wait(10000));
    worker.join();
    EXPECT_EQ(value, 42);
    EXPECT_EQ(answer, &value);
}

TEST_F(MainQueueTest, AClosedQueueRefusesCallsAndDropsQueuedItems) {
    std::atomic<int> dropped{0};
    MainQueue::instance().post(
        this, [] { FAIL() << "ran after close"; }, [&] { ++dropped; });
    MainQueue::instance().close();
    EXPECT_EQ(dropped, 1);
    int value = 0;
    void* answer = &value;
    std::thread worker([&] { answer = MainQueue::instance().call(addOne, &value); });
    worker.join();
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(MainQueue::instance().post(
        this, [] {}, [&] { ++dropped; }));
    EXPECT_EQ(dropped, 2);
}

TEST_F(MainQueueTest, PurgeDropsOnlyTheItemsOfItsTarget) {
    int a = 0, b = 0;
    std::vector<char> order;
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
    again = [&] {
        ++runs;
        MainQueue::instance().post(&runs, again);
    };
    MainQueue::instance().post(&runs, again);
    EXPECT_EQ(MainQueue::instance().serve(), 1);
    EXPECT_EQ(runs, 1);
    MainQueue::instance().serve();
    EXPECT_EQ(runs, 2);
    MainQueue::instance().purge(&runs);
}

TEST_F(MainQueueTest, AnItemPurgedByAnEarlierItemOfTheSamePassDoesNotRun) {
    int target = 0;
    bool ran = false;
    MainQueue::instance().post(nullptr, [&] { MainQueue::instance().purge(&target); });
    MainQueue::instance().post(&target, [&] { ran = true; });
    MainQueue::instance().serve();
    EXPECT_FALSE(ran);
}

TEST(Semaphore, TimesOutKeepsAtMostItsCeilingAndWakesAWaiter) {
    Semaphore s(1, 0);
    EXPECT_FALSE(s.wait(10));
    s.signal();
    s.signal();
    EXPECT_TRUE(s.wait(0));
    EXPECT_FALSE(s.wait(10));
    std::thread signaller([&] { s.signal(); });
    EXPECT_TRUE(s.wait(10000));
    signaller.join();
}

TEST(Semaphore, AWorkerWaitWithoutLimitEndsOnSignal) {
    Semaphore s(1, 0);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = s.wait(-1); });
    s.signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST_F(MainQueueTest, RunForServesCallsAndRunsTimers) {
    int ticks = 0;
    int id = host::EventLoop::addTimer(5, [&] { ++ticks; });
    int value = 0;
    std::thread worker([&] { MainQueue::instance().call(addOne, &value); });
    auto start = std::chrono::steady_clock::now();
    while ((ticks < 3 || value == 0) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        host::EventLoop::runFor(20);
    host::EventLoop::removeTimer(id);
    worker.join();
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(value, 1);
}

TEST_F(MainQueueTest, QuitFromAWorkerEndsTheApplicationLoopAndClosesTheQueue) {
    for (int delayMs : {0, 1, 20}) {
        MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
        std::thread worker([delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            host::EventLoop::quit();
        });
        auto start = std::chrono::steady_clock::now();
        host::EventLoop::runApplication();
        worker.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(MainQueue::instance().isClosed());
    }
}
