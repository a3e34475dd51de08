/*
 * Implements the base pane: bounds and size, colours, cursor, drawing, and turning host-style
 * events into the pane's mouse and key callbacks. A pane becomes a control of a frame through
 * create, which registers it with that frame; resize, drawNow and queued events then reach
 * handleCarbonEvent through CarbonEventHandler, which ignores panes without an installed handler.
 * Work from other threads reaches the main thread through host::MainQueue, keyed by the pane's
 * identity so that the destructor can purge it. sendEvent offers an event to the target, then to
 * its frame, then to ApplicationEventHandler, which handles Quit and clip requests.
 */
#include "window/Component.h"

#include "core/HostThreading.h"
#include "core/System.h"
#include "core/TRelease.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/SdlWindow.h"
#include "host/ThemeCursor.h"
#include "window/CPaintDC.h"
#include "window/CarbonEvent.h"
#include "window/Cursor.h"
#include "window/Event.h"
#include "window/Frame.h"
#include "window/GraphicsW.h"
#include "window/WexoEvent.h"

namespace window {

// Shared by every pane, so the host cursor is hidden or shown only when its state actually
// changes.
bool Component::gCursorHidden = false;

Component::Component() : m_foreground(Color::white), m_background(Color::black) {}

Component::~Component() {
    {
        // The cursor is cleared under its mutex because setCursor may write it from another
        // thread.
        std::lock_guard lock(m_cursorMutex);
        m_cursor = nullptr;
    }
    m_handlerInstalled = false;
    // The pane leaves its frame before the frame pointer is cleared, while the pointer is still
    // valid.
    if (m_hasControl && m_frame)
        m_frame->removePane(this);
    m_hasControl = false;
    m_frame = nullptr;
    // Queued events hold a reference to their target, so none can be waiting for this pane;
    // whatever was queued for it by identity only (draws, show changes) goes now.
    host::MainQueue::instance().purge(this);
}

// Only a control pane resizes. The handler copies the new width and height into m_bounds and
// m_size and calls resized; for example, resize(100, 50) leaves size() at 100 by 50.
void Component::resize(int w, int h) {
    TESS_ASSERT_MAIN_THREAD();
    if (!m_hasControl)
        return;
    // The window moves the pane's edges, then tells the pane as the host told a control.
    m_controlBounds.width = w;
    m_controlBounds.height = h;
    CarbonEvent e(kEventClassControl, kEventControlBoundsChanged);
    CarbonEventHandler(e, this);
}

void Component::resized() {}

util::Dimension const& Component::size() const {
    return m_size;
}

util::Dimension Component::getSize() {
    return size();
}

util::RectangleNM& Component::bounds() {
    return m_bounds;
}

util::RectangleNM& Component::getBounds() {
    return bounds();
}

Component* Component::getParent() const {
    return m_parent;
}

bool Component::mouseDown(Event*, int, int) {
    return false;
}

bool Component::mouseUp(Event*, int, int) {
    return false;
}

bool Component::mouseMove(Event*, int, int) {
    return false;
}

bool Component::mouseDrag(Event*, int, int) {
    return false;
}

bool Component::keyDown(Event*, int) {
    return false;
}

bool Component::keyUp(Event*, int) {
    return false;
}

void Component::onMyDestroy() {}

bool Component::action(Event*) {
    return true;
}

// Posted rather than handled directly: on the main thread, handleCarbonEvent gives this pane the
// frame's keyboard focus.
void Component::requestFocus() {
    if (m_hasControl)
        PostCarbonEvent(kEventClassWexo, kEventWexoRequestFocus, kEventPriorityHigh);
}

bool Component::inside(int x, int y) {
    return m_bounds.inside(x, y);
}

void Component::paint(Graphics&) {}

// Fills the pane's whole area with the background colour before paint draws over it.
void Component::update(Graphics& g) {
    g.setColor(m_background);
    g.fillRect(0, 0, m_bounds.width, m_bounds.height);
    paint(g);
}

// On the main thread the pane draws at once; any other thread queues a draw, merged with any draw
// already waiting.
void Component::repaint() {
    if (host::MainThread::isCurrent()) {
        drawNow();
        return;
    }
    postDrawOnce([this] { drawNow(); });
}

// The flag is cleared before draw runs, so a repaint made during the draw queues another one. The
// drop action clears it too, so a purged request does not block every later repaint.
void Component::postDrawOnce(std::function<void()> draw) {
    // However many requests come meanwhile, one draw waits for the main thread.
    if (m_drawQueued.exchange(true))
        return;
    auto clear = [this] { m_drawQueued = false; };
    host::MainQueue::instance().post(
        this,
        [this, draw = std::move(draw)] {
            m_drawQueued = false;
            draw();
        },
        clear);
}

void Component::postToMain(std::function<void()> fn) {
    host::MainQueue::instance().post(this, std::move(fn));
}

// A control pane draws through the handler, which runs update by way of RemoteCallUpdate; a pane
// without a control asks its frame to redraw the whole window.
void Component::drawNow() {
    TESS_ASSERT_MAIN_THREAD();
    if (m_hasControl) {
        // Only a visible pane draws; the window asks it at once.
        if (!visible())
            return;
        CarbonEvent e(kEventClassControl, kEventControlDraw);
        CarbonEventHandler(e, this);
    } else if (m_frame) {
        m_frame->repaint();
    }
}

void Component::onerase(Graphics&) {}

void Component::onwindowchanged() {}

// The exchange makes a repeated request for the current state return without drawing. A pane that
// hides has the frame redraw over it, posted when the caller is off the main thread.
void Component::show(unsigned char on) {
    if (!m_hasControl)
        return;
    bool const shown = on != 0;
    if (m_shown.exchange(shown) == shown)
        return;
    // A pane that appears draws itself; one that goes leaves its area to the window.
    if (shown)
        repaint();
    else if (host::MainThread::isCurrent())
        drawWindow();
    else
        postToMain([this] { drawWindow(); });
}

void Component::drawWindow() {
    if (m_frame)
        m_frame->repaint();
}

bool Component::visible() {
    return m_hasControl && m_shown;
}

// A null cursor is ignored. The id is read before the cursor is stored; off the main thread, a
// SetCursor event carries the id to applyCursor.
void Component::setCursor(Cursor* cursor) {
    if (cursor == nullptr)
        return;
    unsigned long const id = *cursor;
    {
        std::lock_guard lock(m_cursorMutex);
        m_cursor = lang::retainRef(cursor);
    }
    if (!host::MainThread::isCurrent()) {
        auto e = std::make_shared<CarbonEvent>(kEventClassWexo, kEventWexoSetCursor);
        e->setPostTarget(this);
        e->setInt(kEventParamDirectObject, int64_t(id));
        postEvent(e);
        return;
    }
    applyCursor(id);
}

// kNoneId hides the cursor once; any other id first shows it again if it was hidden, then sets it.
void Component::applyCursor(unsigned long id) {
    TESS_ASSERT_MAIN_THREAD();
    if (id == Cursor::kNoneId) {
        if (!gCursorHidden) {
            host::ThemeCursor::hide();
            gCursorHidden = true;
        }
        return;
    }
    if (gCursorHidden) {
        host::ThemeCursor::show();
        gCursorHidden = false;
    }
    Cursor(id).SetCursor();
}

// The pointer is warped, then a synthesized move event carrying the same x and y is given straight
// to mouseMove, without passing through the parents.
void Component::setCursorPosition(int x, int y) {
    TESS_ASSERT_MAIN_THREAD();
    componentToWindowPosition(x, y);
    if (m_frame && m_frame->m_window)
        m_frame->m_window->warpPointer(x, y);
    lang::TRelease<Event> e(new Event(this, Event::kMouseMove, this));
    e->x = x;
    e->y = y;
    e->time = lang::System::currentTimeMillis();
    mouseMove(e, x, y);
}

// Each call makes a new GraphicsW over the top-level window; releaseGraphics does nothing here.
Graphics* Component::getGraphics() {
    return new GraphicsW(topLevelWindow());
}

void Component::releaseGraphics() {}

void Component::setBackground(Color const& c) {
    m_background = c;
}

void Component::setForeground(Color const& c) {
    m_foreground = c;
}

Color& Component::getBackground() {
    return m_background;
}

Color& Component::getForeground() {
    return m_foreground;
}

// Gives 0, 0 when the pane has no frame or the frame has no host window.
util::Point Component::getCursorPosition() {
    TESS_ASSERT_MAIN_THREAD();
    int x = 0, y = 0;
    if (m_frame && m_frame->m_window)
        m_frame->m_window->pointerPosition(x, y);
    return util::Point(x, y);
}

// Compares the pointer position with the range from 0 up to the pane's size; with a size of 100 by
// 50, (99, 49) is inside and (100, 0) is not.
bool Component::containsCursor() {
    util::Point p = getCursorPosition();
    return p.x >= 0 && p.x < m_size.width && p.y >= 0 && p.y < m_size.height;
}

// The pane takes its parent's background and leaves any earlier frame. It becomes a control only
// when the parent's frame has a host window, and then starts hidden. Bounds, size and parent are
// recorded in every case.
bool Component::create(Component* parent, util::RectangleNM const& rect) {
    TESS_ASSERT_MAIN_THREAD();
    if (parent)
        setBackground(parent->getBackground());
    if (m_hasControl && m_frame)
        m_frame->removePane(this);
    m_hasControl = false;
    Frame* window = parent ? parent->frame() : nullptr;
    if (window && window->m_window) {
        m_frame = window;
        m_hasControl = true;
        m_shown = false;
        m_controlBounds = rect;
        m_handlerInstalled = true;
        window->addPane(this);
    }
    m_bounds = rect;
    m_size = util::Dimension(rect.width, rect.height);
    m_parent = parent;
    return m_handlerInstalled;
}

// Walks up the parent chain; a pane that has no parent gives null.
ShadowBuffer* Component::topLevelWindow() const {
    return m_parent ? m_parent->topLevelWindow() : nullptr;
}

void Component::PostCarbonEvent(unsigned long eventClass, unsigned long kind, short) {
    auto e = std::make_shared<CarbonEvent>(eventClass, kind);
    e->setPostTarget(this);
    postEvent(e);
}

void Component::PostCarbonEvent(unsigned long eventClass, unsigned long kind, unsigned long name,
                                void* param, short) {
    auto e = std::make_shared<CarbonEvent>(eventClass, kind);
    e->setPostTarget(this);
    e->setPointer(name, param);
    postEvent(e);
}

// The four numbers travel under the parameter names int1 to int4.
void Component::PostCarbonEvent(unsigned long eventClass, unsigned long kind, int int1, int int2,
                                int int3, int int4, short) {
    auto e = std::make_shared<CarbonEvent>(eventClass, kind);
    e->setPostTarget(this);
    e->setInt(fourCharCode("int1"), int1);
    e->setInt(fourCharCode("int2"), int2);
    e->setInt(fourCharCode("int3"), int3);
    e->setInt(fourCharCode("int4"), int4);
    postEvent(e);
}

// Missing parameters read as 0. A key up goes only to this pane and always answers noErr; a key
// down bubbles up through the parents until one keyDown returns true. A repeat is marked with a
// click count of 2.
int Component::keyEvent(CarbonEvent& event) {
    int64_t character = 0, code = 0, modifiers = 0;
    event.getInt(kEventParamKeyMacCharCodes, character);
    event.getInt(kEventParamKeyCode, code);
    event.getInt(kEventParamKeyModifiers, modifiers);
    bool const down = event.getKind() != kEventRawKeyUp;
    lang::TRelease<Event> e(new Event(this, down ? Event::kKeyDown : Event::kKeyUp, this));
    e->time = lang::System::currentTimeMillis();
    int const key = Event::keyValue((unsigned char)character, unsigned(code), down);
    e->key = key;
    if (!down) {
        keyUp(e, key);
        return noErr;
    }
    e->modifiers = Event::keyDownModifiers(unsigned(modifiers));
    e->clicks = event.getKind() == kEventRawKeyRepeat ? 2 : 1;
    for (Component* p = this; p != nullptr; p = p->getParent())
        if (p->keyDown(e, key))
            return noErr;
    return eventNotHandledErr;
}

int Component::handleCarbonEvent(CarbonEvent& event) {
    unsigned long const kind = event.getKind();
    switch (event.getClass()) {
    case kEventClassControl:
        if (kind == kEventControlBoundsChanged) {
            m_size.width = m_bounds.width = m_controlBounds.width;
            m_size.height = m_bounds.height = m_controlBounds.height;
            resized();
            // Answering not handled lets sendEvent pass the change on to the frame and then to the
            // application handler.
            return eventNotHandledErr;
        }
        if (kind == kEventControlDraw) {
            // Drawing runs through CallFromMainTask, which calls RemoteCallUpdate with this pane.
            CallFromMainTask(RemoteCallUpdate, this);
            return noErr;
        }
        if (kind == kEventControlGetFocusPart) {
            // The part is written back into the event, where the caller reads it.
            event.setInt(kEventParamControlPart, 129);
            return noErr;
        }
        if (kind == kEventControlSetFocusPart)
            return noErr;
        return eventNotHandledErr;
    case kEventClassKeyboard:
        if (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat || kind == kEventRawKeyUp)
            return keyEvent(event);
        return eventNotHandledErr;
    case kEventClassWexo:
        if (kind == kEventWexoSetCursor) {
            int64_t id = 0;
            event.getInt(kEventParamDirectObject, id);
            applyCursor((unsigned long)id);
            return noErr;
        }
        if (kind == kEventWexoRequestFocus) {
            // Only a pane registered as a control of a frame can take focus.
            if (!m_hasControl || m_frame == nullptr)
                return eventNotHandledErr;
            m_frame->setKeyboardFocus(this);
            return noErr;
        }
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

// A null pane, or one whose handler is not installed, is treated as not handled.
int Component::CarbonEventHandler(CarbonEvent& event, void* component) {
    auto* c = static_cast<Component*>(component);
    if (c == nullptr || !c->m_handlerInstalled)
        return eventNotHandledErr;
    return c->handleCarbonEvent(event);
}

void* Component::RemoteCallUpdate(void* component) {
    TESS_ASSERT_MAIN_THREAD();
    auto* c = static_cast<Component*>(component);
    // TRelease releases both the paint record and the graphics when update returns.
    lang::TRelease<CPaintDC> dc(new CPaintDC(c->topLevelWindow()));
    lang::TRelease<GraphicsW> g(new GraphicsW(dc.get()));
    c->update(*g);
    return nullptr;
}

// Target and frame are retained during their handlers, so a handler that drops the last outside
// reference does not destroy the object mid-call. The order is target, then its frame, then the
// application.
int Component::sendEvent(CarbonEvent& event, Component* target) {
    TESS_ASSERT_MAIN_THREAD();
    int status = eventNotHandledErr;
    if (target) {
        auto keepTarget = lang::retainRef(target);
        status = CarbonEventHandler(event, target);
        Frame* window = target->m_frame;
        if (status == eventNotHandledErr && window && window != target) {
            auto keepWindow = lang::retainRef(window);
            status = CarbonEventHandler(event, window);
        }
    }
    if (status == eventNotHandledErr)
        status = ApplicationEventHandler(event);
    return status;
}

// The event is queued under its target's identity, so purging that identity removes it. If no held
// target remains, delivery finds the frame by that identity; a null result still reaches the
// application handler.
bool Component::postEvent(std::shared_ptr<CarbonEvent> event) {
    void const* id = event->getPostTargetId();
    auto run = [event] {
        Component* target = event->getPostTarget();
        if (target == nullptr)
            target = Frame::find(event->getPostTargetId());
        sendEvent(*event, target);
    };
    // A poster may wait on the event's semaphore: an event that never runs still signals it.
    auto drop = [event] {
        if (auto* s = static_cast<OpaqueMPSemaphoreID*>(event->getPointer(kEventParamSemaphore)))
            SignalSemaphore(s);
    };
    return host::MainQueue::instance().post(id, std::move(run), std::move(drop));
}

int ApplicationEventHandler(CarbonEvent& event) {
    unsigned long const kind = event.getKind();
    if (event.getClass() == kEventClassCommand && kind == kEventCommandProcess) {
        int64_t command = 0;
        if (event.getInt(kEventParamDirectObject, command) &&
            (unsigned long)command == kHICommandQuit) {
            host::EventLoop::quit();
            return noErr;
        }
        return eventNotHandledErr;
    }
    // Clip request kinds form a range, and every kind in it goes to Frame::clipRequest.
    if (event.getClass() == kEventClassWexo && kind >= kEventWexoLoopClip &&
        kind <= kEventWexoStopClip)
        return Frame::clipRequest(event);
    return eventNotHandledErr;
}

} // namespace window
