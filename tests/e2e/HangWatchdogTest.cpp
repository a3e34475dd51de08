// The watch that ends a hung test with its stacks instead of leaving it to CTest's timeout.
#include "tests/support/HangWatchdog.h"

#include "tests/support/Gate.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using tess_test::HangWatchdog;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// A test that never ends by itself: its gate is never opened.
void hang(HangWatchdog&) {
    tess_test::Gate never;
    never.pass(60s);
}

struct Watch {
    char const* name;
    void (*arm)(HangWatchdog&);
};

Watch const kWatches[] = {
    {"ArmedOnce", [](HangWatchdog& dog) { dog.arm("the test Stuck.One", 50ms); }},
    // A later arming replaces the earlier, longer one.
    {"ArmedAgainShorter",
     [](HangWatchdog& dog) {
         dog.arm("the test Stuck.Earlier", 600s);
         dog.arm("the test Stuck.One", 50ms);
     }},
    // A disarmed watch can be armed again.
    {"DisarmedThenArmed",
     [](HangWatchdog& dog) {
         dog.arm("the test Stuck.Earlier", 600s);
         dog.disarm();
         dog.arm("the test Stuck.One", 50ms);
     }},
};

class HangWatchdogEnds : public ::testing::TestWithParam<Watch> {};

TEST_P(HangWatchdogEnds, AHungTestWithItsNameAndStacks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Run on a virtual X server, a hung test would keep its screen in the temporary folder.
    ScopedEnv noScreen("TESS_SCREEN_DIR", nullptr);
    EXPECT_DEATH(
        {
            HangWatchdog dog([](pid_t) { return std::string("STACKS OF THE HUNG TEST\n"); });
            GetParam().arm(dog);
            hang(dog);
        },
        "the test Stuck.One is still running after its time; the stacks of its threads:\n"
        "STACKS OF THE HUNG TEST");
}

INSTANTIATE_TEST_SUITE_P(Cases, HangWatchdogEnds, ::testing::ValuesIn(kWatches),
                         [](auto const& c) { return std::string(c.param.name); });

// The stacks by default are the process's own, read by gdb: the hung thread's wait is in them.
TEST(HangWatchdog, ByDefaultPrintsTheStacksOfItsOwnProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv noScreen("TESS_SCREEN_DIR", nullptr);
    EXPECT_DEATH(
        {
            HangWatchdog dog;
            dog.arm("the test Stuck.One", 50ms);
            hang(dog);
        },
        "still running after its time(.|\n)*(Gate::pass|cannot be read)");
}

// A test made of many long steps bounds each through the watch that the test main keeps, which
// then names the step that hangs.
TEST(HangWatchdog, TheTestMainsWatchBoundsEachStepOfALongTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv watched("TESS_TEST_HANG_SECONDS", "600");
    ScopedEnv noScreen("TESS_SCREEN_DIR", nullptr);
    EXPECT_DEATH(
        {
            HangWatchdog* dog = HangWatchdog::forTests();
            if (dog == nullptr) {
                std::fprintf(stderr, "no watch for the tests\n");
                std::abort();
            }
            dog->arm("the test Long.One, step 2 of 3", 50ms);
            hang(*dog);
        },
        "the test Long.One, step 2 of 3 is still running after its time");
}

// A death test's child runs the test's body again, and ends without removing what it made: its
// temporary folders are made in this one, which the test removes.
struct Scratch {
    TempFolder folder;
    ScopedEnv temporary{"TMPDIR", folder.path().c_str()};
};

// The watcher tells the test's stacks from the others by its parent, the test process.
std::string fakeStacks(pid_t pid) {
    return pid == getppid() ? "STACKS OF THE HUNG TEST\n" : "STACKS OF ANOTHER PROCESS\n";
}

// A death test's body: a watch that writes fakeStacks runs out while the test hangs.
void hangWithFakeStacks() {
    HangWatchdog dog(fakeStacks);
    dog.arm("the test Stuck.One", 50ms);
    hang(dog);
}

pid_t spawn(char const* program, char const* argument) {
    char const* argv[] = {program, argument, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    return pid;
}

// The programs a test started, as the test leaves them when it hangs.
struct Programs {
    char const* name;
    void (*start)(HangWatchdog&, std::string const& report);
    ::testing::Matcher<std::string const&> log;
};

Programs const kPrograms[] = {
    // Its stacks and its report, each whole, after the test's.
    {"OneThatRuns",
     [](HangWatchdog& dog, std::string const& report) {
         dog.programStarted(spawn("sleep", "600"), report);
     },
     AllOf(HasSubstr("STACKS OF THE HUNG TEST\n\nsleep (process "),
           HasSubstr("), which the test started, still runs; the stacks of its threads:\n"
                     "STACKS OF ANOTHER PROCESS\nthe last report it wrote ("),
           HasSubstr("):\nTHE PROGRAM'S LAST REPORT\n"))},
    {"OneWithoutAReport",
     [](HangWatchdog& dog, std::string const&) { dog.programStarted(spawn("sleep", "600"), ""); },
     AllOf(HasSubstr("still runs; the stacks of its threads:\nSTACKS OF ANOTHER PROCESS\n"),
           Not(HasSubstr("report")))},
    // Ended, but not waited for yet: no stacks to read, the report still.
    {"OneThatEndedUnseen",
     [](HangWatchdog& dog, std::string const& report) {
         pid_t const pid = spawn("true", nullptr);
         dog.programStarted(pid, report);
         // Its end, leaving it the zombie it is until the test waits for it.
         siginfo_t info{};
         waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
     },
     AllOf(HasSubstr("true (process "), HasSubstr("), which the test started, has ended\n"),
           HasSubstr("THE PROGRAM'S LAST REPORT\n"), Not(HasSubstr("ANOTHER PROCESS")))},
    // Once the test has waited for it, its id may be another process's: it is left out.
    {"OneThatEndedAndWasWaitedFor",
     [](HangWatchdog& dog, std::string const& report) {
         pid_t const pid = spawn("true", nullptr);
         dog.programStarted(pid, report);
         waitpid(pid, nullptr, 0);
         dog.programEnded(pid);
     },
     AllOf(HasSubstr("STACKS OF THE HUNG TEST"), Not(HasSubstr("which the test started")),
           Not(HasSubstr("REPORT")))},
};

void PrintTo(Programs const& programs, std::ostream* out) {
    *out << programs.name;
}

class HangWatchdogReports : public ::testing::TestWithParam<Programs> {};

TEST_P(HangWatchdogReports, TheProgramsTheTestStarted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Scratch scratch;
    TempFolder folder;
    std::string const report = folder.write("pieces.txt", "THE PROGRAM'S LAST REPORT\n").string();
    ScopedEnv noScreen("TESS_SCREEN_DIR", nullptr);
    EXPECT_DEATH(
        {
            HangWatchdog dog(fakeStacks);
            GetParam().start(dog, report);
            dog.arm("the test Stuck.One", 50ms);
            hang(dog);
        },
        AllOf(HasSubstr("the test Stuck.One is still running after its time"), GetParam().log,
              Not(HasSubstr("screen"))));
}

INSTANTIATE_TEST_SUITE_P(Cases, HangWatchdogReports, ::testing::ValuesIn(kPrograms),
                         [](auto const& c) { return std::string(c.param.name); });

// A screen in the form the virtual X server keeps (XWD, 32-bit pixels, least significant byte
// first).
std::string xwdScreen(int width, int height, std::vector<uint32_t> const& rgb) {
    std::string out(100, '\0');
    auto field = [&out](int i, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out[size_t(i * 4 + b)] = char(v >> (24 - 8 * b));
    };
    field(0, 100);
    field(4, uint32_t(width));
    field(5, uint32_t(height));
    field(11, 32);
    field(12, uint32_t(width) * 4);
    field(14, 0xFF0000);
    field(15, 0x00FF00);
    field(16, 0x0000FF);
    for (uint32_t const p : rgb)
        for (int b = 0; b < 4; ++b)
            out += char(p >> (8 * b));
    return out;
}

// On a virtual X server the screen as it stood is written as a PNG in the temporary folder,
// and the log names the file.
TEST(HangWatchdog, KeepsTheScreenInTheTemporaryFolder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<uint32_t> const screen{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456};
    Scratch scratch;
    TempFolder folder;
    folder.write("screen/Xvfb_screen0", xwdScreen(3, 2, screen));
    ScopedEnv screenDir("TESS_SCREEN_DIR", (folder.path() / "screen").c_str());
    EXPECT_DEATH(hangWithFakeStacks(),
                 "STACKS OF THE HUNG TEST\n\nthe screen at that time is kept in " +
                     scratch.folder.path().string() +
                     "/[^ ]*tess-hang-screen-[A-Za-z0-9]+\\.png \\(3 x 2\\)\n");
    std::vector<std::filesystem::path> kept;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(scratch.folder.path()))
        if (entry.path().filename().string().rfind("tess-hang-screen-", 0) == 0)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(tess_test::readArgbPng(kept[0].string(), pixels, width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    for (size_t i = 0; i < screen.size() && i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], 0xFF000000u | screen[i]) << "pixel " << i;
}

// A screen folder without a whole screen is said so; the rest of the report stands.
TEST(HangWatchdog, SaysWhenTheScreenCannotBeRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Scratch scratch;
    TempFolder folder;
    folder.write("screen/Xvfb_screen0", "not a screen");
    ScopedEnv screenDir("TESS_SCREEN_DIR", (folder.path() / "screen").c_str());
    EXPECT_DEATH(hangWithFakeStacks(),
                 "STACKS OF THE HUNG TEST\n\nthe screen cannot be read from " +
                     scratch.folder.path().string() + "/[^ ]*/screen/Xvfb_screen0\n");
}

} // namespace
