#include "core/Thread.h"

#include "core/Lock.h"
#include "core/String.h"
#include "host/BlockingCheck.h"
#include "host/Clock.h"
#include "host/ThreadName.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

namespace lang {

namespace {
constexpr long kDefaultJoinMs = 3003;
}

Thread::Thread() : m_runsItself(true) {}

Thread::Thread(Runnable* target) : m_target(retainRef(target)) {}

Thread::~Thread() = default;

void Thread::start() {
    if (m_active.exchange(true))
        return;
    try {
        // The task's own reference: handed to RunTask, or given back if no thread is made.
        std::thread([task = retainRef(this)]() mutable { RunTask(task.detach()); }).detach();
    } catch (std::system_error const& e) {
        std::fprintf(stderr, "Tessaloon: cannot start a thread (%s)\n", e.what());
        m_active.store(false);
    }
}

void Thread::RunTask(void* arg) {
    auto thread = Ref<Thread>::adopt(static_cast<Thread*>(arg)); // the task's reference
    try {
        if (Runnable* target = thread->m_runsItself ? thread.get() : thread->m_target.get()) {
            host::ThreadName::setCurrent(target->classname());
            target->run();
        }
    } catch (ObjectI* error) {
        String text = error->toString();
        std::fprintf(stderr, "Tessaloon: a thread ended on an error: %s\n",
                     static_cast<char const*>(text));
        error->release();
    } catch (std::exception const& e) {
        std::fprintf(stderr, "Tessaloon: a thread ended on an error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Tessaloon: a thread ended on an unknown error\n");
    }
    {
        Lock lock(*thread);
        thread->m_active.store(false);
        thread->notify();
    }
}

void Thread::join(long ms) {
    // Asked even of a thread that has ended: the holder that got away with it once would not
    // the next time.
    TESS_ASSERT_WAIT_ALLOWED();
    if (!isActive())
        return;
    int64_t deadline = host::Clock::deadlineAfter(ms == 0 ? kDefaultJoinMs : ms);
    Lock lock(*this, 1);
    // Test again under the monitor: the task announces its end under it, so a task that ended
    // before this point is seen here, and one that ends later finds the semaphore made.
    while (isActive()) {
        int64_t left = deadline - host::Clock::monotonicMillis();
        if (left <= 0)
            break;
        wait(long(std::min<int64_t>(left, kWaitForever - 1)));
    }
}

void Thread::sleep(long ms) {
    if (ms > 0)
        host::Clock::sleepUntil(host::Clock::deadlineAfter(ms));
}

} // namespace lang
