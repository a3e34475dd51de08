#include "tests/support/HangWatchdog.h"

#include "tests/support/ThreadStacks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tess_test {
namespace {

// One arming or disarming, written whole (shorter than PIPE_BUF, so never split).
struct Order {
    int64_t limitMs; // < 0: disarm
    char what[200];
};

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeAll(int fd, std::string const& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t const n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// The watcher's loop: orders in, and at a deadline the stacks out and the test process ended.
[[noreturn]] void watch(int orders, pid_t test, HangWatchdog::Stacks const& stacks) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test)
        _exit(0);
    bool armed = false;
    int64_t deadline = 0;
    Order order{};
    for (;;) {
        pollfd p{orders, POLLIN, 0};
        int const wait = armed ? int(std::max<int64_t>(0, deadline - nowMs())) : -1;
        int const ready = poll(&p, 1, wait);
        if (ready == 0 && armed) {
            writeAll(2, std::string("\n") + order.what +
                            " is still running after its time; the stacks of its threads:\n");
            writeAll(2, stacks(test));
            kill(test, SIGABRT);
            _exit(0);
        }
        if (ready < 0)
            continue; // interrupted
        Order next{};
        if (read(orders, &next, sizeof next) != ssize_t(sizeof next))
            _exit(0); // the test process let go of the watch, or ended
        armed = next.limitMs >= 0;
        if (armed) {
            order = next;
            deadline = nowMs() + next.limitMs;
        }
    }
}

} // namespace

HangWatchdog::HangWatchdog(Stacks stacks) {
    if (!stacks)
        stacks = [](pid_t test) { return threadStacks(test); };
    // Close-on-exec: the programs that the test and the watcher start do not hold the pipe.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    pid_t const test = getpid();
    pid_t const watcher = fork();
    if (watcher == 0) {
        close(ends[1]);
        watch(ends[0], test, stacks);
    }
    close(ends[0]);
    if (watcher < 0) {
        close(ends[1]);
        return;
    }
    // Where the kernel lets a process be traced only by its ancestors, gdb (run by the
    // watcher, a child) needs this process's leave.
    prctl(PR_SET_PTRACER, watcher, 0, 0, 0);
    m_pipe = ends[1];
    m_watcher = watcher;
}

HangWatchdog::~HangWatchdog() {
    if (m_pipe < 0)
        return;
    close(m_pipe);
    waitpid(m_watcher, nullptr, 0);
}

void HangWatchdog::arm(std::string const& what, std::chrono::milliseconds limit) {
    send(what, limit.count());
}

void HangWatchdog::disarm() {
    send("", -1);
}

void HangWatchdog::send(std::string const& what, int64_t limitMs) {
    if (m_pipe < 0)
        return;
    Order order{};
    order.limitMs = limitMs;
    std::strncpy(order.what, what.c_str(), sizeof order.what - 1);
    (void)!write(m_pipe, &order, sizeof order);
}

std::chrono::milliseconds HangWatchdog::limitFromEnvironment() {
    char const* asked = std::getenv("TESS_TEST_HANG_SECONDS");
    double const seconds = asked != nullptr && *asked != '\0' ? std::atof(asked) : 240.0;
    return std::chrono::milliseconds(seconds > 0 ? int64_t(seconds * 1000) : 0);
}

} // namespace tess_test
