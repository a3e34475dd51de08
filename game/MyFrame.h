#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/String.h"
#include "sprite/LoaderFrame.h"

#include <atomic>

namespace window {
class Image;
}

namespace jigsaw {

// The program's one window: the game's loader frame. It shows a splash picture with a pulsing
// overlay for two seconds, makes the board controller as the game canvas, hands it to the
// loader with the game data file "+datfile" and the options "Jigsaw", starts the loader and
// frees the splash once loading has ended. Its full-screen switch is a window zoom.
//
// Ownership: one reference to each splash picture it holds.
// Threads: everything runs on the main thread (loaded is posted there by the loader frame);
// quit may come from any thread. The frame's monitor guards the splash pictures between
// update and loaded.
class MyFrame : public sprite::LoaderFrame {
public:
    TESS_CLASS(MyFrame, LoaderFrame);

    // The splash timer's interval.
    static constexpr int kTickMs = 100;

    MyFrame();
    ~MyFrame() override;

    bool create(window::Component* parent, util::RectangleNM const& rect) override;
    void update(window::Graphics& g) override;
    // Nothing: update draws the whole window.
    void onerase(window::Graphics&) override {}
    void resized() override;
    // Toggles the window's zoom; the full-screen state stays off.
    void setFullScreen(unsigned char, unsigned char) override;
    void activate(unsigned char active) override;
    void quit() override;
    void loaded() override;

    // One tick of the splash timer: the overlay pulses on.
    void timerAction();

    // The overlay's alpha balance at a tick: 0 to 127, repeating every 24 ticks.
    static int overlayAlpha(int ticks);
    // The splash picture: the first valid of loading.png, .jpg, .gif in folder, else "+logo".
    // The caller owns its one reference; it may be invalid.
    static window::Image* loadSplash(lang::String const& folder);
    // How long the splash lasts (tests shorten it).
    static void setSplashSeconds(double seconds) { s_splashSeconds.store(seconds); }

    window::Image* getSplash() const { return splash.get(); }
    window::Image* getOffscreen() const { return offscreen.get(); }
    int getTicks() const { return ticks; }
    bool isSplashDone() const { return splashDone; }

private:
    void newOffscreen(int w, int h);

    lang::Ref<window::Image> splash;
    lang::Ref<window::Image> logo;
    lang::Ref<window::Image> offscreen;
    lang::Ref<window::Image> overlay;
    int ticks = 0;
    int splashY = 0;
    bool splashDone = false;

    static std::atomic<double> s_splashSeconds;
};

} // namespace jigsaw
