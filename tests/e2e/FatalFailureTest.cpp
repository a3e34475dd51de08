// A fatal failure inside a helper ends its test, as one in the test's body does: the test does
// not go on from a state that was never reached.
#include "tests/support/RunCapturing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

void failInAHelper() {
    ASSERT_TRUE(false) << "the helper's failure";
}

// Fails on purpose; run only by the test below, in a process of its own.
TEST(DISABLED_FailingOnPurpose, InAHelper) {
    failInAHelper();
    std::printf("THE TEST WENT ON\n");
}

TEST(FatalFailure, InAHelperEndsTheTest) {
    std::string output;
    int const status =
        tess_test::runCapturing({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                 "--gtest_filter=DISABLED_FailingOnPurpose.InAHelper"},
                                output, 120, true);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("the helper's failure"), std::string::npos) << output;
    EXPECT_EQ(output.find("THE TEST WENT ON"), std::string::npos) << output;
}

} // namespace
