#include "tests/support/HangWatchdog.h"

#include "tests/support/FileText.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/ScreenCapture.h"
#include "tests/support/ThreadStacks.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace tess_test {
namespace {

enum Kind : int32_t { kArm, kDisarm, kProgramStarted, kProgramEnded };

// One order, written whole: shorter than PIPE_BUF, so never split or mixed with another.
struct Order {
    int32_t kind;
    int32_t pid;     // a program's
    int64_t limitMs; // an arming's
    char text[4080]; // what is watched, or a program's report file
};
static_assert(sizeof(Order) <= PIPE_BUF, "an order is written in one piece");

struct Program {
    pid_t pid;
    std::string report; // "" when it keeps none
};

std::atomic<HangWatchdog*> g_forTests{nullptr};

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

// Whether `pid` is a child of `parent` that has not ended; its name, when /proc still has it,
// in `name`. A child that the test has not waited for keeps its id, so the check cannot meet
// another process that took the id over.
bool runsAsChildOf(pid_t pid, pid_t parent, std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name is in parentheses and may hold any character: the fields follow the last one.
    size_t const open = stat.find('(');
    size_t const close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    name = stat.substr(open + 1, close - open - 1);
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    long ppid = 0;
    fields >> state >> ppid;
    return fields && state != 'Z' && state != 'X' && ppid == parent;
}

// A program as the watcher finds it at the deadline, before gdb takes its time.
struct ProgramAtHang {
    Program program;
    std::string name;
    bool running = false;
    std::optional<std::string> report;
};

// The screen at the deadline; none when the test runs on no virtual X server.
struct ScreenAtHang {
    std::string from;
    bool read = false;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

std::string programSection(ProgramAtHang const& p, HangWatchdog::Stacks const& stacks) {
    std::string const who = (p.name.empty() ? std::string("a program") : p.name) + " (process " +
                            std::to_string(p.program.pid) + "), which the test started,";
    std::string out = "\n" + who;
    out += p.running ? " still runs; the stacks of its threads:\n" + stacks(p.program.pid)
                     : " has ended\n";
    if (p.program.report.empty())
        return out;
    if (!p.report)
        return out + "its report " + p.program.report + " cannot be read\n";
    out += "the last report it wrote (" + p.program.report + "):\n" + *p.report;
    if (!p.report->empty() && p.report->back() != '\n')
        out += '\n';
    return out;
}

// Writes the screen as a PNG of a name of its own in the temporary folder; answers the log's
// line about it.
std::string keepScreen(ScreenAtHang const& screen) {
    if (!screen.read)
        return "\nthe screen cannot be read from " + screen.from + "\n";
    std::error_code error;
    std::filesystem::path const folder = std::filesystem::temp_directory_path(error);
    std::string name =
        (error ? std::filesystem::path("/tmp") : folder) / "tess-hang-screen-XXXXXX.png";
    int const fd = mkstemps(name.data(), 4);
    if (fd < 0)
        return "\nthe screen cannot be kept: no file can be made like " + name + "\n";
    close(fd);
    if (!writeArgbPng(name, screen.pixels.data(), screen.width, screen.height, screen.width))
        return "\nthe screen cannot be kept: " + name + " cannot be written\n";
    return "\nthe screen at that time is kept in " + name + " (" + std::to_string(screen.width) +
           " x " + std::to_string(screen.height) + ")\n";
}

// The hang's report, then the end of the programs and of the test.
[[noreturn]] void endHungTest(pid_t test, std::string const& what,
                              std::vector<Program> const& programs,
                              HangWatchdog::Stacks const& stacks) {
    std::vector<ProgramAtHang> found;
    for (Program const& program : programs) {
        ProgramAtHang p{program, {}, false, {}};
        p.running = runsAsChildOf(program.pid, test, p.name);
        if (!program.report.empty())
            p.report = fileText(program.report);
        found.push_back(p);
    }
    std::optional<ScreenAtHang> screen;
    if (char const* dir = std::getenv("TESS_SCREEN_DIR")) {
        screen.emplace();
        screen->from = std::string(dir) + "/Xvfb_screen0";
        screen->read = readWholeScreen(screen->pixels, screen->width, screen->height);
    }
    writeAll(2, "\n" + what + " is still running after its time; the stacks of its threads:\n");
    writeAll(2, stacks(test));
    for (ProgramAtHang const& p : found)
        writeAll(2, programSection(p, stacks));
    if (screen)
        writeAll(2, keepScreen(*screen));
    // The programs first, while they are still the test's children.
    for (ProgramAtHang const& p : found) {
        std::string name;
        if (runsAsChildOf(p.program.pid, test, name))
            kill(p.program.pid, SIGKILL);
    }
    kill(test, SIGABRT);
    _exit(0);
}

// The watcher's loop: orders in, and at a deadline the hang's report and the test ended.
[[noreturn]] void watch(int orders, pid_t test, HangWatchdog::Stacks const& stacks) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test)
        _exit(0);
    bool armed = false;
    int64_t deadline = 0;
    std::string what;
    std::vector<Program> programs;
    Order order{};
    for (;;) {
        pollfd p{orders, POLLIN, 0};
        int const wait = armed ? int(std::max<int64_t>(0, deadline - nowMs())) : -1;
        int const ready = poll(&p, 1, wait);
        if (ready == 0 && armed)
            endHungTest(test, what, programs, stacks);
        if (ready < 0)
            continue; // interrupted
        if (read(orders, &order, sizeof order) != ssize_t(sizeof order))
            _exit(0); // the test process let go of the watch, or ended
        order.text[sizeof order.text - 1] = '\0';
        switch (order.kind) {
        case kArm:
            armed = true;
            what = order.text;
            deadline = nowMs() + order.limitMs;
            break;
        case kDisarm:
            armed = false;
            break;
        case kProgramStarted:
            programs.push_back({pid_t(order.pid), order.text});
            break;
        case kProgramEnded:
            std::erase_if(programs, [&](Program const& known) { return known.pid == order.pid; });
            break;
        }
    }
}

} // namespace

HangWatchdog::HangWatchdog(Stacks stacks) {
    if (!stacks)
        stacks = [](pid_t pid) { return threadStacks(pid); };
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
    HangWatchdog* self = this;
    g_forTests.compare_exchange_strong(self, nullptr);
    if (m_pipe < 0)
        return;
    close(m_pipe);
    waitpid(m_watcher, nullptr, 0);
}

void HangWatchdog::arm(std::string const& what, std::chrono::milliseconds limit) {
    send(kArm, 0, what, limit.count());
}

void HangWatchdog::disarm() {
    send(kDisarm, 0, "", 0);
}

void HangWatchdog::programStarted(pid_t pid, std::string const& reportPath) {
    send(kProgramStarted, pid, reportPath, 0);
}

void HangWatchdog::programEnded(pid_t pid) {
    send(kProgramEnded, pid, "", 0);
}

void HangWatchdog::send(int kind, pid_t pid, std::string const& text, int64_t limitMs) {
    if (m_pipe < 0)
        return;
    Order order{};
    order.kind = kind;
    order.pid = int32_t(pid);
    order.limitMs = limitMs;
    std::strncpy(order.text, text.c_str(), sizeof order.text - 1);
    (void)!write(m_pipe, &order, sizeof order);
}

std::chrono::milliseconds HangWatchdog::limitFromEnvironment() {
    char const* asked = std::getenv("TESS_TEST_HANG_SECONDS");
    double const seconds = asked != nullptr && *asked != '\0' ? std::atof(asked) : 240.0;
    return std::chrono::milliseconds(seconds > 0 ? int64_t(seconds * 1000) : 0);
}

HangWatchdog* HangWatchdog::forTests() {
    return g_forTests.load();
}

void HangWatchdog::setForTests(HangWatchdog* dog) {
    g_forTests.store(dog);
}

} // namespace tess_test
