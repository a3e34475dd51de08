// The watch that ends a hung test with its stacks instead of leaving it to CTest's timeout.
#include "tests/support/HangWatchdog.h"

#include "tests/support/Gate.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tess_test::HangWatchdog;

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
    EXPECT_DEATH(
        {
            HangWatchdog dog;
            dog.arm("the test Stuck.One", 50ms);
            hang(dog);
        },
        "still running after its time(.|\n)*(Gate::pass|cannot be read)");
}

} // namespace
