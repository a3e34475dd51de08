/*
 * Runs the game window's start-up: create sets up the frame and its splash, overlay and logo
 * pictures, makes the board and hands it to the loader, then waits out the splash time while a
 * timer bumps ticks and repaints. While the splash lasts, update draws the splash into an
 * offscreen image and copies it to the window. When the wait ends, splashDone is set under the
 * frame's lock, and update falls back to the frame's own drawing. Later, loaded drops the pictures
 * under that same lock. Resizes, deactivation and quit are passed on to the board once it exists.
 */
#include "game/MyFrame.h"

#include "core/HostUtil.h"
#include "core/Lock.h"
#include "game/JigsawCanvas.h"
#include "host/EventLoop.h"
#include "window/Color.h"
#include "window/FancyHelper.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <cmath>

namespace jigsaw {

std::atomic<double> MyFrame::s_splashSeconds{2.0};

MyFrame::MyFrame() {
    // A user resize stops where the board would stop anyway.
    setFullScreenSize(JigsawCanvas::kMinWidth, JigsawCanvas::kMinHeight);
}

MyFrame::~MyFrame() = default;

int MyFrame::overlayAlpha(int t) {
    // The angle c steps 15 degrees a tick and wraps at 360, so the pulse repeats every 24 ticks;
    // sin over the half turn pi*c/360 rises and falls once: t=0 gives 0, t=6 gives c=90 and 90,
    // t=12 gives c=180 and 127.
    int c = (t * 15) % 360;
    int a = int(128 * std::sin(3.141592 * c / 360));
    return a < 0 ? 0 : (a > 128 ? 128 : a);
}

window::Image* MyFrame::loadSplash(lang::String const& folder) {
    // The pictures are looked up beside the game's data, not in whatever folder it runs from.
    char const* const names[] = {"loading.png", "loading.jpg", "loading.gif"};
    for (char const* name : names) {
        // With an empty folder the bare file name is tried.
        lang::String path = folder.length() > 0 ? folder + "/" + name : lang::String(name);
        auto image = lang::adoptRef(new window::Image(path));
        // The first valid picture hands its one reference to the caller; the invalid ones are
        // released as their Ref goes out of scope.
        if (image->valid())
            return image.detach();
    }
    return new window::Image(lang::String("+logo"));
}

bool MyFrame::create(window::Component* parent, util::RectangleNM const& rect) {
    if (!Frame::create(parent, rect))
        return false;
    setBackground(window::Color(80, 80, 76));
    // The base folder must be set before getBaseFolder is read for the splash and logo paths.
    setBaseFolder();
    // adopt takes over the reference that loadSplash returns, so no extra reference is left
    // behind.
    splash = lang::Ref<window::Image>::adopt(loadSplash(getBaseFolder()));
    overlay = lang::adoptRef(new window::Image(lang::String("+loading")));
    lang::String logoPath =
        getBaseFolder().length() > 0 ? getBaseFolder() + "/logo.png" : lang::String("logo.png");
    logo = lang::adoptRef(new window::Image(logoPath));
    int w = size().width;
    int h = size().height;
    newOffscreen(w, h);
    // The splash is centred vertically once, e.g. a 600 high window and a 400 high splash give
    // 100; loadSplash never returns null, so splash can be read here.
    splashY = (h - splash->getHeight()) / 2;
    lang::String title = lang::String::getResourceString(1002u);
    setTitle(title.length() > 0 ? static_cast<char const*>(title) : "Tessaloon");

    auto board = lang::adoptRef(new JigsawCanvas);
    board->create(this, util::RectangleNM(0, 0, w, h));
    init(board.get(), "+datfile", "Jigsaw");
    board->resize(size().width, size().height);
    show(1);
    board->waitCursor();
    // The splash is on the screen before a notice that init posted stands over the window.
    idle();

    // The timer keeps the overlay pulsing while SleepWithEvents pumps events; it is removed before
    // splashDone is set, so no tick repaints a finished splash.
    int timer = host::EventLoop::addTimer(kTickMs, [this] { timerAction(); });
    SleepWithEvents(s_splashSeconds.load());
    host::EventLoop::removeTimer(timer);
    {
        // update reads splashDone under this same lock, so a paint never sees it half switched.
        lang::Lock lock(*this, 1);
        splashDone = true;
    }
    start();
    board->requestFocus();
    return true;
}

void MyFrame::newOffscreen(int w, int h) {
    offscreen = lang::adoptRef(new window::Image(w, h, 1, 0));
}

void MyFrame::timerAction() {
    ticks += 1;
    repaint();
}

void MyFrame::update(window::Graphics& g) {
    // The lock is held for the whole draw so that loaded cannot free the pictures in the middle of
    // it; once the splash is done or the offscreen is gone, the frame draws itself.
    lang::Lock lock(*this, 1);
    if (splashDone || !offscreen) {
        Frame::update(g);
        return;
    }
    int W = size().width;
    int H = size().height;
    lang::Ref<window::Graphics> og = lang::Ref<window::Graphics>::adopt(offscreen->getGraphics());
    og->setColor(window::Color(80, 80, 76));
    og->fillRect(0, 0, W, H);
    // Without a splash, x and y stay 0, and the overlay is placed from the window's corner.
    int x = 0;
    int y = 0;
    if (splash) {
        x = (W - splash->getWidth()) / 2;
        y = splashY;
        og->drawImage(*splash, x, y);
        if (logo && logo->valid())
            og->drawImage(*logo, x + 10, y + splash->getHeight() - logo->getHeight() - 10);
    }
    if (overlay && overlay->valid()) {
        if (window::FancyHelper* blitter = og->getFancyHelper()) {
            blitter->setAlphaBalance(overlayAlpha(ticks));
            og->drawImage(*overlay, x + 188, y + 327);
            // The balance is put back to 128 so later drawing through the same helper is not
            // faded.
            blitter->setAlphaBalance(128);
        }
    }
    // The offscreen's graphics are released before the finished image is copied to the window.
    og->dispose();
    g.drawImage(*offscreen, 0, 0);
}

void MyFrame::resized() {
    Frame::resized();
    // Once the canvas exists it takes the new size, and the offscreen is left as it is.
    if (getCanvas() != nullptr) {
        getCanvas()->resize(size().width, size().height);
        return;
    }
    lang::Lock lock(*this, 1);
    // loaded clears the offscreen, so it is rebuilt only while the splash is still in use, and
    // under the lock that update takes.
    if (offscreen)
        newOffscreen(size().width, size().height);
}

void MyFrame::setFullScreen(unsigned char, unsigned char) {
    // Both arguments are ignored.
    zoom(!isZoomed());
}

void MyFrame::activate(unsigned char active) {
    // The board hears of the deactivation before the base frame handles it.
    if (!active && getCanvas() != nullptr)
        static_cast<JigsawCanvas*>(getCanvas())->deactivated();
    LoaderFrame::activate(active);
}

void MyFrame::quit() {
    // The board's threads are stopped before the base frame quits.
    if (getCanvas() != nullptr)
        static_cast<JigsawCanvas*>(getCanvas())->stopThreads();
    LoaderFrame::quit();
}

void MyFrame::loaded() {
    LoaderFrame::loaded();
    lang::Lock lock(*this, 1);
    splash = nullptr;
    // A null offscreen also makes update use the frame's own drawing from now on.
    offscreen = nullptr;
    logo = nullptr;
}

} // namespace jigsaw
