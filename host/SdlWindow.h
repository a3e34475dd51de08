#pragma once

#include "host/WindowInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// One program window on SDL: shown or hidden, sized and placed, with the pixels that the
// program hands it copied to the window's surface rectangle by rectangle, and its input and
// window events handed to a listener as WindowInput values.
//
// Threads: main thread only, like SDL's video (debug builds assert it); id() on any thread.
class SdlWindow {
public:
    using Listener = std::function<void(WindowInput const&)>;

    struct Rect {
        int x;
        int y;
        int width;
        int height;
    };

    // A hidden, resizable window whose content is width x height at (x, y) of the screen;
    // null without video or when SDL refuses it. The listener hears of this window's events.
    static std::unique_ptr<SdlWindow> create(int x, int y, int width, int height,
                                             Listener listener);
    ~SdlWindow();
    SdlWindow(SdlWindow const&) = delete;
    SdlWindow& operator=(SdlWindow const&) = delete;

    void show();
    void hide();
    bool isShown() const;
    bool isMinimised() const;
    bool isMaximised() const;
    void maximise();
    void restore();
    void raise();
    // text is UTF-8.
    void setTitle(std::string const& text);

    void setContentSize(int width, int height);
    void contentSize(int& width, int& height) const;
    void setMinimumContentSize(int width, int height);
    void setPosition(int x, int y);
    void position(int& x, int& y) const;
    // Centres the window on the screen it is on.
    void centre();
    // The widths of the frame around the content (title bar, borders); all 0 where the window
    // manager does not say.
    void borders(int& left, int& top, int& right, int& bottom) const;
    // Shows the window's content at the screen's full size (the display mode closest to
    // width x height) or back in a window at the content size it had before; answers whether
    // SDL did it.
    bool setFullScreen(bool on, int width, int height);

    // Copies the rectangles of the pixels (ARGB words, rows of rowWords words, width x height)
    // to the window. After a size change the window's surface is new, and the whole of it is
    // copied whatever the rectangles say.
    void present(uint32_t const* pixels, int rowWords, int width, int height,
                 std::vector<Rect> const& rects);
    // The surface's pixel at (x, y) as ARGB (opaque); false outside it. Lets a test see what
    // the window shows without a screen.
    bool surfacePixel(int x, int y, uint32_t& argb);

    // Moves the pointer to (x, y) of the content.
    void warpPointer(int x, int y);
    // The pointer's position in content coordinates (it may lie outside the content); false
    // when SDL does not know it.
    bool pointerPosition(int& x, int& y) const;

    // SDL's id of the window (tests find it on the screen by it).
    uint32_t id() const;

private:
    struct Impl;
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace host
