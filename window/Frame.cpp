#include "window/Frame.h"

#include "core/HostThreading.h"
#include "core/PlatformIndependent.h"
#include "core/Region.h"
#include "core/System.h"
#include "core/TRelease.h"
#include "host/Alert.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/PixmanRegion.h"
#include "host/SdlWindow.h"
#include "host/SoundRequest.h"
#include "host/ThemeCursor.h"
#include "host/Windows1252.h"
#include "window/AudioClip.h"
#include "window/CarbonEvent.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/ShadowBuffer.h"
#include "window/WexoEvent.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace window {
namespace {

// The largest content a grip resize makes.
constexpr int kMaxUserSize = 16384;
// The repaint timer after a full-screen switch: every 0.25 s, 31 runs.
constexpr int64_t kRepaintIntervalMs = 250;
constexpr int kRepaintRuns = 31;

// hostMouse and hostKey index their tables of event kinds from the first input kind of each
// group: the groups must keep their order in WindowInput::Kind.
static_assert(host::WindowInput::kMouseUp == host::WindowInput::kMouseDown + 1 &&
                  host::WindowInput::kMouseMoved == host::WindowInput::kMouseDown + 2 &&
                  host::WindowInput::kMouseDragged == host::WindowInput::kMouseDown + 3,
              "the mouse kinds in the order of hostMouse's table");
static_assert(host::WindowInput::kKeyRepeat == host::WindowInput::kKeyDown + 1 &&
                  host::WindowInput::kKeyUp == host::WindowInput::kKeyDown + 2,
              "the key kinds in the order of hostKey's table");

// Frames whose window exists or existed: main-thread state.
std::vector<Frame*>& liveFrames() {
    static std::vector<Frame*> frames;
    return frames;
}

} // namespace

Frame::Frame() {
    m_frame = this;
}

Frame::~Frame() {
    forgetWindow();
    m_handlerInstalled = false;
    for (Component* pane : m_panes) {
        pane->m_hasControl = false;
        pane->m_frame = nullptr;
    }
    m_panes.clear();
    m_focus = nullptr;
    auto& frames = liveFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    void const* self = this;
    gTarget.compare_exchange_strong(self, nullptr);
    // Sound requests name the frame without holding it: they go with it.
    host::MainQueue::instance().purge(this);
    m_buffer = nullptr;
}

util::Dimension Frame::fitToScreen(int width, int height, int availableWidth, int availableHeight,
                                   int frameWidth, int frameHeight, int fullScreenWidth,
                                   int fullScreenHeight) {
    if (availableWidth > width && availableHeight > height)
        return util::Dimension(width, height);
    if (availableWidth > fullScreenWidth)
        availableWidth -= 4;
    if (availableHeight > fullScreenHeight)
        availableHeight -= 4;
    availableWidth -= frameWidth;
    availableHeight -= frameHeight;
    return util::Dimension(std::min(width, availableWidth), std::min(height, availableHeight));
}

bool Frame::create(Component*, util::RectangleNM const& rect) {
    TESS_ASSERT_MAIN_THREAD();
    int width = std::abs(rect.width), height = std::abs(rect.height);
    std::unique_ptr<host::SdlWindow> window = host::SdlWindow::create(
        rect.x, rect.y, width, height, [this](host::WindowInput const& in) { hostInput(in); });
    if (!window)
        return false;
    forgetWindow();
    m_window = std::move(window);
    if (rect.width < 0) {
        util::RectangleNM available;
        platform_independent::GetAvailableScreenSize(available);
        int left = 0, top = 0, right = 0, bottom = 0;
        m_window->borders(left, top, right, bottom);
        util::Dimension fitted =
            fitToScreen(width, height, available.width, available.height, left + right,
                        top + bottom, m_fullScreenWidth, m_fullScreenHeight);
        width = std::max(fitted.width, 1);
        height = std::max(fitted.height, 1);
        m_window->setContentSize(width, height);
    }
    if (m_minimumSizeSet) {
        // A minimum set before the window existed holds from its making (SDL grows the
        // window to it); layouts divide by what is left over it.
        m_window->setMinimumContentSize(m_fullScreenWidth, m_fullScreenHeight);
        width = std::max(width, m_fullScreenWidth);
        height = std::max(height, m_fullScreenHeight);
        m_window->setContentSize(width, height);
    }
    m_bounds = util::RectangleNM(rect.x, rect.y, width, height);
    m_size = util::Dimension(width, height);
    if (m_buffer)
        m_buffer->resize(width, height);
    else
        m_buffer = lang::adoptRef(new ShadowBuffer(width, height));
    m_window->centre();
    m_handlerInstalled = true;
    auto& frames = liveFrames();
    if (std::find(frames.begin(), frames.end(), this) == frames.end())
        frames.push_back(this);
    m_idleHandler = host::EventLoop::addIdleHandler([this] { idle(); });
    void const* none = nullptr;
    gTarget.compare_exchange_strong(none, this);
    return true;
}

void Frame::forgetWindow() {
    TESS_ASSERT_MAIN_THREAD();
    if (m_idleHandler)
        host::EventLoop::removeIdleHandler(m_idleHandler);
    m_idleHandler = 0;
    if (m_repaintTimer)
        host::EventLoop::removeTimer(m_repaintTimer);
    m_repaintTimer = 0;
    m_window.reset();
    m_active = false;
    m_keyboardLent = false;
    m_resizing = false;
}

void Frame::close() {
    forgetWindow();
}

void Frame::resize(int w, int h) {
    TESS_ASSERT_MAIN_THREAD();
    if (m_window)
        m_window->setContentSize(w, h);
}

void Frame::resized() {
    TESS_ASSERT_MAIN_THREAD();
    if (m_window) {
        int w = 0, h = 0;
        m_window->contentSize(w, h);
        m_size.width = m_bounds.width = w;
        m_size.height = m_bounds.height = h;
        if (m_buffer)
            m_buffer->resize(w, h);
    }
    repaint();
}

void Frame::onMyDestroy() {}

void Frame::onerase(Graphics& g) {
    g.setColor(getBackground());
    g.fillRect(0, 0, m_bounds.width, m_bounds.height);
}

void Frame::show(unsigned char on) {
    if (!host::MainThread::isCurrent()) {
        postToMain([this, on] { show(on); });
        return;
    }
    if (!m_window)
        return;
    if (on) {
        m_window->show();
        // Without a window manager no focus event comes: a shown window takes presses.
        m_active = true;
        m_invalid = true;
    } else {
        m_window->hide();
        m_active = false;
        m_keyboardLent = false;
    }
}

bool Frame::visible() {
    TESS_ASSERT_MAIN_THREAD();
    return m_window && m_window->isShown();
}

void Frame::repaint() {
    // As the old host did for an invalid window: one draw event when the loop goes idle.
    m_invalid = true;
    if (host::MainThread::isCurrent())
        return;
    // From another thread the loop may be asleep, or the main thread in a wait that serves only
    // the main queue: the draw goes there too, one at a time however many requests come.
    postDrawOnce([this] { drawIfInvalid(); });
}

void Frame::drawIfInvalid() {
    TESS_ASSERT_MAIN_THREAD();
    if (m_window && m_invalid.exchange(false))
        sendWindowEvent(kEventWindowDrawContent);
}

ShadowBuffer* Frame::topLevelWindow() const {
    return m_buffer;
}

void Frame::setPosition(int x, int y) {
    TESS_ASSERT_MAIN_THREAD();
    if (m_window)
        m_window->setPosition(x, y);
}

void Frame::setTitle(char const* text) {
    TESS_ASSERT_MAIN_THREAD();
    if (m_window && text)
        m_window->setTitle(host::Windows1252::toUtf8(text, std::strlen(text)));
}

void Frame::activate(unsigned char) {}

void Frame::destroy() {}

void Frame::quit() {
    PostCarbonEvent(kEventClassWexo, kEventWexoDestroy, kEventPriorityHigh);
}

void Frame::setFullScreen(unsigned char on, unsigned char) {
    if ((on != 0) != m_fullScreen)
        PostCarbonEvent(kEventClassWexo, kEventWexoToggleFullScreen, kEventPriorityHigh);
}

void Frame::setFullScreenSize(int width, int height) {
    TESS_ASSERT_MAIN_THREAD();
    m_fullScreenWidth = width;
    m_fullScreenHeight = height;
    m_minimumSizeSet = true;
    if (m_window)
        m_window->setMinimumContentSize(width, height);
}

bool Frame::isCollapsed() const {
    return m_window && (m_collapsed || m_window->isMinimised());
}

bool Frame::isZoomed() const {
    return m_window && m_zoomed;
}

void Frame::zoom(bool out) {
    TESS_ASSERT_MAIN_THREAD();
    if (!m_window)
        return;
    m_zoomed = out;
    if (out)
        m_window->maximise();
    else
        m_window->restore();
}

// ---- panes

void Frame::addPane(Component* pane) {
    TESS_ASSERT_MAIN_THREAD();
    if (std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
        m_panes.push_back(pane);
}

void Frame::removePane(Component* pane) {
    TESS_ASSERT_MAIN_THREAD();
    m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pane), m_panes.end());
    if (m_focus == pane)
        m_focus = nullptr;
    if (m_pressPane == pane)
        m_pressPane = nullptr;
}

Component* Frame::paneAt(int x, int y) const {
    TESS_ASSERT_MAIN_THREAD();
    for (auto it = m_panes.rbegin(); it != m_panes.rend(); ++it)
        if ((*it)->visible() && (*it)->m_controlBounds.inside(x, y))
            return *it;
    return nullptr;
}

void Frame::setKeyboardFocus(Component* pane) {
    TESS_ASSERT_MAIN_THREAD();
    if (pane == nullptr || std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        m_focus = pane;
}

Frame* Frame::find(void const* target) {
    if (target == nullptr)
        return nullptr;
    for (Frame* f : liveFrames())
        if (f == target)
            return f;
    return nullptr;
}

bool IsIconic(ShadowBuffer* window) {
    if (window == nullptr)
        return false;
    for (Frame* f : liveFrames())
        if (f->topLevelWindow() == window)
            return f->isCollapsed();
    return false;
}

// ---- host input

void Frame::sendWindowEvent(unsigned long kind) {
    CarbonEvent e(kEventClassWindow, kind);
    sendEvent(e, this);
}

void Frame::drawPanes() {
    // A pane's drawing may hide, add or release panes: draw from a held copy of the list, and
    // only the panes that are still here and visible when their turn comes.
    std::vector<lang::Ref<Component>> shown;
    for (Component* pane : m_panes)
        if (pane->visible())
            shown.push_back(lang::retainRef(pane));
    for (lang::Ref<Component> const& pane : shown)
        if (pane->m_frame == this)
            pane->drawNow(); // the pane's draw event, as the host sent it to each control
}

void Frame::hostInput(host::WindowInput const& in) {
    TESS_ASSERT_MAIN_THREAD();
    using In = host::WindowInput;
    switch (in.kind) {
    case In::kMouseDown:
    case In::kMouseUp:
    case In::kMouseMoved:
    case In::kMouseDragged:
        hostMouse(in);
        break;
    case In::kKeyDown:
    case In::kKeyRepeat:
    case In::kKeyUp:
        hostKey(in);
        break;
    case In::kQuit: {
        CarbonEvent e(kEventClassCommand, kEventCommandProcess);
        e.setInt(kEventParamDirectObject, int64_t(kHICommandQuit));
        sendEvent(e, this);
        break;
    }
    default:
        hostWindowChange(in);
        break;
    }
}

void Frame::hostMouse(host::WindowInput const& in) {
    using In = host::WindowInput;
    static constexpr unsigned long kKinds[] = {kEventMouseDown, kEventMouseUp, kEventMouseMoved,
                                               kEventMouseDragged};
    CarbonEvent e(kEventClassMouse, kKinds[in.kind - In::kMouseDown]);
    e.setPoint(kEventParamMouseLocation, in.x, in.y);
    e.setInt(kEventParamKeyModifiers, in.modifiers);
    if (in.kind != In::kMouseMoved)
        e.setInt(kEventParamMouseButton, in.button);
    if (in.kind == In::kMouseDown)
        e.setInt(kEventParamClickCount, in.clicks);
    sendEvent(e, this);
}

void Frame::hostKey(host::WindowInput const& in) {
    using In = host::WindowInput;
    static constexpr unsigned long kKinds[] = {kEventRawKeyDown, kEventRawKeyRepeat,
                                               kEventRawKeyUp};
    CarbonEvent e(kEventClassKeyboard, kKinds[in.kind - In::kKeyDown]);
    e.setInt(kEventParamKeyMacCharCodes, in.character);
    e.setInt(kEventParamKeyCode, in.virtualKey);
    e.setInt(kEventParamKeyModifiers, in.modifiers);
    // Keys go to the pane with keyboard focus, and on to the window when it leaves them.
    sendEvent(e, m_focus ? m_focus : this);
}

void Frame::hostWindowChange(host::WindowInput const& in) {
    using In = host::WindowInput;
    switch (in.kind) {
    case In::kShown:
        m_invalid = true;
        break;
    case In::kActivated:
        m_active = true;
        m_keyboardLent = false;
        sendWindowEvent(kEventWindowActivated);
        break;
    case In::kDeactivated:
        // The keyboard that an alert of the program takes (a notice over the game) is only
        // lent: the player has not left, and the window stays active. It is lost when the
        // window did not have it, or had lent it already and the alert lost it to another
        // program.
        if (m_active && !m_keyboardLent && host::Alert::isUp()) {
            m_keyboardLent = true;
            break;
        }
        m_active = false;
        m_keyboardLent = false;
        sendWindowEvent(kEventWindowDeactivated);
        break;
    case In::kMoved:
        sendWindowEvent(kEventWindowBoundsChanged);
        break;
    case In::kResized:
        sendWindowEvent(kEventWindowBoundsChanged);
        // A grip resize ends with one resized(); a size already taken comes back from SDL late.
        if (!m_resizing && (in.width != m_size.width || in.height != m_size.height))
            sendWindowEvent(kEventWindowResizeCompleted);
        break;
    case In::kMinimised:
        m_collapsed = true;
        sendWindowEvent(kEventWindowCollapsed);
        break;
    case In::kRestored:
        if (m_collapsed) {
            m_collapsed = false;
            sendWindowEvent(kEventWindowExpanded);
        } else {
            m_zoomed = false;
        }
        break;
    case In::kMaximised:
        m_zoomed = true;
        break;
    case In::kCloseBox:
        sendWindowEvent(kEventWindowClose);
        break;
    default:
        break; // kExposed: the window copies all of the buffer again by itself
    }
}

void Frame::idle() {
    TESS_ASSERT_MAIN_THREAD();
    drawIfInvalid();
    if (!m_window)
        return; // none, or the drawing closed it
    if (m_buffer == nullptr)
        return;
    util::Region dirty;
    m_buffer->takeDirty(dirty);
    std::vector<host::SdlWindow::Rect> rects;
    if (host::PixmanRegion* region = dirty.getHandle())
        for (host::PixmanRegion::Box const& b : region->boxes())
            rects.push_back(
                host::SdlWindow::Rect{b.left, b.top, b.right - b.left, b.bottom - b.top});
    m_window->present(m_buffer->getPixels(), m_buffer->getRowWords(), m_buffer->getWidth(),
                      m_buffer->getHeight(), rects);
}

// ---- dispatch

int Frame::handleCarbonEvent(CarbonEvent& event) {
    TESS_ASSERT_MAIN_THREAD();
    int status = eventNotHandledErr;
    switch (event.getClass()) {
    case kEventClassWindow:
        status = windowEvent(event);
        break;
    case kEventClassMouse:
        status = mouseEvent(event);
        break;
    case kEventClassWexo:
        status = wexoEvent(event);
        break;
    default:
        break; // commands: no menus here; keys: the pane's steps below
    }
    if (status != eventNotHandledErr)
        return status;
    return Component::handleCarbonEvent(event);
}

int Frame::windowEvent(CarbonEvent& event) {
    switch (event.getKind()) {
    case kEventWindowDrawContent:
        CallFromMainTask(RemoteCallUpdate, this);
        drawPanes();
        return noErr;
    case kEventWindowActivated:
        activate(1);
        return noErr;
    case kEventWindowDeactivated:
        activate(0);
        return noErr;
    case kEventWindowBoundsChanged:
        if (gCursorHidden) {
            host::ThemeCursor::show();
            gCursorHidden = false;
        }
        return eventNotHandledErr;
    case kEventWindowResizeCompleted:
    case kEventWindowZoomed:
        resized();
        return noErr;
    case kEventWindowCollapsed:
    case kEventWindowExpanded:
        onwindowchanged();
        return noErr;
    case kEventWindowClose:
        close();
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

int Frame::wexoEvent(CarbonEvent& event) {
    switch (event.getKind()) {
    case kEventWexoToggleFullScreen:
        safeSetFullScreen(!getFullScreen());
        return noErr;
    case kEventWexoLoopClip:
    case kEventWexoPauseClip:
    case kEventWexoPlayClip:
    case kEventWexoStopClip:
        return clipRequest(event);
    case kEventWexoDestroy:
        destroy();
        return noErr;
    case kEventWexoStartResize: {
        int x = 0, y = 0;
        event.getPoint(kEventParamMouseLocation, x, y);
        startUserResize(x, y);
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

int Frame::clipRequest(CarbonEvent& event) {
    lang::Object* o = event.getObject(kEventParamDirectObject);
    AudioClip* clip = o && o->typeof("AudioClip") ? static_cast<AudioClip*>(o) : nullptr;
    auto* semaphore = static_cast<OpaqueMPSemaphoreID*>(event.getPointer(kEventParamSemaphore));
    unsigned long const kind = event.getKind();
    host::SoundRequest::carryOut(
        semaphore,
        [clip, kind] {
            if (clip)
                clip->carryOut(kind);
        },
        [&event] { event.setObject(kEventParamDirectObject, nullptr); });
    return noErr;
}

int Frame::mouseEvent(CarbonEvent& event) {
    int x = 0, y = 0;
    int64_t modifiers = 0, button = 0, clicks = 0;
    event.getPoint(kEventParamMouseLocation, x, y);
    event.getInt(kEventParamKeyModifiers, modifiers);
    event.getInt(kEventParamMouseButton, button);
    event.getInt(kEventParamClickCount, clicks);
    unsigned long const kind = event.getKind();
    if (kind == kEventMouseMoved && m_buttonDown)
        endLostPress();
    if (kind == kEventMouseDown) {
        m_buttonDown = true;
        m_pressPane = nullptr;
    }
    if (m_resizing) {
        // The grip resize takes the pointer until the release.
        trackResize(x, y);
        if (kind == kEventMouseUp) {
            m_buttonDown = false;
            m_resizing = false;
            resized();
        }
        return noErr;
    }
    // While the button is held, the pane that had the press has the pointer wherever it goes,
    // past the window's edges too, up to and with the release.
    Component* pane = nullptr;
    if (m_buttonDown && (kind == kEventMouseDragged || kind == kEventMouseUp))
        pane = m_pressPane;
    if (pane == nullptr)
        pane = paneAt(x, y);
    if (kind == kEventMouseUp) {
        m_buttonDown = false;
        m_pressPane = nullptr;
    }
    if (pane == nullptr)
        return eventNotHandledErr;
    auto keep = lang::retainRef(pane);
    x -= pane->m_controlBounds.x;
    y -= pane->m_controlBounds.y;
    auto make = [this, x, y](int id, int bits) {
        auto* e = new Event(this, id, this);
        e->x = x;
        e->y = y;
        e->modifiers = bits;
        e->time = lang::System::currentTimeMillis();
        return e;
    };
    unsigned const word = unsigned(modifiers);
    switch (kind) {
    case kEventMouseDown: {
        if (!m_active)
            return eventNotHandledErr;
        m_pressPane = pane;
        lang::TRelease<Event> e(make(Event::kMouseDown, Event::mouseModifiers(word, int(button))));
        e->clicks = int(clicks);
        pane->mouseDown(e, x, y);
        return eventNotHandledErr; // the host's own handling of the press goes on
    }
    case kEventMouseUp: {
        {
            lang::TRelease<Event> e(
                make(Event::kMouseUp, Event::mouseModifiers(word, int(button))));
            pane->mouseUp(e, x, y);
        }
        lang::TRelease<Event> move(make(Event::kMouseMove, 0));
        pane->mouseMove(move, x, y);
        return noErr;
    }
    case kEventMouseMoved: {
        lang::TRelease<Event> e(make(Event::kMouseMove, Event::mouseModifiers(word, 0)));
        pane->mouseMove(e, x, y);
        return noErr;
    }
    case kEventMouseDragged: {
        lang::TRelease<Event> e(make(Event::kMouseDrag, Event::mouseModifiers(word, int(button))));
        pane->mouseDrag(e, x, y);
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

void Frame::endLostPress() {
    // A move without the button after a press whose release never came here (let go over
    // another program's window, or while the pointer was not the window's): the press is over.
    m_buttonDown = false;
    m_pressPane = nullptr;
    if (m_resizing) {
        m_resizing = false;
        resized();
    }
}

// ---- resizing and full screen

void Frame::startUserResize(int x, int y) {
    TESS_ASSERT_MAIN_THREAD();
    if (!m_window)
        return;
    if (!m_buttonDown) {
        resized(); // released already: the resize is over before it began
        return;
    }
    m_resizing = true;
    m_resizeX = x;
    m_resizeY = y;
    m_window->contentSize(m_resizeWidth, m_resizeHeight);
}

void Frame::trackResize(int x, int y) {
    if (!m_window)
        return;
    int const w = std::clamp(m_resizeWidth + (x - m_resizeX), m_fullScreenWidth, kMaxUserSize);
    int const h = std::clamp(m_resizeHeight + (y - m_resizeY), m_fullScreenHeight, kMaxUserSize);
    m_window->setContentSize(w, h);
}

void Frame::safeSetFullScreen(unsigned char on) {
    TESS_ASSERT_MAIN_THREAD();
    if (!m_window)
        return;
    if (on) {
        if (m_window->setFullScreen(true, m_fullScreenWidth, m_fullScreenHeight)) {
            m_savedDisplayMode = true;
            m_fullScreen = true;
        }
    } else if (m_savedDisplayMode) {
        m_window->setFullScreen(false, 0, 0);
        m_window->centre();
        m_fullScreen = false;
    }
    repaint();
    installRepaintTimer();
}

void Frame::installRepaintTimer() {
    // A second switch while the timer runs starts its count again.
    if (m_repaintTimer)
        host::EventLoop::removeTimer(m_repaintTimer);
    m_repaints = 0;
    m_repaintTimer =
        host::EventLoop::addTimer(kRepaintIntervalMs, [this] { repaintTimerAction(); });
    repaintTimerAction(); // the first run at once
}

void Frame::repaintTimerAction() {
    if (Component* pane = paneAt(10, 10)) {
        pane->repaint();
        CallFromMainTask(RemoteCallUpdate, pane);
    }
    if (++m_repaints >= kRepaintRuns && m_repaintTimer) {
        host::EventLoop::removeTimer(m_repaintTimer);
        m_repaintTimer = 0;
    }
}

} // namespace window
