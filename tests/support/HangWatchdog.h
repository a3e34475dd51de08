#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace tess_test {

// Ends a test that hangs, with the stacks of the process's threads on standard error, before
// CTest's timeout kills it without a word. Armed for each test by the test main; a rare hang
// under a full parallel run then explains itself in the log.
//
// The watch is a child process, forked when the watchdog is made (make it before any thread):
// it adds no thread to the test process, whose own forks (a child that must die by a signal)
// then behave as in a single-threaded program under the sanitizers too. When the time runs
// out it writes the stacks and ends the test process with SIGABRT. It ends with its pipe: when
// the watchdog goes or the test process dies.
//
// Threads: one thread arms and disarms.
class HangWatchdog {
public:
    // What is written when the time runs out, called in the watcher with the test process's
    // id; that process's thread stacks (read by gdb) by default.
    using Stacks = std::function<std::string(pid_t)>;

    explicit HangWatchdog(Stacks stacks = {});
    ~HangWatchdog();
    HangWatchdog(HangWatchdog const&) = delete;
    HangWatchdog& operator=(HangWatchdog const&) = delete;

    // Watches `what` for `limit`; a watch already armed is replaced.
    void arm(std::string const& what, std::chrono::milliseconds limit);
    void disarm();

    // The bound for one test: TESS_TEST_HANG_SECONDS, else 240 s (under CTest's shortest
    // timeout, 300 s); 0 turns the watch off.
    static std::chrono::milliseconds limitFromEnvironment();

private:
    void send(std::string const& what, int64_t limitMs);

    int m_pipe = -1; // the write end; -1 when no watcher could be started
    pid_t m_watcher = -1;
};

} // namespace tess_test
