#include "host/Alert.h"

#include "host/AlertLayout.h"
#include "host/FontFace.h"
#include "host/MainQueue.h"
#include "host/SdlEvents.h"
#include "host/SdlVideo.h"
#include "host/ThemeCursor.h"
#include "host/Windows1252.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace host {
namespace {

std::mutex s_standInMutex;
std::atomic<int> s_shown{0}; // alerts being shown, nested ones included

// Counts an alert as shown for its scope.
class Shown {
public:
    Shown() { s_shown.fetch_add(1); }
    ~Shown() { s_shown.fetch_sub(1); }
    Shown(Shown const&) = delete;
    Shown& operator=(Shown const&) = delete;
};

Alert::StandIn& standIn() {
    static Alert::StandIn* fn = new Alert::StandIn; // lives until exit
    return *fn;
}

int defaultAnswer(Alert::Request const& request) {
    for (Alert::Button const& b : request.buttons)
        if (b.isDefault)
            return b.answer;
    return request.buttons.empty() ? 0 : request.buttons.front().answer;
}

// Closing the box without a button (its close box, a quit request) answers the cancel button.
int closedAnswer(Alert::Request const& request) {
    for (Alert::Button const& b : request.buttons)
        if (b.isCancel)
            return b.answer;
    return defaultAnswer(request);
}

// The dummy and offscreen video drivers have no screen to show anything on.
bool headless() {
    char const* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver != nullptr &&
           (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// The fonts draw Windows-1252; a character that it lacks shows as '?'.
std::string windows1252Of(std::string const& utf8) {
    std::string out;
    if (Windows1252::fromUtf8(utf8, out))
        return out;
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        unsigned char const lead = (unsigned char)utf8[i];
        size_t const length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::string one;
        out += Windows1252::fromUtf8(std::string_view(utf8).substr(i, length), one) ? one : "?";
        i += length;
    }
    return out;
}

constexpr uint32_t kBackground = 0xFFF4F4F2u;
constexpr uint32_t kInk = 0xFF202020u;
constexpr uint32_t kFrame = 0xFF7A7A7Au;
constexpr uint32_t kButtonFace = 0xFFE2E2DEu;
constexpr uint32_t kDefaultFrame = 0xFF2A5BA8u;

AlertLayout::Font layoutFont(FontFace const& face) {
    FontInfo const& info = face.info();
    return {[&face](unsigned char c) { return face.charWidth(c); }, info.ascent,
            info.ascent + info.descent + info.leading};
}

// The box drawn into opaque ARGB pixels.
class BoxPicture {
public:
    BoxPicture(int width, int height)
        : width(width), height(height), pixels(size_t(width) * size_t(height), kBackground) {}

    void fill(AlertLayout::Rect const& r, uint32_t colour) {
        for (int y = std::max(0, r.y); y < std::min(height, r.y + r.height); ++y)
            for (int x = std::max(0, r.x); x < std::min(width, r.x + r.width); ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
    void frame(AlertLayout::Rect const& r, int thickness, uint32_t colour) {
        fill({r.x, r.y, r.width, thickness}, colour);
        fill({r.x, r.y + r.height - thickness, r.width, thickness}, colour);
        fill({r.x, r.y, thickness, r.height}, colour);
        fill({r.x + r.width - thickness, r.y, thickness, r.height}, colour);
    }
    void text(AlertLayout::Line const& line, FontFace const& face) {
        TextMask const mask = face.rasterise(line.bytes.data(), line.bytes.size());
        if (mask.empty())
            return;
        for (int my = 0; my < mask.bounds.height; ++my)
            for (int mx = 0; mx < mask.bounds.width; ++mx) {
                int const x = line.x + mask.bounds.left + mx;
                int const y = line.baseline + mask.bounds.top + my;
                if (x >= 0 && y >= 0 && x < width && y < height)
                    blend(pixels[size_t(y) * size_t(width) + size_t(x)], mask.at(mx, my));
            }
    }

    int width;
    int height;
    std::vector<uint32_t> pixels;

private:
    static void blend(uint32_t& pixel, uint8_t coverage) {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t const under = (pixel >> shift) & 0xFF;
            uint32_t const ink = (kInk >> shift) & 0xFF;
            out |= ((under * (255u - coverage) + ink * coverage + 127u) / 255u) << shift;
        }
        pixel = out;
    }
};

struct Faces {
    FontFace const& title;
    FontFace const& text;
};

BoxPicture drawBox(AlertLayout const& layout, Faces const& faces, Alert::Request const& request) {
    BoxPicture box(layout.width, layout.height);
    box.frame({0, 0, layout.width, layout.height}, 1, kFrame);
    for (AlertLayout::Line const& line : layout.title)
        box.text(line, faces.title);
    for (AlertLayout::Line const& line : layout.message)
        box.text(line, faces.text);
    for (size_t b = 0; b < layout.buttons.size(); ++b) {
        bool const isDefault = request.buttons[b].isDefault;
        box.fill(layout.buttons[b], kButtonFace);
        box.frame(layout.buttons[b], isDefault ? 2 : 1, isDefault ? kDefaultFrame : kFrame);
        box.text(layout.buttonLabels[b], faces.text);
    }
    return box;
}

struct WindowCloser {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SurfaceFreer {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using WindowHolder = std::unique_ptr<SDL_Window, WindowCloser>;
using SurfaceHolder = std::unique_ptr<SDL_Surface, SurfaceFreer>;

void present(SDL_Window* window, BoxPicture& box) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SurfaceHolder source(SDL_CreateRGBSurfaceWithFormatFrom(
        box.pixels.data(), box.width, box.height, 32, box.width * 4, SDL_PIXELFORMAT_ARGB8888));
    if (target == nullptr || !source)
        return;
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source.get(), nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
}

// The pointer is the plain arrow, shown, while the box is up, whatever the game had set.
class ArrowWhileShown {
public:
    ArrowWhileShown() : m_was(ThemeCursor::current()), m_hidden(ThemeCursor::hideLevel() > 0) {
        ThemeCursor::set(ThemeCursor::kArrow);
        if (m_hidden)
            SDL_ShowCursor(SDL_ENABLE);
    }
    ~ArrowWhileShown() {
        if (m_hidden)
            SDL_ShowCursor(SDL_DISABLE);
        ThemeCursor::set(m_was);
    }
    ArrowWhileShown(ArrowWhileShown const&) = delete;
    ArrowWhileShown& operator=(ArrowWhileShown const&) = delete;

private:
    uint32_t m_was;
    bool m_hidden;
};

// The first click on the box presses its button, even when it is the click that gives the box
// the keyboard (SDL drops such a click by default).
class ClickThroughWhileShown {
public:
    ClickThroughWhileShown() {
        if (char const* was = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH))
            m_was = was;
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    }
    ~ClickThroughWhileShown() {
        if (m_was)
            SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, m_was->c_str());
        else
            SDL_ResetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
    }
    ClickThroughWhileShown(ClickThroughWhileShown const&) = delete;
    ClickThroughWhileShown& operator=(ClickThroughWhileShown const&) = delete;

private:
    std::optional<std::string> m_was;
};

bool isInput(Uint32 type) {
    return type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE;
}

// The box's own event loop. Events of other windows that are not input (exposures, resizes,
// a quit request) wait and go back on SDL's queue when the box closes; their keyboard comings
// and goings are handed on at once; input to other windows is dropped, as the box is modal.
// The event loop's wake-ups are taken here: the box serves the main queue itself.
class BoxLoop {
public:
    BoxLoop(SDL_Window* window, Uint32 ownerId, BoxPicture& box, AlertLayout const& layout,
            Alert::Request const& request)
        : m_window(window), m_id(SDL_GetWindowID(window)), m_ownerId(ownerId), m_box(box),
          m_layout(layout), m_request(request) {}
    ~BoxLoop() {
        for (SDL_Event& e : m_deferred)
            SDL_PushEvent(&e);
    }
    BoxLoop(BoxLoop const&) = delete;
    BoxLoop& operator=(BoxLoop const&) = delete;

    // The window that lost the keyboard while the box was up; 0 for none.
    Uint32 keyboardLoser() const { return m_keyboardLoser; }

    int run() {
        while (!m_answered) {
            // The main queue is served as in every wait of the main thread, and a post to it
            // ends the wait in SDL as a host event does. SDL ends that wait from another thread
            // by sending the box's window an X event over a second connection, which may reach
            // the server after the window has gone; the host's X error handler lets that
            // refusal pass.
            MainQueue::instance().serve();
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, kLongestWaitMs) != 1)
                continue;
            take(e);
            while (!m_answered && SDL_PollEvent(&e))
                take(e);
        }
        return m_answer;
    }

private:
    // Posts wake the wait at once; the limit only bounds the wait for one whose wake-up SDL
    // could not queue (its queue full).
    static constexpr int kLongestWaitMs = 500;

    void answer(int value) {
        m_answer = value;
        m_answered = true;
    }
    int buttonAt(int x, int y) const {
        for (size_t b = 0; b < m_layout.buttons.size(); ++b) {
            AlertLayout::Rect const& r = m_layout.buttons[b];
            if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
                return int(b);
        }
        return -1;
    }
    void take(SDL_Event const& e) {
        if (takeLoopWakeUp(e))
            return; // the queue is served at the top of the loop
        // Keys count whichever window has the keyboard; a key held since before the box
        // (its repeats) does not answer it.
        if (e.type == SDL_KEYDOWN) {
            if (e.key.repeat == 0)
                key(e.key.keysym.sym);
            return;
        }
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            if (e.button.windowID == m_id && e.button.button == SDL_BUTTON_LEFT)
                click(e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
            return;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == m_id) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                answer(closedAnswer(m_request));
                return;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_ownerId != 0) {
                // The keyboard that leaves the box leaves the window it stands for.
                SDL_Event lost = e;
                lost.window.windowID = m_ownerId;
                dispatchSdlEvent(lost);
            }
            present(m_window, m_box);
            return;
        }
        if (isInput(e.type))
            return;
        if (e.type == SDL_QUIT)
            answer(closedAnswer(m_request));
        if (isKeyboardChange(e)) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_keyboardLoser == 0)
                m_keyboardLoser = e.window.windowID; // to the box, which takes it as it shows
            // Heard at once, while the box is up: a window can tell the keyboard lent to the
            // box from the keyboard gone to another program.
            dispatchSdlEvent(e);
            return;
        }
        m_deferred.push_back(e);
    }
    static bool isKeyboardChange(SDL_Event const& e) {
        return e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                             e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    void key(SDL_Keycode sym) {
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)
            answer(defaultAnswer(m_request));
        else if (sym == SDLK_ESCAPE)
            for (Alert::Button const& b : m_request.buttons)
                if (b.isCancel)
                    answer(b.answer);
    }
    void click(bool down, int x, int y) {
        int const b = buttonAt(x, y);
        if (down)
            m_pressed = b;
        else if (b >= 0 && b == m_pressed)
            answer(m_request.buttons[size_t(b)].answer);
        if (!down)
            m_pressed = -1;
    }

    SDL_Window* m_window;
    Uint32 m_id;
    Uint32 m_ownerId; // the window the box belongs to; 0 for none
    BoxPicture& m_box;
    AlertLayout const& m_layout;
    Alert::Request const& m_request;
    std::vector<SDL_Event> m_deferred;
    int m_pressed = -1;
    bool m_answered = false;
    int m_answer = 0;
    Uint32 m_keyboardLoser = 0;
};

// The game's window that the box belongs to, if one has the keyboard or the pointer.
SDL_Window* ownerWindow() {
    SDL_PumpEvents(); // a window just shown may have had the keyboard given to it meanwhile
    if (SDL_Window* w = SDL_GetKeyboardFocus())
        return w;
    return SDL_GetMouseFocus();
}

// Whether the X server shows the window now: the keyboard given to a window that it does not
// show (one on another desktop, say) is an X error, which ends the program.
bool viewable(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return false;
    if (info.subsystem != SDL_SYSWM_X11)
        return true;
    XWindowAttributes attributes;
    return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Gives the keyboard back to the window that the box belonged to. Without a window manager the
// box takes it when shown, and when the box goes the server gives it to no window: the game
// would take no keys, nor presses, until something else gave it the keyboard.
void giveKeyboardBack(Uint32 ownerId) {
    SDL_Window* owner = ownerId != 0 ? SDL_GetWindowFromID(ownerId) : nullptr;
    if (owner == nullptr)
        return; // none, or gone while the box served the main queue
    Uint32 const flags = SDL_GetWindowFlags(owner);
    if ((flags & SDL_WINDOW_SHOWN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0 || !viewable(owner))
        return;
    SDL_RaiseWindow(owner);
    SDL_SetWindowInputFocus(owner);
}

AlertLayout layoutFor(Alert::Request const& request, Faces const& faces, SDL_Rect const& area) {
    AlertLayout::Input in;
    in.title = windows1252Of(request.title);
    in.message = windows1252Of(request.message);
    for (Alert::Button const& b : request.buttons)
        in.buttonLabels.push_back(windows1252Of(b.text));
    in.titleFont = layoutFont(faces.title);
    in.textFont = layoutFont(faces.text);
    in.areaWidth = area.w;
    in.areaHeight = area.h;
    return AlertLayout::make(in);
}

// Answers false when the box cannot be shown (no video, no font, no window).
bool showInBox(Alert::Request const& request, int& answer) {
    if (!ensureSdlVideo() || !ensureSdlEvents())
        return false;
    Faces const faces{FontFace::find("Verdana", FontFace::kBold, 15),
                      FontFace::find("Verdana", 0, 13)};
    if (faces.text.resolvedFamily().empty())
        return false;
    SDL_Window* owner = ownerWindow();
    Uint32 const ownerId = owner ? SDL_GetWindowID(owner) : 0;
    int const display = owner ? std::max(0, SDL_GetWindowDisplayIndex(owner)) : 0;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(display, &area) != 0)
        return false;
    AlertLayout const layout = layoutFor(request, faces, area);
    WindowHolder window(SDL_CreateWindow(request.title.c_str(),
                                         area.x + (area.w - layout.width) / 2,
                                         area.y + (area.h - layout.height) / 2, layout.width,
                                         layout.height, SDL_WINDOW_SKIP_TASKBAR));
    if (!window)
        return false;
    if (owner)
        SDL_SetWindowModalFor(window.get(), owner);
    if (layout.cut || layout.shortened) // the whole text is kept here
        Alert::report(request);
    BoxPicture box = drawBox(layout, faces, request);
    ArrowWhileShown arrow;
    ClickThroughWhileShown clickThrough;
    SDL_RaiseWindow(window.get());
    present(window.get(), box);
    Uint32 keyboardLoser = 0;
    {
        BoxLoop loop(window.get(), ownerId, box, layout, request);
        answer = loop.run();
        keyboardLoser = loop.keyboardLoser();
    }
    giveKeyboardBack(ownerId != 0 ? ownerId : keyboardLoser);
    return true;
}

} // namespace

int Alert::show(Request const& request) {
    Shown shown;
    StandIn fn;
    {
        std::lock_guard lock(s_standInMutex);
        fn = standIn();
    }
    if (fn)
        return fn(request);
    int answer = 0;
    if (headless() || !showInBox(request, answer))
        return report(request);
    return answer;
}

int Alert::report(Request const& request) {
    std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.message.c_str());
    return defaultAnswer(request);
}

bool Alert::isUp() {
    return s_shown.load() > 0;
}

void Alert::setStandInForTesting(StandIn fn) {
    std::lock_guard lock(s_standInMutex);
    standIn() = std::move(fn);
}

} // namespace host
