/*
 * Tests lang::Object's reference counting and copying, the TRelease and Lock holders, the
 * per-object monitor (sync, unsync, wait, notify), typeof and equals, and exceptions thrown as
 * heap pointers. Tracked adds a shared death counter so that a test can see how often an object is
 * destroyed. Monitor tests that wait use their own TestClock and move it with ClockStepper, so a
 * wait's length shows as clock time and park counts.
 */
#include "core/Exception.h"
#include "core/Integer.h"
#include "core/Lock.h"
#include "core/String.h"
#include "core/TRelease.h"
#include "core/Thread.h"
#include "host/TestClock.h"

#include "tests/support/ClockStepper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using host::TestClock;
using lang::Object;
using tess_test::ClockStepper;

namespace {

// Counts destructions, so that a test can see an object die exactly once.
class Tracked : public Object {
public:
    explicit Tracked(std::atomic<int>& deaths) : m_deaths(deaths) {}
    // The counter is atomic and held by reference, because it must outlive the object and may be
    // bumped from another thread.
    ~Tracked() override { ++m_deaths; }

private:
    std::atomic<int>& m_deaths;
};

} // namespace

TEST(ObjectReferences, NewObjectHasOneReferenceAndDiesOnceAtZero) {
    std::atomic<int> deaths{0};
    Tracked* o = new Tracked(deaths);
    EXPECT_EQ(o->refCount(), 1);
    // addRef and release return the new count, and the object is destroyed when release reaches 0.
    EXPECT_EQ(o->addRef(), 2);
    EXPECT_EQ(o->release(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(o->release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectReferences, CountsStayExactAcrossThreads) {
    std::atomic<int> deaths{0};
    Tracked* o = new Tracked(deaths);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([o] {
            for (int i = 0; i < 10000; ++i) {
                o->addRef();
                o->release();
            }
        });
    for (auto& t : threads)
        t.join();
    // Ending at 1 with no death shows that no increment or decrement was lost. The main thread's
    // reference kept the count above 0 throughout.
    EXPECT_EQ(o->refCount(), 1);
    EXPECT_EQ(deaths, 0);
    o->release();
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectReferences, CopyIsANewObjectWithItsOwnCount) {
    Object a;
    a.addRef();
    Object b(a);
    EXPECT_EQ(b.refCount(), 1);
    EXPECT_EQ(a.refCount(), 2);
}

TEST(ObjectReferences, TReleaseReleasesWhatItHoldsOnceAtScopeEndAndOnReassignment) {
    std::atomic<int> deaths{0};
    {
        lang::TRelease<Tracked> held(new Tracked(deaths));
        // Assigning a new pointer releases the old one, which dies at once. The end of the scope
        // releases the second.
        held = new Tracked(deaths);
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(ObjectReferences, LockHoldsAReferenceUnlessAskedNotTo) {
    Object* o = new Object;
    {
        lang::Lock lock(o);
        EXPECT_EQ(o->refCount(), 2);
    }
    {
        // With the second argument 1, the Lock holds the monitor without taking a reference.
        lang::Lock lock(*o, 1);
        EXPECT_EQ(o->refCount(), 1);
    }
    o->release();
}

TEST(ObjectMonitor, NestedSyncsLeaveTheMonitorFreeForAnotherThread) {
    Object o;
    o.sync();
    o.sync();
    o.sync();
    o.unsync();
    o.unsync();
    o.unsync();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        o.sync();
        entered = true;
        o.unsync();
    });
    other.join();
    EXPECT_TRUE(entered);
}

TEST(ObjectMonitor, WaitLeavesANestedMonitorAndHoldsItAsDeeplyAfterwards) {
    Object o;
    o.sync();
    o.sync();
    o.sync();
    std::atomic<bool> otherEntered{false};
    std::thread other([&] {
        o.sync(); // possible only while the waiter has left the monitor
        otherEntered = true;
        o.notify();
        o.unsync();
    });
    // wait lets go of the whole nested hold, three syncs deep, so the other thread can sync and
    // notify.
    o.wait(10000);
    EXPECT_TRUE(otherEntered);
    other.join();
    // Still held three deep: after two unsyncs it is still held, which a wait shows by parking
    // (a thread that does not hold the monitor returns from wait at once).
    o.unsync();
    o.unsync();
    {
        TestClock clock;
        // The clock reads 5 afterwards only if the wait really parked, which proves the monitor
        // was still held.
        ClockStepper stepper(clock, {5});
        o.wait(5);
        EXPECT_TRUE(stepper.finish());
        EXPECT_EQ(clock.now(), 5);
    }
    o.unsync();
    std::atomic<bool> entered{false};
    std::thread third([&] {
        o.sync();
        entered = true;
        o.unsync();
    });
    // Only after the third unsync can another thread enter.
    third.join();
    EXPECT_TRUE(entered);
}

TEST(ObjectMonitor, NotifyBeforeTheFirstWaitIsLost) {
    TestClock clock;
    Object o;
    o.notify();
    lang::Lock lock(o, 1);
    ClockStepper stepper(clock, {99, 1}); // still waiting after 99 ms, done after 100
    // No notify was kept, so the wait runs the full 100 ms.
    o.wait(100);
    EXPECT_TRUE(stepper.finish());
    EXPECT_EQ(clock.now(), 100);
}

TEST(ObjectMonitor, AfterAFirstWaitOneSignalStaysPendingAndEndsOnlyOneWait) {
    TestClock clock;
    Object o;
    lang::Lock lock(o, 1);
    {
        ClockStepper stepper(clock, {1});
        o.wait(1); // makes the semaphore
        EXPECT_TRUE(stepper.finish());
    }
    o.notify();
    o.notify();
    // The park count taken here shows whether the next wait parks at all.
    int64_t const parks = clock.parks();
    {
        ClockStepper watch(clock, {});
        o.wait(5000); // the pending signal ends it at once
        EXPECT_TRUE(watch.finish());
        EXPECT_EQ(clock.parks(), parks);
    }
    ClockStepper stepper(clock, {99, 1});
    o.wait(100); // the second signal was not kept
    EXPECT_TRUE(stepper.finish());
    // 1 ms from the first wait plus the full 100 ms of this one gives 101.
    EXPECT_EQ(clock.now(), 101);
}

TEST(ObjectMonitor, WaitWithoutHoldingTheMonitorIsRefused) {
    TestClock clock;
    ClockStepper watch(clock, {});
    Object o;
    o.wait(2000);
    EXPECT_TRUE(watch.finish());
    // No park at all: wait returns at once when the caller does not hold the monitor.
    EXPECT_EQ(clock.parks(), 0);
}

TEST(ObjectMonitor, TwoThreadsMakingTheMonitorAtOnceShareIt) {
    // Each round uses a fresh Object, so the first Locks of the four threads race to make its
    // monitor. A lost increment would show that two monitors had been made.
    for (int round = 0; round < 50; ++round) {
        Object o;
        int counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 200; ++i) {
                    lang::Lock lock(o, 1);
                    ++counter;
                }
            });
        for (auto& t : threads)
            t.join();
        ASSERT_EQ(counter, 800);
    }
}

TEST(ObjectTypes, TypeofAnswersTheClassAndItsBases) {
    struct Case {
        Object const* object;
        char const* name;
        bool expected;
    };
    Object plain;
    lang::Exception error("boom");
    lang::Integer five(5);
    lang::Thread thread;
    Case cases[] = {
        {&plain, "Object", true},  {&plain, "Exception", false},  {&error, "Exception", true},
        {&error, "Object", true},  {&error, "Class", false},      {&five, "Integer", true},
        {&five, "Object", true},   {&thread, "Thread", true},     {&thread, "Runnable", true},
        {&thread, "Object", true}, {&thread, "Exception", false}, {&plain, nullptr, false},
    };
    // Each object answers true for its own class name and its bases, with Thread also answering
    // true for Runnable. It answers false for unrelated names and for a null name.
    for (Case const& c : cases)
        EXPECT_EQ(c.object->typeof(c.name), c.expected)
            << c.object->classname() << " typeof " << (c.name ? c.name : "null");
}

TEST(ObjectTypes, IntegersAreEqualByValueAndNeverEqualToAString) {
    lang::Integer a(5), b(5), c(6);
    lang::String five("5");
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(c));
    EXPECT_FALSE(a.equals(five));
    // An Integer hashes to its value, which the Hashtable tests rely on to place their keys.
    EXPECT_EQ(a.hashValue(), 5);
    Object o;
    EXPECT_TRUE(o.equals(o));
    EXPECT_FALSE(o.equals(a));
    EXPECT_STREQ(o.toString(), "lang.Object");
}

TEST(ObjectErrors, AnExceptionThrownFromAWorkerLoopIsReleasedOnceByItsCatcher) {
    std::atomic<int> deaths{0};
    struct CountedError : lang::Exception {
        explicit CountedError(std::atomic<int>& d)
            : lang::Exception("Index out of range"), deaths(d) {}
        ~CountedError() override { ++deaths; }
        std::atomic<int>& deaths;
    };
    std::string caught;
    // Exceptions are thrown as heap pointers, and the catcher owns the thrown one and releases it.
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            try {
                if (i == 1)
                    throw new CountedError(deaths);
            } catch (lang::Exception* e) {
                caught = static_cast<char const*>(e->toString());
                e->release();
            }
        }
    });
    worker.join();
    EXPECT_EQ(caught, "Index out of range");
    // One death shows that the exception was destroyed exactly once, by the catcher's release.
    EXPECT_EQ(deaths, 1);
}
