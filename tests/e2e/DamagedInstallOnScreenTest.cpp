// A damaged install started as a player starts it: the game's data file cut short ends the
// start with one notice, which the player answers, the same line on standard error and an exit
// status that tells whatever started the game that it could not load.

#include "tests/e2e/GameSession.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The splash lasts 2 s and the loader finds the damage at once; the bound only ends a start that
// never shows the notice, as a loaded machine or an instrumented build may take many times as long.
constexpr double kNoticeSeconds = 90;

// A resources folder that is the build's but for its data file, which holds these bytes: every
// other entry is a link to the build's own.
std::string resourcesWithDataFile(TempFolder const& folder, std::string const& datfile) {
    fs::path const built = TESS_RESOURCES_DIR;
    fs::path const copy = folder.path("res");
    for (fs::path const& dir : {fs::path(), fs::path("named"), fs::path("named/FILE")}) {
        fs::create_directories(copy / dir);
        for (fs::directory_entry const& e : fs::directory_iterator(built / dir)) {
            fs::path const name = dir / e.path().filename();
            if (name != "named" && name != "named/FILE" && name != "named/FILE/datfile")
                fs::create_symlink(e.path(), copy / name);
        }
    }
    std::ofstream(copy / "named/FILE/datfile", std::ios::binary) << datfile;
    return copy.string();
}

class DamagedInstallOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("TESS_SCREEN_DIR") == nullptr)
            GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    }

    TempFolder folder;
};

TEST_F(DamagedInstallOnScreen, ACutDataFileEndsTheProgramWithOneNoticeAndAFailingStatus) {
    std::ifstream in(std::string(TESS_RESOURCES_DIR) + "/named/FILE/datfile", std::ios::binary);
    std::string const whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000u);
    std::string const resources = resourcesWithDataFile(folder, whole.substr(0, whole.size() / 2));

    e2e::GameSession game(TESS_GAME_PROGRAM, folder.path("cfg"),
                          {{"TESSALOON_RESOURCES", resources}});
    ASSERT_TRUE(game.start());
    std::string box;
    ASSERT_TRUE(e2e::within(kNoticeSeconds, [&] {
        return e2e::runCapturing(
                   {"xdotool", "search", "--onlyvisible", "--name", "^Quarnvale Error$"}, box) ==
                   0 &&
               !box.empty();
    })) << "no notice";
    box = box.substr(0, box.find('\n'));
    std::string ignored;
    EXPECT_EQ(e2e::runCapturing({"xdotool", "windowfocus", "--sync", box}, ignored), 0);
    EXPECT_EQ(e2e::runCapturing({"xdotool", "key", "Return"}, ignored), 0);

    std::optional<int> const status = game.waitForExit(kNoticeSeconds);
    ASSERT_TRUE(status) << "the program goes on after the notice";
    EXPECT_EQ(*status, 1);
    std::string const line =
        "Tessaloon: The game data file " + resources + "/named/FILE/datfile ends ";
    EXPECT_NE(game.errorText().find(line), std::string::npos) << game.errorText();
    EXPECT_NE(game.errorText().find("Installing the game again mends it.\n"), std::string::npos)
        << game.errorText();
}

} // namespace
