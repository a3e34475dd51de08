// The canvas's disk thread counts its work as under way from the moment it is posted until it
// has run, so that a canvas never looks at rest with a read still to show.

#include "sprite/DiskThread.h"
#include "core/Ref.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

TEST(DiskThread, WorkIsUnderWayFromItsPostUntilItHasRun) {
    auto disk = lang::adoptRef(new sprite::DiskThread);
    EXPECT_FALSE(disk->hasWork()) << "nothing posted";
    tess_test::Gate inside, held, second;
    disk->post([&] {
        inside.open();
        held.pass(std::chrono::hours(1)); // a hang is ended by the test watchdog
    });
    ASSERT_TRUE(inside.pass(std::chrono::hours(1)));
    EXPECT_TRUE(disk->hasWork()) << "running";
    disk->post([&] { second.open(); });
    EXPECT_TRUE(disk->hasWork()) << "running, and one queued";
    held.open();
    ASSERT_TRUE(second.pass(std::chrono::hours(1)));
    EXPECT_TRUE(tess_test::eventually([&] { return !disk->hasWork(); })) << "all run";
    disk->kill();
    disk->join(0);
}

} // namespace
