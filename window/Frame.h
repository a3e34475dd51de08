#pragma once

#include "core/ClassDecl.h"
#include "window/Component.h"

#include <memory>
#include <vector>

namespace host {
class SdlWindow;
struct WindowInput;
} // namespace host

namespace window {

// The program's top-level window: a host window whose pixels the program draws into a shadow
// buffer, copied to the screen by changed rectangles when the event loop goes idle. Its event
// dispatch turns host mouse events into Event objects for the top-most visible pane under the
// pointer (while the button is held, for the pane that had the press, wherever the pointer is)
// and carries out on the main thread what other threads post to it: sound-clip
// requests, its own destruction, a resize from the grip and the full-screen switch. When the
// frame draws (its draw-content event), its visible panes draw after it, back to front, as
// the host drew a window's controls after the window. Its activation follows the keyboard,
// except that the keyboard an alert of the program takes from it is lent, not lost (no
// activate(0) for it).
//
// Threads: made, created and destroyed (its last reference released) on the main thread,
// where its whole event handling, its drawing and every use of the host window run (visible
// asks the window, so it is main-thread only here); those functions assert it in debug builds.
// Any thread may call repaint, show, quit, setFullScreen, getFullScreen and PostCarbonEvent,
// and none of them waits for the main thread: repaint marks the window invalid (an atomic
// flag, taken by the idle loop's draw) and, off the main thread, also queues the draw on the
// main queue with the frame as its target; show off the main thread is queued whole. The
// frame's destruction purges what is queued for it. The full-screen flag is atomic; the pane
// list, the focus, the window and the other state flags are main-thread state.
class Frame : public Component {
public:
    TESS_CLASS(Frame, Component);

    Frame();
    ~Frame() override;

    void resize(int w, int h) override;
    // Takes the window's content size as the size and the bounds' size, then repaints.
    void resized() override;
    void onMyDestroy() override;
    // Fills the window with the background.
    void onerase(Graphics& g) override;
    void show(unsigned char on) override;
    bool visible() override;
    void repaint() override;
    // Makes the hidden window, centred on the screen. A negative width asks for the size
    // fitted to the screen's available area (fitToScreen). Answers whether it was made.
    bool create(Component* parent, util::RectangleNM const& rect) override;
    ShadowBuffer* topLevelWindow() const override;
    int handleCarbonEvent(CarbonEvent& event) override;

    // Posts the switch (kEventWexoToggleFullScreen) when `on` differs from the full-screen
    // state.
    virtual void setFullScreen(unsigned char on, unsigned char);
    // Posts the frame's destruction (kEventWexoDestroy), which then runs on the main thread.
    virtual void quit();
    virtual void destroy();
    // Disposes of the host window (the close box).
    virtual void close();
    virtual void activate(unsigned char active);
    virtual void setPosition(int x, int y);

    bool getFullScreen() const { return m_fullScreen.load(); }
    // The full-screen size, which is also the smallest content the window takes; set before
    // create, it holds from the window's making.
    void setFullScreenSize(int width, int height);
    int getFullScreenWidth() const { return m_fullScreenWidth; }
    int getFullScreenHeight() const { return m_fullScreenHeight; }
    // Main thread: the display-mode switch, and the live resize from the grip at (x, y).
    void safeSetFullScreen(unsigned char on);
    void startUserResize(int x, int y);

    // The window's state: whether it takes presses (shown, or activated since, and not
    // deactivated: a keyboard lent to an alert keeps it so), whether it is minimised, whether
    // it is zoomed (maximised).
    bool isActive() const { return m_active; }
    bool isCollapsed() const;
    bool isZoomed() const;
    // Zooms the window out to the screen (maximise) or back to the size the user gave it.
    void zoom(bool out);
    // text is Windows-1252.
    void setTitle(char const* text);

    // Main thread: the pane list, front to back, and the keyboard focus.
    void addPane(Component* pane);
    void removePane(Component* pane);
    // The top-most visible pane that holds the window point; null for none.
    Component* paneAt(int x, int y) const;
    void setKeyboardFocus(Component* pane);
    Component* getKeyboardFocus() const { return m_focus; }

    // The live frame whose post target is `target`; null when there is none.
    static Frame* find(void const* target);
    // The clip steps of kEventWexoLoopClip to kEventWexoStopClip: the clip's safe operation,
    // the semaphore signalled, the clip let go. Main thread.
    static int clipRequest(CarbonEvent& event);
    // The content size that a window asked for as width x height gets on a screen whose
    // available area is availableWidth x availableHeight, with window frame widths of
    // frameWidth (left plus right) and frameHeight (top plus bottom), when the full-screen
    // size is fullScreenWidth x fullScreenHeight.
    static util::Dimension fitToScreen(int width, int height, int availableWidth,
                                       int availableHeight, int frameWidth, int frameHeight,
                                       int fullScreenWidth, int fullScreenHeight);

    // The host's input turned into this frame's events (the window's listener; tests feed it).
    void hostInput(host::WindowInput const& in);
    // Carries out what waits for an idle loop: the draw event of a repaint, then copying the
    // changed pixels to the screen.
    void idle();
    // Main thread: the draw event, when a repaint asked for one.
    void drawIfInvalid();

protected:
    // The mouse steps; the answer is the handler status.
    int mouseEvent(CarbonEvent& event);
    int wexoEvent(CarbonEvent& event);
    int windowEvent(CarbonEvent& event);
    void forgetWindow();
    // The pointer moves with no button held while a press is still open: its release was lost.
    void endLostPress();
    // One step of the grip resize, at the window point (x, y).
    void trackResize(int x, int y);

    std::unique_ptr<host::SdlWindow> m_window;
    lang::Ref<ShadowBuffer> m_buffer;
    bool m_savedDisplayMode = false;
    int m_fullScreenWidth = 640;
    int m_fullScreenHeight = 480;
    bool m_minimumSizeSet = false; // setFullScreenSize was called
    std::atomic<bool> m_fullScreen{false};

private:
    // The three kinds of host input, as hostInput sorts them.
    void hostMouse(host::WindowInput const& in);
    void hostKey(host::WindowInput const& in);
    void hostWindowChange(host::WindowInput const& in);
    friend class Component;

    void sendWindowEvent(unsigned long kind);
    // After the frame's own drawing: each pane that is visible, back to front.
    void drawPanes();
    void repaintTimerAction();
    void installRepaintTimer();

    std::vector<Component*> m_panes; // no references; back to front
    Component* m_focus = nullptr;
    bool m_active = false;
    bool m_keyboardLent = false; // to an alert of the program, since the last activation
    bool m_zoomed = false;
    bool m_collapsed = false;
    std::atomic<bool> m_invalid{false}; // a repaint waits for its draw event
    bool m_buttonDown = false;          // between a press and its release
    Component* m_pressPane = nullptr;   // no reference; the pane that had the press, until its
                                        // release (removePane forgets it)
    bool m_resizing = false;            // a grip resize runs
    int m_resizeX = 0;                  // where it started, and the size then
    int m_resizeY = 0;
    int m_resizeWidth = 0;
    int m_resizeHeight = 0;
    int m_idleHandler = 0;
    int m_repaintTimer = 0;
    int m_repaints = 0;
};

// Whether the window is minimised.
bool IsIconic(ShadowBuffer* window);

} // namespace window
