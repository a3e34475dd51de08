#include "host/EventLoop.h"

#include "host/Clock.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/SdlEvents.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace host {
namespace {

// Times are host::Clock milliseconds.
struct Timer {
    int id;
    int64_t interval;
    int64_t due;
    std::function<void()> fn;
};

struct Handler {
    int id;
    std::function<bool(SDL_Event const&)> fn;
};

// Main-thread state of the loop.
struct LoopState {
    bool sdlTried = false;
    bool sdlReady = false;
    Uint32 wakeType = 0;
    std::vector<Timer> timers;
    std::vector<Handler> handlers;
    std::vector<Timer> idlers; // only id and fn are used
    int nextId = 1;
    // The modifier keys as the key events taken so far left them; unknown before the first.
    bool keyModsKnown = false;
    SDL_Keymod keyMods = KMOD_NONE;
};

LoopState& state() {
    static LoopState s;
    return s;
}

std::atomic<bool> s_quit{false};
std::atomic<bool> s_wakePending{false};
std::atomic<Uint32> s_wakeType{0};

void pushWake() {
    // One pending wake-up event is enough; the loop clears the mark when it takes it.
    if (s_wakePending.exchange(true))
        return;
    SDL_Event e{};
    e.type = s_wakeType.load();
    if (SDL_PushEvent(&e) != 1)
        s_wakePending.store(false);
}

void dispatch(SDL_Event const& e) {
    LoopState& s = state();
    if (e.type == s.wakeType) {
        s_wakePending.store(false);
        return;
    }
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        s.keyModsKnown = true;
        s.keyMods = SDL_Keymod(e.key.keysym.mod);
    }
    // Copy: a handler may add or remove handlers.
    std::vector<Handler> handlers = s.handlers;
    for (Handler& h : handlers)
        if (h.fn(e))
            return;
    if (e.type == SDL_QUIT)
        s_quit.store(true);
}

void runDueTimers() {
    LoopState& s = state();
    int64_t now = Clock::monotonicMillis();
    std::vector<int> due;
    for (Timer& t : s.timers)
        if (t.due <= now)
            due.push_back(t.id);
    for (int id : due) {
        auto it = std::find_if(s.timers.begin(), s.timers.end(),
                               [id](Timer const& t) { return t.id == id; });
        if (it == s.timers.end())
            continue; // removed by an earlier timer
        // Keep the timer's beat; one that fell behind runs once and starts a new beat.
        it->due += it->interval;
        if (it->due <= now)
            it->due = now + it->interval;
        std::function<void()> fn = it->fn;
        fn();
    }
}

int64_t nextTimerDue() {
    int64_t next = Clock::kNever;
    for (Timer const& t : state().timers)
        next = std::min(next, t.due);
    return next;
}

void runIdleHandlers() {
    // Copy: a handler may add or remove handlers.
    std::vector<Timer> idlers = state().idlers;
    for (Timer& t : idlers)
        t.fn();
}

// One pass: queue, timers, then host events until `until` at the latest (or a quit request,
// for the application loop).
void runOnce(int64_t until, bool endsOnQuit) {
    MainQueue::instance().serve();
    runDueTimers();
    runIdleHandlers();
    int64_t wakeAt = std::min(until, nextTimerDue());
    if (!ensureSdlEvents()) {
        MainQueue::instance().waitServing([endsOnQuit] { return endsOnQuit && s_quit.load(); },
                                          wakeAt);
        return;
    }
    if (endsOnQuit && s_quit.load())
        return; // a quit that came before the wake-up event could be pushed
    SDL_Event e;
    auto waitForEvent = [&e](int timeoutMs) { return SDL_WaitEventTimeout(&e, timeoutMs) == 1; };
    if (!Clock::waitOnce(wakeAt, waitForEvent, pushWake))
        return;
    dispatch(e);
    // Take what else is waiting, but let the queue and timers in again after a while.
    for (int n = 0; n < 64 && SDL_PollEvent(&e); ++n)
        dispatch(e);
    runIdleHandlers();
}

} // namespace

bool ensureSdlEvents() {
    LoopState& s = state();
    if (s.sdlTried)
        return s.sdlReady;
    s.sdlTried = true;
    if (!MainThread::isCurrent())
        return false;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Tessaloon: no host events (%s)\n", SDL_GetError());
        return false;
    }
    s.wakeType = SDL_RegisterEvents(1);
    if (s.wakeType == Uint32(-1)) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return false;
    }
    s_wakeType.store(s.wakeType);
    s.sdlReady = true;
    MainQueue::instance().setWaker(pushWake);
    return true;
}

void dispatchSdlEvent(SDL_Event const& e) {
    dispatch(e);
}

bool takeLoopWakeUp(SDL_Event const& e) {
    Uint32 const wakeType = state().wakeType;
    if (wakeType == 0 || e.type != wakeType)
        return false;
    s_wakePending.store(false);
    return true;
}

SDL_Keymod modifiersAsTaken() {
    LoopState const& s = state();
    return s.keyModsKnown ? s.keyMods : SDL_GetModState();
}

int addSdlHandler(std::function<bool(SDL_Event const&)> handler) {
    LoopState& s = state();
    s.handlers.push_back(Handler{s.nextId, std::move(handler)});
    return s.nextId++;
}

void removeSdlHandler(int id) {
    auto& handlers = state().handlers;
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [id](Handler const& h) { return h.id == id; }),
                   handlers.end());
}

void EventLoop::runApplication() {
    while (!s_quit.load())
        runOnce(Clock::kNever, true);
    MainQueue::instance().close();
}

void EventLoop::runFor(int64_t ms) {
    int64_t until = Clock::deadlineAfter(ms);
    do
        runOnce(until, false);
    while (Clock::monotonicMillis() < until);
}

void EventLoop::quit() {
    s_quit.store(true);
    MainQueue::instance().wake();
    if (s_wakeType.load() != 0)
        pushWake();
}

bool EventLoop::quitRequested() {
    return s_quit.load();
}

void EventLoop::resetQuit() {
    s_quit.store(false);
}

int EventLoop::addTimer(int64_t intervalMs, std::function<void()> fn) {
    LoopState& s = state();
    int64_t interval = intervalMs < 1 ? 1 : intervalMs;
    s.timers.push_back(Timer{s.nextId, interval, Clock::deadlineAfter(interval), std::move(fn)});
    return s.nextId++;
}

void EventLoop::removeTimer(int id) {
    auto& timers = state().timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [id](Timer const& t) { return t.id == id; }),
        timers.end());
}

int EventLoop::addIdleHandler(std::function<void()> fn) {
    LoopState& s = state();
    s.idlers.push_back(Timer{s.nextId, 0, 0, std::move(fn)});
    return s.nextId++;
}

void EventLoop::removeIdleHandler(int id) {
    auto& idlers = state().idlers;
    idlers.erase(
        std::remove_if(idlers.begin(), idlers.end(), [id](Timer const& t) { return t.id == id; }),
        idlers.end());
}

} // namespace host
