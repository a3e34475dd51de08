#pragma once

#include "core/ClassDecl.h"
#include "core/Dimension.h"
#include "core/Object.h"
#include "core/Point.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "window/Color.h"
#include "window/Receiver.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace window {

class CarbonEvent;
class Cursor;
class Event;
class Frame;
class Graphics;
class ShadowBuffer;

// A pane: a rectangle of the top-level window that draws itself, takes mouse and key input as
// Event objects through its virtual operations and can be asked to repaint. Panes sit side by
// side in their window, in window coordinates; the frame hands mouse events to the top-most
// visible pane under the pointer and key events to the pane with keyboard focus, whose key
// downs travel on to its parents until one takes them.
//
// Work that must happen on the main thread (cursor changes, keyboard focus) is posted as
// events of the class 'Wexo' to the main queue; a queued event holds a reference to its
// target, so it never reaches a pane that has gone.
//
// Threads: a pane is made, created, resized and destroyed (its last reference released) on the
// main thread, where its event handling and all of its drawing run. Any thread may call show,
// visible, repaint, hasControl, setCursor, requestFocus and PostCarbonEvent, and none of them
// waits for the main thread, so a worker may call them while it holds a lock that the main
// thread wants. The flags they read and write (shown, placed in a window, a draw queued) are
// atomic; the drawing that show and repaint ask for is posted to the main queue with the pane
// as its target, at most one draw per pane at a time, and the pane's destruction purges what
// is still queued for it. On the main thread repaint draws at once. m_cursorMutex guards the
// held cursor. Everything else (bounds, size, parent, frame, colours) and gCursorHidden is
// main-thread state.
class Component : public lang::Object, public Receiver {
public:
    TESS_CLASS(Component, lang::Object);

    Component();
    ~Component() override;
    Component(Component const&) = delete;
    Component& operator=(Component const&) = delete;

    virtual void resize(int w, int h);
    // After a size change: nothing here.
    virtual void resized();
    virtual util::Dimension const& size() const;
    virtual util::Dimension getSize();
    virtual util::RectangleNM& bounds();
    virtual util::RectangleNM& getBounds();
    virtual Component* getParent() const;
    // Input; a plain pane takes nothing.
    virtual bool mouseDown(Event* e, int x, int y);
    virtual bool mouseUp(Event* e, int x, int y);
    virtual bool mouseMove(Event* e, int x, int y);
    virtual bool mouseDrag(Event* e, int x, int y);
    virtual bool keyDown(Event* e, int key);
    virtual bool keyUp(Event* e, int key);
    virtual void onMyDestroy();
    bool action(Event* e) override;
    // Posts a focus request (kEventWexoRequestFocus) for the main thread.
    virtual void requestFocus();
    virtual bool inside(int x, int y);
    virtual void paint(Graphics& g);
    // Fills the pane with the background, then paints it.
    virtual void update(Graphics& g);
    // Draws the visible pane through its update: at once on the main thread; from any other
    // thread the drawing is queued for the main thread and the call returns at once.
    virtual void repaint();
    virtual void onerase(Graphics& g);
    virtual void onwindowchanged();
    // Any thread. A pane that appears draws itself; one that goes has the window drawn.
    virtual void show(unsigned char on);
    virtual bool visible();
    // Any thread; off the main thread the change is posted (kEventWexoSetCursor) and happens
    // there.
    virtual void setCursor(Cursor* cursor);
    // Moves the pointer there and tells the pane of it with a move event.
    virtual void setCursorPosition(int x, int y);
    // A new context on the window; the caller owns its one reference.
    virtual Graphics* getGraphics();
    virtual void releaseGraphics();
    virtual void setBackground(Color const& c);
    virtual void setForeground(Color const& c);
    virtual Color& getBackground();
    virtual Color& getForeground();
    virtual util::Point getCursorPosition();
    virtual bool containsCursor();
    // Places the hidden pane at rect of the parent's window.
    virtual bool create(Component* parent, util::RectangleNM const& rect);
    // The window's pixels that the pane draws into; null outside a window.
    virtual ShadowBuffer* topLevelWindow() const;
    // Post an event of the class and kind, with the pane as its target, to the main queue.
    virtual void PostCarbonEvent(unsigned long eventClass, unsigned long kind, short priority);
    virtual void PostCarbonEvent(unsigned long eventClass, unsigned long kind, unsigned long name,
                                 void* param, short priority);
    virtual void PostCarbonEvent(unsigned long eventClass, unsigned long kind, int int1, int int2,
                                 int int3, int int4, short priority);
    // The pane's event dispatch: noErr when handled, eventNotHandledErr otherwise.
    virtual int handleCarbonEvent(CarbonEvent& event);

    // Null: this host keeps no native handle.
    void* GetHwnd() const { return nullptr; }
    // Pane coordinates are window coordinates: both leave the values as they are.
    void controlToComponentPosition(int&, int&) {}
    void componentToWindowPosition(int&, int&) {}
    // Whether the pane has a place in a window (create made it, and the window is still there);
    // a frame has none.
    bool hasControl() const { return m_hasControl.load(); }
    // The frame whose window the pane sits in (the frame itself for a frame); null outside one.
    Frame* frame() const { return m_frame; }

    // The handler of every pane and frame: the component's handleCarbonEvent.
    static int CarbonEventHandler(CarbonEvent& event, void* component);
    // Main thread: draws the component through its update on a paint pass over its window.
    static void* RemoteCallUpdate(void* component);
    // Main thread: hands the event to its target, then to the target's window, then to the
    // application, until one handles it.
    static int sendEvent(CarbonEvent& event, Component* target);
    // Any thread: queues the event for its post target on the main queue. An event that is
    // dropped instead (its target went, or the loop has ended) signals its 'SEMA' semaphore.
    static bool postEvent(std::shared_ptr<CarbonEvent> event);

    // The pointer is hidden by the cursor `none`.
    static bool gCursorHidden;

protected:
    // The cursor steps of kEventWexoSetCursor, on the main thread.
    void applyCursor(unsigned long id);
    // The key steps, starting at this pane.
    int keyEvent(CarbonEvent& event);
    bool m_handlerInstalled = false;
    Component* m_parent = nullptr; // no reference
    util::Dimension m_size;
    util::RectangleNM m_bounds;
    util::RectangleNM m_controlBounds; // where the window holds the pane
    Color m_foreground;
    Color m_background;
    std::atomic<bool> m_shown{false}; // the pane's own visibility
    std::atomic<bool> m_hasControl{false};
    std::atomic<bool> m_drawQueued{false}; // a draw waits in the main queue
    Frame* m_frame = nullptr; // no reference: a frame and its panes forget each other as they go

    // Any thread: queues fn for the main thread under the pane as target (purged with it).
    void postToMain(std::function<void()> fn);
    // Any thread: queues draw for the main thread under the pane as target unless a draw of
    // the pane already waits there (m_drawQueued); the flag clears when it runs or is dropped.
    void postDrawOnce(std::function<void()> draw);

private:
    friend class Frame;

    // Main thread: what repaint does, at once; the window drawn where a hidden pane was.
    void drawNow();
    void drawWindow();

    std::mutex m_cursorMutex;
    lang::Ref<Cursor> m_cursor; // the cursor last set
};

// The application's own handling of what no window handled: the Quit command ends the event
// loop; sound requests for no window are carried out all the same. Main thread.
int ApplicationEventHandler(CarbonEvent& event);

} // namespace window
