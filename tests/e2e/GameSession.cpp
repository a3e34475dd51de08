/*
 * Runs the game as a child process for the end-to-end tests and drives it through xdotool. start
 * spawns it with a built environment and with its standard error sent into a capture.
 * waitForWindow then finds its visible window and records its place, and the pointer, key and
 * screen calls add that place to window coordinates. running polls the child without blocking;
 * once the child has ended, ended records the status, tells the hang watchdog and prints what the
 * child wrote on standard error. kill, which the destructor also runs, prints thread stacks if the
 * test failed after start, then kills and reaps the child.
 */
#include "tests/e2e/GameSession.h"

#include "tests/support/HangWatchdog.h"
#include "tests/support/ScreenCapture.h"
#include "tests/support/ThreadStacks.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Fractions below a millisecond are dropped: 0.0205 s becomes 20 ms.
Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
}

// The process's environment with the given names set (or replaced).
std::vector<std::string> environment(std::map<std::string, std::string> const& set) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        // The name is the text before the first '='; an entry with no '=' gets npos from find, so
        // substr takes the whole entry.
        std::string const name = entry.substr(0, entry.find('='));
        // Names that are in `set` are dropped here and appended after with their new value, so
        // each appears once.
        if (set.count(name) == 0)
            out.push_back(entry);
    }
    for (auto const& [name, value] : set)
        out.push_back(name + "=" + value);
    return out;
}

// The pointers point into the strings' own buffers, so `strings` must outlive the result; the
// trailing nullptr ends the array, as posix_spawn expects.
std::vector<char*> pointers(std::vector<std::string> const& strings) {
    std::vector<char*> out;
    for (std::string const& s : strings)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

int statusOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // As shells report it: a child ended by SIGKILL gives 128 + 9 = 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    // Neither exited nor signalled.
    return -1;
}

// xdotool, tried again when the server was busy.
bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::string ignored;
    // At most three tries, with no pause between them.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (runCapturing(args, ignored) == 0)
            return true;
    return false;
}

} // namespace

// Reads lines such as "WIDTH=1020"; an output whose name does not appear keeps its value, and a
// value that is not a number reads as 0. True whenever xdotool succeeds, even if some names were
// missing.
bool windowGeometry(std::string const& id, int& left, int& top, int& width, int& height) {
    std::string out;
    if (runCapturing({"xdotool", "getwindowgeometry", "--shell", id}, out) != 0)
        return false;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        auto const eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string const name = line.substr(0, eq);
        int const value = std::atoi(line.c_str() + eq + 1);
        if (name == "X")
            left = value;
        else if (name == "Y")
            top = value;
        else if (name == "WIDTH")
            width = value;
        else if (name == "HEIGHT")
            height = value;
    }
    return true;
}

bool within(double seconds, std::function<bool()> const& pred) {
    auto const deadline = after(seconds);
    while (!pred()) {
        // After the deadline the predicate is asked once more, so a condition met during the last
        // sleep still counts.
        if (Clock::now() > deadline)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// No bound: returns only once the predicate holds, and then always true.
bool until(std::function<bool()> const& pred) {
    while (!pred())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

GameSession::GameSession(std::string program, std::string configHome,
                         std::map<std::string, std::string> extraEnv)
    : m_program(std::move(program)), m_configHome(std::move(configHome)),
      m_env(std::move(extraEnv)) {}

GameSession::~GameSession() {
    kill();
}

bool GameSession::start() {
    std::map<std::string, std::string> set = m_env;
    // emplace keeps a resources folder the test gave; the assignments below replace any value the
    // test gave.
    set.emplace("TESSALOON_RESOURCES", TESS_RESOURCES_DIR); // unless the test gives its own
    set["XDG_CONFIG_HOME"] = m_configHome;
    set["SDL_VIDEODRIVER"] = "x11";
    set["SDL_AUDIODRIVER"] = "dummy";
    std::vector<std::string> const env = environment(set);
    std::vector<char*> envp = pointers(env);
    std::vector<std::string> const args{m_program};
    std::vector<char*> argv = pointers(args);
    // Per-start state is reset, so one session can be started again.
    m_status.reset();
    m_window.clear();
    m_errors = std::make_unique<tess_test::CapturedErrors>();
    m_errorText.clear();
    // Baseline that kill compares against, so only failures after this start trigger the thread
    // report.
    m_failuresAtStart = failuresSoFar();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without a capture descriptor the child inherits this process's standard error.
    if (m_errors->fd() >= 0)
        posix_spawn_file_actions_adddup2(&actions, m_errors->fd(), 2);
    bool const started =
        posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    tess_test::HangWatchdog* dog = tess_test::HangWatchdog::forTests();
    if (started && dog != nullptr) {
        auto const report = m_env.find("TESSALOON_PIECE_REPORT");
        dog->programStarted(m_pid, report == m_env.end() ? std::string() : report->second);
    }
    return started;
}

int GameSession::failuresSoFar() const {
    ::testing::TestInfo const* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return 0;
    ::testing::TestResult const* result = test->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failures += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

// The capture is read once and released; a second call returns early, and m_errorText keeps the
// text.
void GameSession::passOnErrors() {
    if (!m_errors)
        return;
    std::string const text = m_errors->text();
    m_errors.reset();
    m_errorText = text;
    if (text.empty())
        return;
    // The text after the last '/', or the whole path when there is none, since npos + 1 is 0.
    std::string const name = m_program.substr(m_program.rfind('/') + 1);
    std::printf("%s (process %d) wrote on standard error:\n%s%s", name.c_str(), int(m_pid),
                text.c_str(), text.back() == '\n' ? "" : "\n");
    std::fflush(stdout);
}

bool GameSession::waitForWindow(double seconds, bool giveKeyboard) {
    std::string out;
    // Gives up early if the program has ended; otherwise takes the first window id that xdotool
    // prints.
    bool const found = within(seconds, [&] {
        if (!running())
            return false;
        return runCapturing({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_pid)},
                            out) == 0 &&
               !out.empty();
    });
    if (!found)
        return false;
    m_window = out.substr(0, out.find('\n'));
    if (!windowGeometry(m_window, m_left, m_top, m_width, m_height))
        return false;
    // A zero size counts as not found; focus is asked for only when giveKeyboard is set.
    return m_width > 0 && m_height > 0 &&
           (!giveKeyboard || xdotool({"windowfocus", "--sync", m_window}));
}

// Pointer moves go without --sync: the server handles the requests in order anyway, and a
// synchronised move to where the pointer already is never ends.
bool GameSession::moveTo(int x, int y) {
    return xdotool({"mousemove", std::to_string(m_left + x), std::to_string(m_top + y)});
}

bool GameSession::click(int x, int y) {
    return xdotool(
        {"mousemove", std::to_string(m_left + x), std::to_string(m_top + y), "click", "1"});
}

bool GameSession::drag(int x0, int y0, int x1, int y1, int steps) {
    std::vector<std::string> args{"mousemove", std::to_string(m_left + x0),
                                  std::to_string(m_top + y0), "mousedown", "1"};
    // Integer steps: from 0 to 100 in 3 steps gives 33, 66, 100, so the last step lands exactly on
    // the end point.
    for (int i = 1; i <= steps; ++i) {
        args.insert(args.end(), {"sleep", "0.02", "mousemove",
                                 std::to_string(m_left + x0 + (x1 - x0) * i / steps),
                                 std::to_string(m_top + y0 + (y1 - y0) * i / steps)});
    }
    // A short, quick drag is a click, which leaves the piece on the pointer: a short one is
    // held a while before the release, as a player holds it.
    bool const shortDrag = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) < 60 * 60;
    args.insert(args.end(), {"sleep", shortDrag ? "0.7" : "0.05", "mouseup", "1"});
    return xdotool(args);
}

bool GameSession::key(std::string const& keys) {
    if (!m_window.empty())
        xdotool({"windowfocus", "--sync", m_window});
    return xdotool({"key", keys});
}

bool GameSession::grab(int x, int y, int w, int h, std::vector<uint32_t>& out) const {
    return tess_test::readScreen(m_left + x, m_top + y, w, h, out);
}

uint32_t GameSession::pixel(int x, int y) const {
    std::vector<uint32_t> p;
    // 0 also when the read fails.
    return grab(x, y, 1, 1, p) ? p[0] : 0;
}

bool GameSession::running() {
    // A recorded status means the child was already reaped, so it is not waited on again.
    if (m_pid <= 0 || m_status)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        ended(status);
        return false;
    }
    return true;
}

void GameSession::ended(int status) {
    m_status = statusOf(status);
    if (tess_test::HangWatchdog* dog = tess_test::HangWatchdog::forTests())
        dog->programEnded(m_pid);
    passOnErrors();
}

std::optional<int> GameSession::waitForExit(double seconds) {
    // within's result is not needed: m_status stays empty if the child still runs at the deadline.
    within(seconds, [this] { return !running(); });
    return m_status;
}

void GameSession::kill() {
    if (!running())
        return;
    // Only failures counted after start lead to the stack report.
    if (failuresSoFar() > m_failuresAtStart) {
        std::string const name = m_program.substr(m_program.rfind('/') + 1);
        std::printf("%s (process %d) still runs after the test failed; its threads:\n%s",
                    name.c_str(), int(m_pid), tess_test::threadStacks(m_pid).c_str());
        std::fflush(stdout);
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // If the reap fails, the captured errors are still printed.
    if (waitpid(m_pid, &status, 0) == m_pid)
        ended(status);
    else
        passOnErrors();
}

} // namespace e2e
