// A test that hangs while a game runs ends with more than its own stacks: the stacks of the
// game's threads, the game's last piece report and the screen as it stood, kept as a PNG.
#include "tests/e2e/PlayedGame.h"
#include "tests/support/FileText.h"
#include "tests/support/HangWatchdog.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/RunCapturing.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace layout = e2e::layout;

constexpr char kHungTest[] = "DISABLED_HangingOnPurposeOnScreen.WaitsForWhatNeverComes";

// Hangs on purpose once the game rests in its gallery; run only by the test below, in a process
// of its own on the same virtual X server.
TEST(DISABLED_HangingOnPurposeOnScreen, WaitsForWhatNeverComes) {
    tess_test::HangWatchdog* dog = tess_test::HangWatchdog::forTests();
    ASSERT_NE(dog, nullptr) << "the hang watchdog is off (TESS_TEST_HANG_SECONDS is 0)";
    TempFolder folder;
    e2e::PlayedGame game(TESS_E2E_PROGRAM, folder.path().string());
    ASSERT_TRUE(game.startToGallery(60));
    ASSERT_TRUE(game.atRest());
    std::printf("the window lies at %d %d\n", game.session().left(), game.session().top());
    std::fflush(stdout);
    // Only the wait below is to hang, however long the start took.
    dog->arm(std::string("the test ") + kHungTest, 1s);
    e2e::until([] { return false; });
}

class HangReportOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("TESS_SCREEN_DIR") == nullptr)
            GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    }
};

TEST_F(HangReportOnScreen, HasTheGamesStacksItsLastReportAndTheScreen) {
    // The hung test's folders and the kept screen go here, and go with it.
    TempFolder scratch;
    ScopedEnv temporary("TMPDIR", scratch.path().c_str());
    // The hung test's own bound covers its way to the gallery, whatever this run's is.
    ScopedEnv bound("TESS_TEST_HANG_SECONDS", "240");
    std::string log;
    int const status = tess_test::runCapturing({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                                std::string("--gtest_filter=") + kHungTest},
                                               log, 600, true);
    ASSERT_EQ(status, 128 + SIGABRT) << log;
    EXPECT_NE(log.find(std::string("the test ") + kHungTest +
                       " is still running after its time; the stacks of its threads:\n"),
              std::string::npos)
        << log;

    std::smatch game;
    ASSERT_TRUE(std::regex_search(log, game,
                                  std::regex("\ntessaloon-e2e \\(process [0-9]+\\), which the test "
                                             "started, still runs; the stacks of its threads:\n")))
        << log;
    std::string const fromGame = game.suffix();
    std::smatch report;
    ASSERT_TRUE(std::regex_search(fromGame, report,
                                  std::regex("\nthe last report it wrote \\(([^\n]*)\\):\n")))
        << log;
    std::string const stacks = report.prefix();
    // Where the kernel lets no process read another's stacks, the line says so; elsewhere the
    // game's threads are there by name.
    if (stacks.find("does not let gdb attach") == std::string::npos) {
        EXPECT_TRUE(stacks.find("\"InputThread\"") != std::string::npos &&
                    stacks.find("\"RenderThread\"") != std::string::npos)
            << "the game's threads by name:\n"
            << stacks;
    }
    std::string const reportText = tess_test::fileText(report[1]).value_or("");
    EXPECT_FALSE(reportText.empty()) << report[1];
    EXPECT_EQ(std::string(report.suffix()).rfind(reportText, 0), 0u)
        << "the report as the game left it:\n"
        << reportText << "the log:\n"
        << log;

    std::smatch kept;
    ASSERT_TRUE(std::regex_search(
        log, kept, std::regex("\nthe screen at that time is kept in ([^\n]*\\.png) \\(")))
        << log;
    std::string const png = kept[1];
    EXPECT_EQ(png.rfind(scratch.path().string() + "/", 0), 0u) << png;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(tess_test::readArgbPng(png, pixels, width, height)) << png;
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    std::smatch window;
    ASSERT_TRUE(
        std::regex_search(log, window, std::regex("the window lies at ([0-9]+) ([0-9]+)\n")))
        << log;
    int const x = std::stoi(window[1]) + layout::kGalleryFelt.at.x;
    int const y = std::stoi(window[2]) + layout::kGalleryFelt.at.y;
    ASSERT_TRUE(x < width && y < height);
    EXPECT_TRUE(e2e::matches(pixels[size_t(y) * size_t(width) + size_t(x)], layout::kGalleryFelt))
        << "the gallery's felt in " << png;
}

} // namespace
