#pragma once

#include "tests/support/CapturedErrors.h"
#include "tests/support/RunCapturing.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// One run of the game program on the virtual X server that the test runs under, driven the
// way a player drives it: xdotool's pointer and keys on its window, the screen read back.
// Every wait is bounded: a game that hangs fails the test instead of blocking it.
//
// The program gets the build's resources folder (unless extraEnv names another), the
// configuration folder given (so that its options database lives there) and the real X11 video
// driver; sound goes to SDL's dummy driver, since the virtual server has no sound card.
//
// What the program writes on standard error reaches the test's output when it ends. A program
// that is still running when it is killed after the test failed meanwhile (a wait ran out) has
// its thread stacks written there first, so that a hang shows where it waits. The test's hang
// watchdog is told of the program while it runs, with its piece report when it keeps one
// (TESSALOON_PIECE_REPORT), so that a test that hangs shows the game's stacks and report too.
class GameSession {
public:
    GameSession(std::string program, std::string configHome,
                std::map<std::string, std::string> extraEnv = {});
    // Kills the program when it still runs.
    ~GameSession();
    GameSession(GameSession const&) = delete;
    GameSession& operator=(GameSession const&) = delete;

    bool start();
    pid_t pid() const { return m_pid; }
    // Waits (at most `seconds`) until the program's window is mapped, finds where it lies on
    // the screen and, unless asked not to, gives it the keyboard (there is no window manager to
    // do it).
    bool waitForWindow(double seconds = 20, bool giveKeyboard = true);
    // The X id of the window that waitForWindow found.
    std::string const& windowId() const { return m_window; }
    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Pointer and keys in window coordinates.
    bool click(int x, int y);
    bool moveTo(int x, int y);
    // Press at the start, move there in steps, release at the end.
    bool drag(int x0, int y0, int x1, int y1, int steps = 8);
    bool key(std::string const& keys);

    // The window's pixels in the given area as opaque ARGB words; false when it cannot be read.
    bool grab(int x, int y, int w, int h, std::vector<uint32_t>& out) const;
    uint32_t pixel(int x, int y) const;

    // The exit status once the program has ended by itself within `seconds`; none otherwise
    // (and while it runs). A program ended by a signal answers 128 + the signal.
    std::optional<int> waitForExit(double seconds);
    bool running();
    // What the program wrote on standard error, once it has ended.
    std::string const& errorText() const { return m_errorText; }
    // SIGKILL, then waits for the end.
    void kill();

private:
    int failuresSoFar() const;
    // The program has been waited for and ended with `status`.
    void ended(int status);
    // Once the program has ended: what it wrote on standard error, to the test's output.
    void passOnErrors();

    std::string m_program;
    std::string m_configHome;
    std::map<std::string, std::string> m_env;
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::unique_ptr<tess_test::CapturedErrors> m_errors;
    std::string m_errorText;
    int m_failuresAtStart = 0;
    std::string m_window;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
};

using tess_test::runCapturing;

// Where the X window `id` lies on the screen; false when xdotool cannot tell.
bool windowGeometry(std::string const& id, int& left, int& top, int& width, int& height);

// Asks pred every 20 ms until it answers true or `seconds` have passed; answers its last word.
// For what the test itself bounds (a time the game promises), not for the game's work.
bool within(double seconds, std::function<bool()> const& pred);
// Asks pred every 20 ms until it answers true; answers true. No bound of its own: the game's
// work takes what a sanitized build on a busy machine needs, and a wait that never ends ends
// the test by the hang watchdog, with the stacks of its threads.
bool until(std::function<bool()> const& pred);

} // namespace e2e
