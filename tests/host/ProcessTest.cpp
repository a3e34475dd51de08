#include "host/Process.h"
#include "host/Desktop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using host::Process;

TEST(Process, PassesEveryArgumentVerbatimWithoutAShell) {
    // Each shell sign here would change the output if a shell read the line, so printf "%s" gives
    // the string back unchanged only when the arguments go to the program directly.
    std::string const tricky = "a;b $(touch x) `id` 'q' \"w\" | > *";
    std::string output;
    ASSERT_TRUE(Process::run({"printf", "%s", tricky}, output, 10000));
    EXPECT_EQ(output, tricky);
}

TEST(Process, ReportsFailureToStartOrASadExit) {
    std::string output;
    EXPECT_FALSE(Process::run({"tessaloon-no-such-program"}, output, 10000));
    // An empty argument vector is a failure to start, not a crash.
    EXPECT_FALSE(Process::run({}, output, 10000));
    // The program starts but exits with a nonzero status.
    EXPECT_FALSE(Process::run({"false"}, output, 10000));
    EXPECT_FALSE(Process::spawn({"tessaloon-no-such-program"}));
}

TEST(Process, KillsAProgramThatOverrunsItsTime) {
    std::string output;
    // The limit of 50 ends sleep 30 long before it finishes, and that counts as failure.
    EXPECT_FALSE(Process::run({"sleep", "30"}, output, 50));
}

// Every request of the desktop goes to the stand-in, which records it and keeps the values
// set, unless the test says that the setting does not keep them.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Process::setStandInForTesting(
            [this](std::vector<std::string> const& argv, std::string* output) {
                requests.push_back(argv);
                // argv[1] is the gsettings verb; an xdg-open request holds the address there
                // instead, matches no verb and ends at the final return with true.
                std::string const verb = argv.size() > 1 ? argv[1] : "";
                if (output && verb == "writable")
                    *output = writable ? "true\n" : "false\n";
                if (output && verb == "get" && argv.size() == 4)
                    *output = "'" + settings[argv[3]] + "'\n";
                if (verb == "set") {
                    // A set stores its value only when it is both accepted and kept, so a test can
                    // make gsettings accept a value and then forget it.
                    if (setAccepted && keepsValues && argv.size() == 5)
                        settings[argv[3]] = argv[4];
                    return setAccepted;
                }
                // Only the writable check fails without a schema; every other request succeeds.
                return verb != "writable" || hasSchema;
            });
    }
    void TearDown() override { Process::setStandInForTesting({}); }

    std::vector<std::vector<std::string>> requests;
    std::map<std::string, std::string> settings;
    bool hasSchema = true;
    bool writable = true;
    bool setAccepted = true;
    bool keepsValues = true;
};

TEST_F(DesktopTest, OpensAnAddressWithXdgOpen) {
    EXPECT_TRUE(host::Desktop::openUrl("http://example.org/a b;c"));
    ASSERT_EQ(requests.size(), 1u);
    // The address goes through as one argument, its space and semicolon untouched.
    EXPECT_EQ(requests[0], (std::vector<std::string>{"xdg-open", "http://example.org/a b;c"}));
}

TEST_F(DesktopTest, SetsTheGnomeBackgroundToAFileUri) {
    EXPECT_EQ(host::Desktop::setPicture("/home/me/Pictures/My Picture$1.jpeg"),
              host::Desktop::PictureResult::kSet);
    // The space becomes %20 and the dollar sign %24 in the file URI.
    std::string const uri = "file:///home/me/Pictures/My%20Picture%241.jpeg";
    // The light key is checked, set and read back to confirm it; the dark key is checked and set
    // with no read-back.
    std::vector<std::vector<std::string>> const expected = {
        {"gsettings", "writable", "org.gnome.desktop.background", "picture-uri"},
        {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
        {"gsettings", "get", "org.gnome.desktop.background", "picture-uri"},
        {"gsettings", "writable", "org.gnome.desktop.background", "picture-uri-dark"},
        {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
    };
    EXPECT_EQ(requests, expected);
}

TEST_F(DesktopTest, DoesNothingWhereTheDesktopHasNoSuchSettingAndSaysWhy) {
    // With no schema the writable check fails, which setPicture reports as kNoSetting.
    hasSchema = false;
    EXPECT_EQ(host::Desktop::setPicture("/tmp/TessaloonTemp.jpeg"),
              host::Desktop::PictureResult::kNoSetting);
    // A schema whose key answers false to writable gives kLocked.
    writable = false;
    hasSchema = true;
    EXPECT_EQ(host::Desktop::setPicture("/tmp/TessaloonTemp.jpeg"),
              host::Desktop::PictureResult::kLocked);
    // Neither failure may get as far as a set request.
    for (auto const& r : requests)
        EXPECT_NE(r[1], "set");
    writable = true;
    // The set request itself fails, giving kRefused.
    setAccepted = false;
    EXPECT_EQ(host::Desktop::setPicture("/tmp/TessaloonTemp.jpeg"),
              host::Desktop::PictureResult::kRefused);
}

// With no desktop running, gsettings accepts a value and forgets it: reading it back tells.
TEST_F(DesktopTest, ASettingThatDoesNotKeepThePictureIsNotSet) {
    // The set is accepted, but the get still returns the old URI, so the read-back mismatch makes
    // setPicture report kRefused.
    keepsValues = false;
    settings["picture-uri"] = "file:///usr/share/backgrounds/old.png";
    EXPECT_EQ(host::Desktop::setPicture("/home/me/Pictures/Tessaloon.jpeg"),
              host::Desktop::PictureResult::kRefused);
}

TEST_F(DesktopTest, RefusesARelativePicturePath) {
    EXPECT_EQ(host::Desktop::setPicture("Tessaloon.jpeg"), host::Desktop::PictureResult::kRefused);
    EXPECT_EQ(host::Desktop::setPicture(""), host::Desktop::PictureResult::kRefused);
    // Both paths are refused before any request is made.
    EXPECT_TRUE(requests.empty());
}
