#include "host/Alert.h"
#include "host/Display.h"
#include "host/NumberFormat.h"
#include "host/ResourcesFolder.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Alert, WithoutADisplayWritesToStandardErrorAndAnswersTheDefault) {
    // Each button is a label, the answer it returns, and two flags. The first button has its third
    // field true, and its answer 1 is the one expected back.
    host::Alert::Request request{
        "Caption", "The text", {{"Yes", 1, true, false}, {"No", 2, false, true}}};
    testing::internal::CaptureStderr();
    int answer = host::Alert::show(request); // the dummy video driver has no screen
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 1);
    EXPECT_NE(err.find("Caption"), std::string::npos);
    EXPECT_NE(err.find("The text"), std::string::npos);
}

TEST(Alert, AStandInAnswersInsteadOfTheHost) {
    host::Alert::setStandInForTesting(
        [](host::Alert::Request const& r) { return r.buttons[1].answer; });
    int answer =
        host::Alert::show({"t", "m", {{"OK", 1, true, false}, {"Cancel", 2, false, true}}});
    host::Alert::setStandInForTesting({});
    EXPECT_EQ(answer, 2);
}

TEST(Display, TheDummyScreenHasASizeAndADepth) {
    host::Display::Bounds b{};
    ASSERT_TRUE(host::Display::usableBounds(b));
    EXPECT_GT(b.width, 0);
    EXPECT_GT(b.height, 0);
    int depth = 0;
    ASSERT_TRUE(host::Display::depth(depth));
    // Depth is in bits per pixel and must be at least 15.
    EXPECT_GE(depth, 15);
}

TEST(NumberFormat, TheCLocaleHasAPointAndNoThousandsSeparator) {
    ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(host::NumberFormat::decimalPoint(), ".");
    EXPECT_EQ(host::NumberFormat::thousandsSeparator(), "");
}

TEST(NumberFormat, AnUnknownLocaleReadsAsTheCLocale) {
    // An unknown locale name is not an error: the separators read as they do in the C locale.
    ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(host::NumberFormat::decimalPoint(), ".");
    EXPECT_EQ(host::NumberFormat::thousandsSeparator(), "");
}

TEST(ResourcesFolder, TheEnvironmentChoosesTheFolder) {
    {
        // Trailing slashes are dropped from the folder chosen through the environment.
        ScopedEnv env("TESSALOON_RESOURCES", "/some/where//");
        EXPECT_EQ(host::ResourcesFolder::path(), "/some/where");
    }
    {
        // Neither folder beside the test program exists.
        ScopedEnv env("TESSALOON_RESOURCES", "");
        // An empty value does not name a folder, so the search falls through to the defaults.
        EXPECT_EQ(host::ResourcesFolder::path(), "");
    }
}
