// The game as a packager installs it: `cmake --install` of this build into a scratch prefix
// gives the programs, the resources folder, the desktop entry and the icons, and the installed
// program runs from there with no set-up under a virtual X server (the test program's
// ".onscreen" CTest test).
#include "ToolSupport.h"

#include "tests/support/PixelCheck.h"
#include "tests/support/ScreenCapture.h"
#include "tests/support/ThreadStacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace toolsupport;

namespace {

constexpr int kScreenWidth = 1024; // the virtual server's screen (tests/support/onscreen.sh)
constexpr int kScreenHeight = 768;

bool isExecutableFile(fs::path const& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// The value of a key of the desktop entry's main group, or "" when it has none.
std::string desktopEntryValue(fs::path const& file, std::string const& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

// The opaque pixels of a picture, as offsets and ARGB words: what must show unchanged
// wherever the game draws it, whatever lies beneath.
struct Stamp {
    struct Pixel {
        int x, y;
        uint32_t argb;
    };
    std::vector<Pixel> pixels;
};

Stamp opaquePixels(Rgba8 const& picture) {
    Stamp stamp;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t const* p = &picture.pixels[(size_t(y) * size_t(picture.width) + x) * 4];
            if (p[3] == 255)
                stamp.pixels.push_back(
                    {x, y, 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]});
        }
    return stamp;
}

bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int const d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

// Whether the stamp shows anywhere on the screen's pixels.
bool showsOnScreen(Stamp const& stamp, std::vector<uint32_t> const& screen) {
    if (stamp.pixels.empty())
        return false;
    Stamp::Pixel const& first = stamp.pixels.front();
    for (int top = -first.y; top + first.y < kScreenHeight; ++top)
        for (int left = -first.x; left + first.x < kScreenWidth; ++left) {
            bool all = true;
            for (Stamp::Pixel const& p : stamp.pixels) {
                int const x = left + p.x, y = top + p.y;
                if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight ||
                    !near(screen[size_t(y) * kScreenWidth + x], p.argb)) {
                    all = false;
                    break;
                }
            }
            if (all)
                return true;
        }
    return false;
}

// A program started in the background with an environment and a working folder of its own.
// Killed if the test leaves it running.
class Child {
public:
    Child(std::vector<std::string> args, std::vector<std::string> const& unset,
          std::vector<std::string> const& set, fs::path const& folder) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::string const name = entry.substr(0, entry.find('='));
            if (std::find(unset.begin(), unset.end(), name) == unset.end())
                env.push_back(entry);
        }
        env.insert(env.end(), set.begin(), set.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Child(Child const&) = delete;
    Child& operator=(Child const&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // The wait status once the program has ended, else nothing.
    std::optional<int> ended() {
        if (!m_status && m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
        }
        return m_status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Asks `done` every tenth of a second until it answers true or the limit has passed. The limit
// only bounds a failing test: a slow machine (a sanitizer build) passes, just later.
template <class Pred>
bool within(std::chrono::seconds limit, Pred done) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// One installation for the suite: the build's install rules, run into a scratch prefix.
class InstalledGameOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_prefix = std::make_unique<TempFolder>();
        s_installed = runProgram(
            TESS_CMAKE, {"--install", TESS_BUILD_DIR, "--prefix", s_prefix->path().string()},
            s_prefix->path());
    }
    static void TearDownTestSuite() { s_prefix.reset(); }

    void SetUp() override {
        ASSERT_EQ(s_installed.exitCode, 0) << "cmake --install failed: " << s_installed.errors;
    }

    static fs::path prefix() { return s_prefix->path(); }

    static inline std::unique_ptr<TempFolder> s_prefix;
    static inline ToolResult s_installed;
};

} // namespace

TEST_F(InstalledGameOnScreen, InstallsBothProgramsAndTheWholeResourcesFolder) {
    for (char const* program : {"bin/tessaloon", "bin/tess-makepack"})
        EXPECT_TRUE(isExecutableFile(prefix() / program)) << program;

    // Every file of the build's resources folder, the sample packs included, and nothing else.
    ASSERT_TRUE(fs::is_directory(prefix() / "share/tessaloon"));
    std::map<std::string, std::uint64_t> const built = checksums(TESS_RESOURCES_DIR);
    std::map<std::string, std::uint64_t> const installed = checksums(prefix() / "share/tessaloon");
    EXPECT_GT(built.size(), 100u);
    EXPECT_TRUE(built.count("named/FILE/datfile"));
    EXPECT_TRUE(std::any_of(built.begin(), built.end(), [](auto const& file) {
        return file.first.rfind("Puzzles/", 0) == 0 && file.first.ends_with(".jig");
    })) << "no sample pack in the build's resources folder";
    for (auto const& [file, sum] : built) {
        auto copy = installed.find(file);
        ASSERT_NE(copy, installed.end()) << file << " is not installed";
        EXPECT_EQ(copy->second, sum) << file << " differs from the build's";
    }
    EXPECT_EQ(installed.size(), built.size());
}

TEST_F(InstalledGameOnScreen, TheDesktopEntryIsValidAndNamesTheInstalledProgramAndIcon) {
    fs::path const entry = prefix() / "share/applications/tessaloon.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    ToolResult validated = runProgram("/usr/bin/desktop-file-validate", {entry.string()}, prefix());
    EXPECT_EQ(validated.exitCode, 0) << validated.errors;

    std::string const exec = desktopEntryValue(entry, "Exec");
    EXPECT_TRUE(isExecutableFile(prefix() / "bin" / exec.substr(0, exec.find(' '))))
        << "Exec=" << exec;
    std::string const icon = desktopEntryValue(entry, "Icon");
    ASSERT_FALSE(icon.empty());
    for (int size : buildIconSizes()) {
        std::string const folder = std::to_string(size) + "x" + std::to_string(size);
        fs::path const file = prefix() / "share/icons/hicolor" / folder / "apps" / (icon + ".png");
        Rgba8 picture = decodePng(readBytes(file));
        ASSERT_TRUE(picture.ok) << file << ": " << picture.error;
        EXPECT_EQ(picture.width, size) << file;
        EXPECT_EQ(picture.height, size) << file;
    }
}

TEST_F(InstalledGameOnScreen, TheInstalledProgramFindsItsResourcesAndQuitsOnCtrlQ) {
    if (std::getenv("TESS_SCREEN_DIR") == nullptr)
        GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    Rgba8 const logo = decodePng(readBytes(fs::path(TESS_RESOURCES_DIR) / "img/gallery-logo.png"));
    ASSERT_TRUE(logo.ok) << logo.error;
    Stamp const stamp = opaquePixels(logo);
    ASSERT_GT(stamp.pixels.size(), 200u) << "too few opaque pixels to recognise the gallery";

    // No resources variable and a working folder with nothing in it: the program has only its
    // own place to go by.
    TempFolder home;
    fs::create_directories(home.path() / "config");
    Child game({(prefix() / "bin/tessaloon").string()}, {"TESSALOON_RESOURCES"},
               {"XDG_CONFIG_HOME=" + (home.path() / "config").string()}, home.path());
    ASSERT_TRUE(game.started());

    std::vector<uint32_t> screen;
    bool const gallery = within(std::chrono::seconds(60), [&] {
        return game.ended() || (tess_test::readScreen(0, 0, kScreenWidth, kScreenHeight, screen) &&
                                showsOnScreen(stamp, screen));
    });
    if (!screen.empty())
        tess_test::writeArgbPng("installed-game.screen.png", screen.data(), kScreenWidth,
                                kScreenHeight, kScreenWidth);
    ASSERT_FALSE(game.ended()) << "the installed program ended before its gallery showed";
    ASSERT_TRUE(gallery) << "no gallery on the screen (installed-game.screen.png); the program's "
                            "threads:\n"
                         << tess_test::threadStacks(game.pid());

    // Without a window manager nobody gives the window the keyboard: the test does.
    EXPECT_EQ(tess_test::runProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name",
                                     "^Tessaloon$", "windowfocus", "--sync"}),
              0);
    EXPECT_EQ(tess_test::runProgram({"xdotool", "key", "ctrl+q"}), 0);
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return game.ended().has_value(); }))
        << "the program did not end after Ctrl+Q; its threads:\n"
        << tess_test::threadStacks(game.pid());
    int const status = *game.ended();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_regular_file(home.path() / "config/tessaloon/quarnvale.Jigsaw.sqlite"))
        << "the options were not kept under XDG_CONFIG_HOME";
}
