#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tess_test {

// Ends a test that hangs, with the stacks of the process's threads on standard error, before
// CTest's timeout kills it without a word. Armed for each test by the test main; a rare hang
// under a full parallel run then explains itself in the log.
//
// Threads: arm and disarm from one thread (the test's); the watch runs on its own thread.
class HangWatchdog {
public:
    // What is written when the time runs out; the process's thread stacks by default.
    using Stacks = std::function<std::string()>;

    explicit HangWatchdog(Stacks stacks = {});
    ~HangWatchdog();
    HangWatchdog(HangWatchdog const&) = delete;
    HangWatchdog& operator=(HangWatchdog const&) = delete;

    // Watches `what` for `limit`; a watch already armed is replaced.
    void arm(std::string what, std::chrono::milliseconds limit);
    void disarm();

    // The bound for one test: TESS_TEST_HANG_SECONDS, else 240 s (under CTest's shortest
    // timeout, 300 s); 0 turns the watch off.
    static std::chrono::milliseconds limitFromEnvironment();

private:
    void watch();
    [[noreturn]] void expire(std::string const& what);

    Stacks m_stacks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_what;
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_armed = false;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace tess_test
