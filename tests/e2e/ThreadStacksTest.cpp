// The stacks that a test prints of a program that still runs when a wait for it ran out.
#include "tests/support/ThreadStacks.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A program that sleeps until the test ends it, as a stuck game would wait.
class Sleeper {
public:
    Sleeper() {
        char const* argv[] = {"sleep", "600", nullptr};
        if (posix_spawnp(&m_pid, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
    }
    ~Sleeper() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

TEST(ThreadStacks, ShowWhereEachThreadOfARunningProgramWaits) {
    Sleeper sleeper;
    ASSERT_GT(sleeper.pid(), 0);
    std::string const stacks = tess_test::threadStacks(sleeper.pid());
    if (stacks.find("does not let gdb attach") != std::string::npos)
        GTEST_SKIP() << stacks;
    EXPECT_NE(stacks.find("Thread 1 "), std::string::npos) << stacks;
    EXPECT_NE(stacks.find("sleep"), std::string::npos) << stacks;
    EXPECT_NE(stacks.find("#0 "), std::string::npos) << "a frame: " << stacks;
    // The program goes on after gdb has let it go.
    EXPECT_EQ(waitpid(sleeper.pid(), nullptr, WNOHANG), 0);
}

TEST(ThreadStacks, AProgramThatCannotBeReadGetsOneLineThatSaysSo) {
    // Above the kernel's highest process number: no such process can exist.
    pid_t const none = (1 << 22) + 1;
    std::string const stacks = tess_test::threadStacks(none);
    EXPECT_EQ(
        stacks.rfind("the thread stacks of process " + std::to_string(none) + " cannot be read", 0),
        0u)
        << stacks;
    EXPECT_EQ(stacks.find("Thread 1 "), std::string::npos) << stacks;
}

} // namespace
