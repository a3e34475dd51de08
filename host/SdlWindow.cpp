/*
 * Wraps one SDL window in an Impl that holds the SDL window, its id, the listener, an SdlInput
 * translator and the state of the surface copy. create() registers a handler with the shared SDL
 * event dispatch. That handler passes over the events of other windows, translates the rest
 * through SdlInput and gives each WindowInput to the listener. After a resize or expose it also
 * sets copyAll, so the next present() copies the whole window rather than only the given
 * rectangles. The shared alive flag lets the destructor stop a handler call that is still running.
 * Every method but id() asserts the main thread.
 */
#include "host/SdlWindow.h"

#include "host/MainThread.h"
#include "host/SdlEvents.h"
#include "host/SdlInput.h"
#include "host/SdlVideo.h"

#include <SDL.h>

#include <algorithm>

namespace host {

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    uint32_t id = 0;
    Listener listener;
    SdlInput input;
    // The token from addSdlHandler, given back to removeSdlHandler by the destructor.
    int handler = 0;
    SDL_Surface* surface = nullptr; // the surface last copied to, and its size
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    bool copyAll = true;   // the next copy covers the whole window
    int windowedWidth = 0; // the content size before full screen; 0 while windowed
    int windowedHeight = 0;
    // Cleared when the window goes, so that a handler call that outlives it stops at once.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

namespace {

// The window that an SDL event belongs to; 0 for events of no window.
uint32_t windowOf(SDL_Event const& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    default:
        return 0;
    }
}

} // namespace

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

std::unique_ptr<SdlWindow> SdlWindow::create(int x, int y, int width, int height,
                                             Listener listener) {
    TESS_ASSERT_MAIN_THREAD();
    // Both SDL's video and its event dispatch must be up; if either fails, the answer is null and
    // no window is made.
    if (!ensureSdlVideo() || !ensureSdlEvents())
        return nullptr;
    // SDL gets at least 1 x 1, so a zero or negative size becomes 1; the window starts hidden
    // until show() is called.
    SDL_Window* w = SDL_CreateWindow("", x, y, std::max(width, 1), std::max(height, 1),
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (w == nullptr) {
        SDL_Log("Tessaloon: no window (%s)", SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->window = w;
    // The id that windowOf is compared with, to pick this window's events.
    impl->id = SDL_GetWindowID(w);
    impl->listener = std::move(listener);
    // The handler keeps a raw Impl pointer and its own share of the alive flag. The pointer is
    // used only while the flag is true, and the flag outlives Impl because the lambda co-owns it.
    Impl* state = impl.get();
    std::shared_ptr<bool> alive = impl->alive;
    impl->handler = addSdlHandler([state, alive](SDL_Event const& e) {
        if (!*alive)
            return false;
        // The first window takes the desktop's request to end the program.
        if (e.type != SDL_QUIT && windowOf(e) != state->id)
            return false;
        // One event may give several inputs: they are collected first and then delivered in order.
        std::vector<WindowInput> inputs;
        state->input.translate(e, modifiersAsTaken(), inputs);
        for (WindowInput const& in : inputs) {
            // After a resize or expose the surface may no longer hold what was copied, so the next
            // present() copies all of it.
            if (in.kind == WindowInput::kResized || in.kind == WindowInput::kExposed)
                state->copyAll = true;
            if (state->listener)
                state->listener(in);
            if (!*alive)
                break; // the listener closed the window
        }
        return true;
    });
    // Made with new because the constructor is private.
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

// Clears alive first, so that a handler call still on the stack stops at its next check without
// touching the freed Impl; a listener that destroys this window is such a call. Only then are the
// handler removed and the SDL window destroyed.
SdlWindow::~SdlWindow() {
    TESS_ASSERT_MAIN_THREAD();
    *m->alive = false;
    removeSdlHandler(m->handler);
    SDL_DestroyWindow(m->window);
}

void SdlWindow::show() {
    TESS_ASSERT_MAIN_THREAD();
    SDL_ShowWindow(m->window);
}

void SdlWindow::hide() {
    TESS_ASSERT_MAIN_THREAD();
    SDL_HideWindow(m->window);
}

bool SdlWindow::isShown() const {
    TESS_ASSERT_MAIN_THREAD();
    return (SDL_GetWindowFlags(m->window) & SDL_WINDOW_SHOWN) != 0;
}

bool SdlWindow::isMinimised() const {
    TESS_ASSERT_MAIN_THREAD();
    return (SDL_GetWindowFlags(m->window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlWindow::isMaximised() const {
    TESS_ASSERT_MAIN_THREAD();
    return (SDL_GetWindowFlags(m->window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void SdlWindow::maximise() {
    TESS_ASSERT_MAIN_THREAD();
    SDL_MaximizeWindow(m->window);
}

void SdlWindow::restore() {
    TESS_ASSERT_MAIN_THREAD();
    SDL_RestoreWindow(m->window);
}

void SdlWindow::raise() {
    TESS_ASSERT_MAIN_THREAD();
    SDL_RaiseWindow(m->window);
}

void SdlWindow::setTitle(std::string const& text) {
    TESS_ASSERT_MAIN_THREAD();
    SDL_SetWindowTitle(m->window, text.c_str());
}

void SdlWindow::setContentSize(int width, int height) {
    TESS_ASSERT_MAIN_THREAD();
    // Sizes below 1 become 1, as in create().
    SDL_SetWindowSize(m->window, std::max(width, 1), std::max(height, 1));
}

void SdlWindow::contentSize(int& width, int& height) const {
    TESS_ASSERT_MAIN_THREAD();
    SDL_GetWindowSize(m->window, &width, &height);
}

void SdlWindow::setMinimumContentSize(int width, int height) {
    TESS_ASSERT_MAIN_THREAD();
    SDL_SetWindowMinimumSize(m->window, std::max(width, 1), std::max(height, 1));
}

void SdlWindow::setPosition(int x, int y) {
    TESS_ASSERT_MAIN_THREAD();
    SDL_SetWindowPosition(m->window, x, y);
}

void SdlWindow::position(int& x, int& y) const {
    TESS_ASSERT_MAIN_THREAD();
    SDL_GetWindowPosition(m->window, &x, &y);
}

void SdlWindow::centre() {
    TESS_ASSERT_MAIN_THREAD();
    // A negative (failed) display index falls back to display 0.
    int const display = std::max(SDL_GetWindowDisplayIndex(m->window), 0);
    SDL_SetWindowPosition(m->window, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                          int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
}

void SdlWindow::borders(int& left, int& top, int& right, int& bottom) const {
    TESS_ASSERT_MAIN_THREAD();
    // SDL's order is top, left, bottom, right. When SDL reports failure, all four are set to 0.
    if (SDL_GetWindowBordersSize(m->window, &top, &left, &bottom, &right) != 0)
        left = top = right = bottom = 0;
}

// windowedWidth doubles as the mark of a saved windowed size: 0 means none is saved.
bool SdlWindow::setFullScreen(bool on, int width, int height) {
    TESS_ASSERT_MAIN_THREAD();
    if (!on) {
        if (SDL_SetWindowFullscreen(m->window, 0) != 0)
            return false;
        // Back in a window, SDL keeps the full-screen size until a window manager reports
        // the old one, and without one nobody does: the size is given back here.
        if (m->windowedWidth > 0)
            SDL_SetWindowSize(m->window, m->windowedWidth, m->windowedHeight);
        m->windowedWidth = m->windowedHeight = 0;
        return true;
    }
    // The size is saved only on the first switch to full screen, so changing mode while already
    // full screen keeps the original windowed size.
    if (m->windowedWidth == 0)
        SDL_GetWindowSize(m->window, &m->windowedWidth, &m->windowedHeight);
    int const display = std::max(SDL_GetWindowDisplayIndex(m->window), 0);
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    SDL_DisplayMode mode{};
    // SDL picks a listed display mode near width x height; false when it finds none.
    if (SDL_GetClosestDisplayMode(display, &want, &mode) == nullptr)
        return false;
    if (SDL_SetWindowDisplayMode(m->window, &mode) != 0)
        return false;
    if (SDL_SetWindowFullscreen(m->window, SDL_WINDOW_FULLSCREEN) != 0) {
        // A failed switch forgets the saved size, so the window counts as windowed again.
        m->windowedWidth = m->windowedHeight = 0;
        return false;
    }
    return true;
}

void SdlWindow::present(uint32_t const* pixels, int rowWords, int width, int height,
                        std::vector<Rect> const& rects) {
    TESS_ASSERT_MAIN_THREAD();
    if (pixels == nullptr)
        return;
    // SDL makes a new surface after a size change; the new one starts blank.
    SDL_Surface* s = SDL_GetWindowSurface(m->window);
    if (s == nullptr)
        return;
    // A different surface, or the same one at a new size, does not hold these pixels yet, so the
    // next copy covers all of it.
    if (s != m->surface || s->w != m->surfaceWidth || s->h != m->surfaceHeight) {
        m->surface = s;
        m->surfaceWidth = s->w;
        m->surfaceHeight = s->h;
        m->copyAll = true;
    }
    // Only the overlap of the pixels and the surface is copied: pixels of 800 x 600 on a 640 x 480
    // surface copy 640 x 480.
    int const w = std::min(width, s->w), h = std::min(height, s->h);
    std::vector<SDL_Rect> copied;
    auto copy = [&](Rect r) {
        // Each rectangle is clipped to the overlap. With w = 640 and h = 480, {-10, 5, 30, 20}
        // becomes left 0, top 5, right 20, bottom 25.
        int const left = std::max(r.x, 0), top = std::max(r.y, 0);
        int const right = std::min(r.x + r.width, w), bottom = std::min(r.y + r.height, h);
        if (right <= left || bottom <= top)
            return;
        // rowWords is the source stride in 32-bit words, so rowWords * 4 is its byte pitch. The
        // destination uses the surface's own pitch and bytes per pixel.
        uint32_t const* from = pixels + size_t(top) * size_t(rowWords) + size_t(left);
        auto* to = static_cast<uint8_t*>(s->pixels) + size_t(top) * size_t(s->pitch) +
                   size_t(left) * s->format->BytesPerPixel;
        SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_ARGB8888, from, rowWords * 4,
                          s->format->format, to, s->pitch);
        // Only rectangles actually written are collected for the update.
        copied.push_back(SDL_Rect{left, top, right - left, bottom - top});
    };
    // When a surface that needs a lock cannot be locked, nothing is copied, and copyAll keeps its
    // value so a pending full copy is not lost.
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    if (m->copyAll) {
        copy(Rect{0, 0, w, h});
        // Cleared only after the full copy, so later calls go back to the given rectangles.
        m->copyAll = false;
    } else {
        for (Rect const& r : rects)
            copy(r);
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    // Only the copied rectangles are pushed to the screen; nothing is pushed when every rectangle
    // missed.
    if (!copied.empty())
        SDL_UpdateWindowSurfaceRects(m->window, copied.data(), int(copied.size()));
}

bool SdlWindow::surfacePixel(int x, int y, uint32_t& argb) {
    TESS_ASSERT_MAIN_THREAD();
    SDL_Surface* s = SDL_GetWindowSurface(m->window);
    // Coordinates outside the current surface answer false.
    if (s == nullptr || x < 0 || y < 0 || x >= s->w || y >= s->h)
        return false;
    uint32_t word = 0;
    SDL_ConvertPixels(1, 1, s->format->format,
                      static_cast<uint8_t const*>(s->pixels) + size_t(y) * size_t(s->pitch) +
                          size_t(x) * s->format->BytesPerPixel,
                      s->pitch, SDL_PIXELFORMAT_ARGB8888, &word, 4);
    // The surface's format may carry no alpha, so the result is made opaque.
    argb = word | 0xFF000000u;
    return true;
}

void SdlWindow::warpPointer(int x, int y) {
    TESS_ASSERT_MAIN_THREAD();
    SDL_WarpMouseInWindow(m->window, x, y);
}

bool SdlWindow::pointerPosition(int& x, int& y) const {
    TESS_ASSERT_MAIN_THREAD();
    int gx = 0, gy = 0, wx = 0, wy = 0;
    // The global position minus the window's position gives content coordinates. These may be
    // negative or beyond the content size, and this always answers true.
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m->window, &wx, &wy);
    x = gx - wx;
    y = gy - wy;
    return true;
}

uint32_t SdlWindow::id() const {
    return m->id;
}

} // namespace host
