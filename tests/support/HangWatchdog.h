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
// out it writes the stacks; then, for each program the test told it of, that program's stacks
// while it runs and the last report it wrote; then it keeps the virtual X server's screen
// (TESS_SCREEN_DIR) as a PNG in the temporary folder and names the file. It ends those programs
// and the test process (SIGABRT). It ends with its pipe: when the watchdog goes or the test
// process dies.
//
// Threads: one thread arms, disarms and tells of programs.
class HangWatchdog {
public:
    // What is written when the time runs out, called in the watcher with the id of the test
    // process and of each program it started; that process's thread stacks (read by gdb) by
    // default.
    using Stacks = std::function<std::string(pid_t)>;

    explicit HangWatchdog(Stacks stacks = {});
    ~HangWatchdog();
    HangWatchdog(HangWatchdog const&) = delete;
    HangWatchdog& operator=(HangWatchdog const&) = delete;

    // Watches `what` for `limit`; a watch already armed is replaced.
    void arm(std::string const& what, std::chrono::milliseconds limit);
    void disarm();

    // A program that the test started (its child) and the file where it keeps a report of its
    // state ("" for none): at a hang its stacks and the report's text are written too.
    void programStarted(pid_t pid, std::string const& reportPath);
    // Said once the test has waited for the program's end, before its id can be reused.
    void programEnded(pid_t pid);

    // The bound for one test: TESS_TEST_HANG_SECONDS, else 240 s (under CTest's shortest
    // timeout, 300 s); 0 turns the watch off.
    static std::chrono::milliseconds limitFromEnvironment();

    // The watch that the test main keeps for every test, null when the watch is off. A test
    // made of many long steps arms it again for each; the programs a test starts are told to it.
    static HangWatchdog* forTests();
    static void setForTests(HangWatchdog* dog);

private:
    void send(int kind, pid_t pid, std::string const& text, int64_t limitMs);

    int m_pipe = -1; // the write end; -1 when no watcher could be started
    pid_t m_watcher = -1;
};

} // namespace tess_test
