#include "host/EventLoop.h"

#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/SdlEvents.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <vector>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    int id;
    Clock::duration interval;
    Clock::time_point due;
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
    Clock::time_point now = Clock::now();
    std::vector<int> due;
    for (Timer& t : s.timers)
        if (t.due <= now)
            due.push_back(t.id);
    for (int id : due) {
        auto it = std::find_if(s.timers.begin(), s.timers.end(),
                               [id](Timer const& t) { return t.id == id; });
        if (it == s.timers.end())
            continue; // removed by an earlier timer
        it->due = std::max(it->due + it->interval, now);
        std::function<void()> fn = it->fn;
        fn();
    }
}

Clock::time_point nextTimerDue() {
    Clock::time_point next = Clock::time_point::max();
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
void runOnce(Clock::time_point until, bool endsOnQuit) {
    MainQueue::instance().serve();
    runDueTimers();
    runIdleHandlers();
    Clock::time_point wakeAt = std::min(until, nextTimerDue());
    if (!ensureSdlEvents()) {
        MainQueue::instance().waitServing([endsOnQuit] { return endsOnQuit && s_quit.load(); },
                                          wakeAt);
        return;
    }
    if (endsOnQuit && s_quit.load())
        return; // a quit that came before the wake-up event could be pushed
    Clock::time_point now = Clock::now();
    int timeout = 0;
    if (wakeAt > now) {
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
        timeout = int(std::min<long long>(ms, INT_MAX));
    }
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, timeout))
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
        runOnce(Clock::time_point::max(), true);
    MainQueue::instance().close();
}

void EventLoop::runFor(int64_t ms) {
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    do
        runOnce(until, false);
    while (Clock::now() < until);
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
    auto interval = std::chrono::milliseconds(intervalMs < 1 ? 1 : intervalMs);
    s.timers.push_back(Timer{s.nextId, interval, Clock::now() + interval, std::move(fn)});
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
    s.idlers.push_back(Timer{s.nextId, {}, {}, std::move(fn)});
    return s.nextId++;
}

void EventLoop::removeIdleHandler(int id) {
    auto& idlers = state().idlers;
    idlers.erase(
        std::remove_if(idlers.begin(), idlers.end(), [id](Timer const& t) { return t.id == id; }),
        idlers.end());
}

} // namespace host
