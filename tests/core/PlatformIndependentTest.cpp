/*
 * Tests the platform_independent helpers: file checks, font settings, host detection, screen
 * queries made from any thread, locale separators read from named resources, URL normalization,
 * and the starting of outside programs. Tests that would start a program install a SpawnRecorder.
 * It swaps host::Process for a lambda that records each argument vector and reports success, so no
 * real process runs. Tests that change the environment or the resource store scope those changes
 * with ScopedEnv and reset the resource files, so the next test starts clean.
 */
#include "core/PlatformIndependent.h"

#include "core/RectangleNM.h"
#include "core/ResourceFile.h"
#include "host/MainThread.h"
#include "host/Process.h"
#include "host/Semaphore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pi = platform_independent;

namespace {

// Records the programs that the code under test would start.
class SpawnRecorder {
public:
    SpawnRecorder() {
        host::Process::setStandInForTesting(
            [this](std::vector<std::string> const& argv, std::string* output) {
                requests.push_back(argv);
                // The caller may pass null when it wants no output; when a buffer is given, it
                // receives the text of a command that succeeded: "true" and a newline.
                if (output)
                    *output = "true\n";
                return true;
            });
    }
    ~SpawnRecorder() { host::Process::setStandInForTesting({}); }

    // Holds one entry per requested start, in call order, and each entry is the whole argument
    // vector with the program name first.
    std::vector<std::vector<std::string>> requests;
};

} // namespace

TEST(PlatformIndependent, FileExistsTakesABareNameOnTrust) {
    TempFolder dir;
    auto file = dir.write("there.txt", "x");
    // A bare name with no directory part is answered true even though no such file exists. A full
    // path is checked on disk: an existing file or folder gives true, and a missing one gives
    // false.
    EXPECT_TRUE(pi::FileExists("no-such-file.png"));
    EXPECT_TRUE(pi::FileExists(file.c_str()));
    EXPECT_TRUE(pi::FileExists(dir.path().c_str()));
    EXPECT_FALSE(pi::FileExists((dir.path() / "missing.png").c_str()));
    EXPECT_FALSE(pi::FileExists(nullptr));
    EXPECT_STREQ(pi::PathSeparator(), "/");
}

TEST(PlatformIndependent, TheFontNameIsHelveticaUntilSet) {
    EXPECT_TRUE(pi::FontName().equals("Helvetica"));
    pi::SetFontName(lang::String("Verdana"));
    EXPECT_TRUE(pi::FontName().equals("Verdana"));
    // The font name is process-wide state, so the test restores the default for the tests that run
    // after it.
    pi::SetFontName(lang::String("Helvetica"));
    EXPECT_TRUE(pi::FontSmoothing());
}

TEST(PlatformIndependent, TheHostQualifiesAndTheAnswerIsCached) {
    EXPECT_TRUE(pi::IsMacOSX());
    // After the first call both cached globals are expected to read 1.
    EXPECT_EQ(pi::gGestalted, 1);
    EXPECT_EQ(pi::gMacOSX, 1);
}

TEST(PlatformIndependent, ScreenSizeAndDepthAnswerTheSameOnAnyThread) {
    util::RectangleNM onMain;
    pi::GetAvailableScreenSize(onMain);
    EXPECT_GT(onMain.width, 0);
    EXPECT_GT(onMain.height, 0);
    int depth = pi::ScreenDepth(nullptr);
    EXPECT_GE(depth, 15);

    util::RectangleNM onWorker;
    int workerDepth = 0;
    host::Semaphore done(1, 0);
    std::thread worker([&] {
        pi::GetAvailableScreenSize(onWorker);
        workerDepth = pi::ScreenDepth(nullptr);
        done.signal();
    });
    // The timeout bounds the wait, so a worker stuck on a query that the main thread never serves
    // fails the test instead of hanging it.
    ASSERT_TRUE(done.wait(10000)); // the main thread answers while it waits
    worker.join();
    // The cast sends the comparison through the Object-typed equals, which compares the whole
    // rectangle.
    EXPECT_TRUE(onWorker.equals(static_cast<lang::Object const&>(onMain)));
    EXPECT_EQ(workerDepth, depth);
}

TEST(PlatformIndependent, SeparatorsComeFromResourcesElseFromTheNumberFormat) {
    TempFolder dir;
    // The resources folder starts empty and the locale is C, so no named separator exists and both
    // answers come from the number format: "." for decimal and nothing for thousands.
    ScopedEnv resources("TESSALOON_RESOURCES", dir.path().c_str());
    ScopedEnv locale("LC_ALL", "C");
    // Drops any resource files opened by earlier tests so they cannot answer here.
    lang::resetResourceFilesForTesting();
    char out[8] = "junk";
    pi::GetDecimalSeparator(out, sizeof out);
    EXPECT_STREQ(out, ".");
    pi::GetThousandsSeparator(out, sizeof out);
    EXPECT_STREQ(out, "");

    // Each named file ends in a NUL byte, the way a resource string is stored with its terminator.
    dir.write("named/FILE/IDS_DECIMAL_SEPARATOR", std::string(",\0", 2));
    dir.write("named/FILE/IDS_THOUSANDS_SEPARATOR", std::string("\xC2\xA0\0", 3));
    // Selecting the system store makes the named files visible; the two-byte UTF-8 sequence then
    // comes back as a single byte.
    lang::setResourceDLL(lang::String("Jigsaw.dll"));
    pi::GetDecimalSeparator(out, sizeof out);
    EXPECT_STREQ(out, ",");
    pi::GetThousandsSeparator(out, sizeof out);
    EXPECT_STREQ(out, "\xA0"); // a no-break space, in Windows-1252

    // A one-byte buffer has room only for the terminator, so the answer is cut to an empty string.
    // A size of 0 leaves the buffer untouched.
    char one[1] = {'x'};
    pi::GetDecimalSeparator(one, sizeof one);
    EXPECT_EQ(one[0], 0);
    char none[1] = {'x'};
    pi::GetDecimalSeparator(none, 0);
    EXPECT_EQ(none[0], 'x');
    // Leaves no store selected for later tests.
    lang::resetResourceFilesForTesting();
}

TEST(PlatformIndependent, NormalizeURLKeepsOnlyWebAddresses) {
    struct Case {
        char const* url;
        char const* opened; // "" for none
    };
    Case const cases[] = {
        {"www.example.org/puzzles", "http://www.example.org/puzzles"},
        {"https://example.org/a?b=c&d=%20", "https://example.org/a?b=c&d=%20"},
        {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
        {"http://example.org\r\n", "http://example.org"},
        {"\nhttp://example.org", "http://example.org"},
        {"http://exa\x01mple.org/\x7Fpath\t", "http://example.org/path"},
        {"ftp://example.org", ""},
        {"file:///etc/passwd", ""},
        {"mailto:me@example.org", "http://mailto:me@example.org"},
        {"http://", ""},
        {"", ""},
        {"http://example.org/a b", ""},
        {"http://caf\xE9.fr", ""},
        {"-oProxyCommand=x", "http://-oProxyCommand=x"},
    };
    // On failure the message prints what was actually produced, converted to char const*.
    for (Case const& c : cases)
        EXPECT_TRUE(pi::NormalizeURL(c.url).equals(c.opened))
            << c.url << " gave " << static_cast<char const*>(pi::NormalizeURL(c.url));
    // Null input gives an empty result instead of failing.
    EXPECT_TRUE(pi::NormalizeURL(nullptr).equals(""));
}

TEST(PlatformIndependent, LaunchURLStartsTheOpenerWithAnArgumentVector) {
    SpawnRecorder spawned;
    // The shell characters reach the opener unchanged as one element of the argument vector.
    // Normalization removes only the trailing CR LF and adds the scheme.
    pi::LaunchURL("example.org/more;rm$(x)`y`\r\n", 0);
    // This URL normalizes to empty, so it starts nothing; only one request is recorded.
    pi::LaunchURL("file:///etc/passwd", 0);
    ASSERT_EQ(spawned.requests.size(), 1u);
    EXPECT_EQ(spawned.requests[0],
              (std::vector<std::string>{"xdg-open", "http://example.org/more;rm$(x)`y`"}));
}

TEST(PlatformIndependent, SetDesktopImageAsksTheDesktopAndAnswersZero) {
    SpawnRecorder spawned;
    lang::String path("/tmp/TessaloonTemp.jpeg");
    EXPECT_EQ(pi::SetDesktopImage(path, 0), 0);
    ASSERT_FALSE(spawned.requests.empty());
    // The first request goes to gsettings and others may follow. The loop looks for the request
    // that sets the picture: five arguments, "set" second, and the path as a file URI last.
    EXPECT_EQ(spawned.requests[0][0], "gsettings");
    bool setsThePicture = false;
    for (auto const& r : spawned.requests)
        setsThePicture |=
            r.size() == 5 && r[1] == "set" && r[4] == "file:///tmp/TessaloonTemp.jpeg";
    EXPECT_TRUE(setsThePicture);
    spawned.requests.clear();
    lang::String empty;
    // An empty path still answers 0 but starts no program.
    EXPECT_EQ(pi::SetDesktopImage(empty, 0), 0);
    EXPECT_TRUE(spawned.requests.empty());
}
