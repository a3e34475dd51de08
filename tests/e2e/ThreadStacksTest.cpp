// The stacks that a test prints of a program that still runs when a wait for it ran out.
#include "tests/support/ThreadStacks.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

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

// Where the stacks cannot be had, the answer says why in one line instead of gdb's output.
struct Unreadable {
    char const* name;
    char const* gdb; // the script that stands in for gdb; null: no gdb at all
    char const* says;
};

class ThreadStacksUnreadable : public testing::TestWithParam<Unreadable> {};

TEST_P(ThreadStacksUnreadable, OneLineSaysWhy) {
    Sleeper sleeper;
    ASSERT_GT(sleeper.pid(), 0);
    TempFolder bin;
    if (GetParam().gdb != nullptr) {
        std::filesystem::path const gdb = bin.write("gdb", GetParam().gdb);
        std::filesystem::permissions(gdb, std::filesystem::perms::owner_all);
    }
    ScopedEnv path("PATH", bin.path().c_str());
    std::string const stacks = tess_test::threadStacks(sleeper.pid(), 1);
    std::string const start = "the thread stacks of process " + std::to_string(sleeper.pid());
    EXPECT_EQ(stacks.rfind(start, 0), 0u) << stacks;
    EXPECT_NE(stacks.find(GetParam().says), std::string::npos) << stacks;
    EXPECT_EQ(stacks.find('\n'), stacks.size() - 1) << "one line: " << stacks;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadStacksUnreadable,
    testing::Values(
        Unreadable{"NoGdb", nullptr, "gdb could not be run"},
        Unreadable{"AttachRefused", "#!/bin/sh\necho 'ptrace: Operation not permitted.'\nexit 1\n",
                   "the kernel does not let gdb attach"},
        Unreadable{"GdbTooSlow", "#!/bin/sh\nexec /bin/sleep 60\n", "did not answer within 1 s"}),
    [](testing::TestParamInfo<Unreadable> const& c) { return std::string(c.param.name); });

} // namespace
