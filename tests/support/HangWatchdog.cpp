#include "tests/support/HangWatchdog.h"

#include "tests/support/ThreadStacks.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tess_test {

HangWatchdog::HangWatchdog(Stacks stacks) : m_stacks(std::move(stacks)) {
    if (!m_stacks)
        m_stacks = [] {
            // Where the kernel lets a process be traced only by its ancestors, gdb (our child)
            // needs this process's leave.
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
            return threadStacks(getpid());
        };
    m_thread = std::thread([this] { watch(); });
}

HangWatchdog::~HangWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void HangWatchdog::arm(std::string what, std::chrono::milliseconds limit) {
    {
        std::lock_guard lock(m_mutex);
        m_what = std::move(what);
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_armed = true;
    }
    m_changed.notify_all();
}

void HangWatchdog::disarm() {
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
    }
    m_changed.notify_all();
}

std::chrono::milliseconds HangWatchdog::limitFromEnvironment() {
    char const* asked = std::getenv("TESS_TEST_HANG_SECONDS");
    double const seconds = asked != nullptr && *asked != '\0' ? std::atof(asked) : 240.0;
    return std::chrono::milliseconds(seconds > 0 ? int64_t(seconds * 1000) : 0);
}

void HangWatchdog::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        auto const deadline = m_deadline;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_armed &&
            !m_ending && m_deadline == deadline)
            expire(m_what);
    }
}

void HangWatchdog::expire(std::string const& what) {
    std::fprintf(stderr, "\n%s is still running after its time; the stacks of its threads:\n",
                 what.c_str());
    std::fflush(stderr);
    std::string const stacks = m_stacks();
    std::fputs(stacks.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace tess_test
