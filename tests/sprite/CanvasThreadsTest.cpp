// The canvas's input and render threads, and its shutdown, with latches and bounded waits.

#include "core/Exception.h"
#include "core/HostThreading.h"
#include "core/Ref.h"
#include "host/MainQueue.h"
#include "sprite/Sprite.h"
#include "tests/sprite/CanvasFixtures.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"
#include "window/AudioClip.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using canvas_test::CanvasHarness;
using lang::Ref;
using window::Event;

namespace {

// Every wait in these tests is bounded, so a hung thread fails the test instead of blocking it.
constexpr auto kBound = std::chrono::seconds(10);

// What processEvent saw: the x of each event, -1 for none. The first call, with no event,
// holds the input thread (busy) until the test opens the gate.
class Recorder {
public:
    void note(Event* e) {
        // The call with no event is the input thread's start pass: it signals busy, then blocks
        // until the test opens gate, so events queued meanwhile pile up in order.
        if (!e) {
            busy.open();
            gate.pass();
        }
        // Recording happens after the gate, under the mutex, because the input thread writes while
        // the test thread reads.
        std::lock_guard lock(m_mutex);
        m_seen.push_back(e ? e->x : -1);
        m_changed.notify_all();
    }
    bool waitFor(size_t n) {
        std::unique_lock lock(m_mutex);
        // Returns false if fewer than n calls arrive within kBound.
        return m_changed.wait_for(lock, kBound, [&] { return m_seen.size() >= n; });
    }
    std::vector<int> seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    tess_test::Gate busy; // the first call has come
    tess_test::Gate gate; // the first call may return

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_seen;
};

Ref<Event> event(int id, int x) {
    // adoptRef leaves the test the only reference, so a refCount of 1 later means the canvas let
    // the event go.
    auto e = lang::adoptRef(new Event(nullptr, id, nullptr));
    e->x = x;
    return e;
}

class CanvasThreads : public ::testing::Test {
protected:
    // The main queue is process-wide: each test starts with it reopened and ends by serving it.
    void SetUp() override { host::MainQueue::instance().reopen(); }
    void TearDown() override {
        // Stopping first ends the threads; serving afterwards runs whatever they left on the main
        // queue.
        h.canvas().stop();
        host::MainQueue::instance().serve();
    }
    void startRecording() {
        // Set before start, since the input thread reads it from its first pass.
        h.canvas().onProcessEvent = [this](Event* e) { recorder.note(e); };
        h.canvas().start();
        ASSERT_TRUE(recorder.busy.pass()) << "processEvent runs once with no event at start";
    }
    CanvasHarness h;
    Recorder recorder;
};

TEST_F(CanvasThreads, EventsQueuedWhileTheThreadIsBusyComeInOrderEachAsCurrentEvent) {
    startRecording();
    std::vector<Ref<Event>> events;
    for (int i = 1; i <= 3; ++i) {
        events.push_back(event(Event::kMouseDown, i));
        // Once started, mouseDown accepts each event; all three wait while the thread is held in
        // its first pass.
        EXPECT_TRUE(h.canvas().mouseDown(events.back(), i, 0));
    }
    recorder.gate.open();
    // Four calls: the start pass plus three events.
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.seen(), (std::vector<int>{-1, 1, 2, 3}));
    // The last event is released last, so once its count is 1 the earlier ones are checked too.
    ASSERT_TRUE(tess_test::eventually([&] { return events.back()->refCount() == 1; }));
    for (auto& e : events)
        EXPECT_EQ(e->refCount(), 1) << "only the creator's reference is left";
}

TEST_F(CanvasThreads, ClearEventsDropsActionEventsAndKeepsMouseEventsInOrder) {
    startRecording();
    std::vector<Ref<Event>> events{event(Event::kMouseDown, 1), event(Event::kAction, 10),
                                   event(Event::kMouseDrag, 2), event(Event::kAction, 11),
                                   event(Event::kMouseUp, 3)};
    for (auto& e : events)
        h.canvas().setEvent(e);
    // Drops actions 10 and 11 and releases them; the mouse events 1, 2, 3 keep their order.
    h.canvas().clearEvents(Event::kAction);
    recorder.gate.open();
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.seen(), (std::vector<int>{-1, 1, 2, 3}));
    EXPECT_EQ(events[1]->refCount(), 1);
    EXPECT_EQ(events[3]->refCount(), 1);
}

TEST_F(CanvasThreads, AnEventWhoseProcessingThrowsStopsNothing) {
    // One event throws a lang::Exception pointer and another a std exception; the thread must go
    // on to event 3 and still release all three.
    h.canvas().onProcessEvent = [this](Event* e) {
        recorder.note(e);
        if (e && e->x == 1)
            throw new lang::Exception("bad event");
        if (e && e->x == 2)
            throw std::runtime_error("bad event");
    };
    h.canvas().start();
    ASSERT_TRUE(recorder.busy.pass());
    std::vector<Ref<Event>> events{event(Event::kMouseDown, 1), event(Event::kMouseDown, 2),
                                   event(Event::kMouseDown, 3)};
    for (auto& e : events)
        h.canvas().setEvent(e);
    recorder.gate.open();
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.seen(), (std::vector<int>{-1, 1, 2, 3}));
    ASSERT_TRUE(tess_test::eventually([&] { return events.back()->refCount() == 1; }));
    EXPECT_EQ(events[0]->refCount(), 1);
    EXPECT_EQ(events[1]->refCount(), 1);
}

TEST_F(CanvasThreads, AMouseEventBeforeStartIsNotHandledAndAfterStopIsDropped) {
    auto before = event(Event::kMouseDown, 1);
    // Before start, mouseDown refuses the event and neither queues nor retains it.
    EXPECT_FALSE(h.canvas().mouseDown(before, 0, 0));
    EXPECT_EQ(h.canvas().queue().size(), 0);
    EXPECT_EQ(before->refCount(), 1);

    startRecording();
    recorder.gate.open();
    h.canvas().stop();
    auto after = event(Event::kMouseDown, 2);
    h.canvas().mouseDown(after, 0, 0);
    // After stop, both entry points drop the event without keeping a reference.
    h.canvas().setEvent(after);
    EXPECT_EQ(h.canvas().queue().size(), 0);
    EXPECT_EQ(after->refCount(), 1);
    EXPECT_EQ(recorder.seen(), (std::vector<int>{-1}));
}

TEST_F(CanvasThreads, StartAfterStopMakesNewThreadsAndEventsFlowAgain) {
    startRecording();
    recorder.gate.open();
    // The old threads are kept here so they can still be checked after stop replaces them.
    Ref<sprite::InputThread> firstInput = h.canvas().input();
    Ref<sprite::RenderThread> firstRender = h.canvas().render();
    h.canvas().stop();
    EXPECT_FALSE(firstInput->isActive());
    EXPECT_FALSE(firstRender->isActive());

    h.canvas().start();
    // Two calls: the first start pass and the new thread's own pass, which does not block because
    // the gate is already open.
    ASSERT_TRUE(recorder.waitFor(2)) << "the new input thread's first pass";
    EXPECT_NE(h.canvas().input().get(), firstInput.get());
    EXPECT_NE(h.canvas().render().get(), firstRender.get());
    auto e = event(Event::kMouseUp, 7);
    EXPECT_TRUE(h.canvas().mouseUp(e, 0, 0));
    // Three calls: two start passes, then the event with x 7.
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(recorder.seen().back(), 7);
}

// ---- shutdown

TEST_F(CanvasThreads, StopReturnsWhileTheRenderThreadWaitsForARedrawThatTheMainThreadNeverServes) {
    // A 30x30 sprite at (5, 5) gives the first frame something to draw, so the render thread posts
    // a redraw.
    h.put(1, canvas_test::pictureSprite(canvas_test::edgedImage(30, 30, 0x808080), 5, 5));
    startRecording();
    recorder.gate.open();
    // The first frame has something to draw: the render thread asks this thread, which does
    // not serve its queue, and waits.
    ASSERT_TRUE(tess_test::eventually([] { return host::MainQueue::instance().hasWork(); }));
    Ref<sprite::InputThread> input = h.canvas().input();
    Ref<sprite::RenderThread> render = h.canvas().render();
    // safeUpdate counts main-thread redraws; stop has to withdraw the posted one, so serving the
    // queue afterwards adds none.
    int const redraws = h.canvas().safeUpdates.load();
    h.canvas().stop();
    EXPECT_FALSE(input->isActive());
    EXPECT_FALSE(render->isActive());
    host::MainQueue::instance().serve();
    EXPECT_EQ(h.canvas().safeUpdates.load(), redraws) << "the withdrawn redraw never ran";
    EXPECT_TRUE(h.canvas().isRedrawPending()) << "it waits for the next start";
}

TEST_F(CanvasThreads, StopReturnsWhenTheInputThreadWaitsWithoutABound) {
    // kWaitForever leaves the input thread's wait with no timeout.
    h.canvas().setInputWaitBound(long(kWaitForever));
    startRecording();
    recorder.gate.open();
    ASSERT_TRUE(recorder.waitFor(1));
    Ref<sprite::InputThread> input = h.canvas().input();
    h.canvas().stop(); // only the kill's notify can end the wait
    EXPECT_FALSE(input->isActive());
}

TEST_F(CanvasThreads, StopStopsEverySoundAndDestroyUnloadsThem) {
    class CountingClip : public window::AudioClip {
    public:
        // Only stop is overridden, so each clip counts its stop calls.
        void stop() override { ++stops; }
        int stops = 0;
    };
    auto a = lang::adoptRef(new CountingClip);
    auto b = lang::adoptRef(new CountingClip);
    lang::ObjectArray& sounds = h.canvas().soundArray();
    sounds.setSize(3);
    sounds[0] = lang::retainRef(a.get()).detach();
    // The array keeps its own references, handed over as in put.
    sounds[2] = lang::retainRef(b.get()).detach(); // slot 1 holds no sound
    startRecording();
    recorder.gate.open();
    h.canvas().stop();
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(b->stops, 1);
    // Indexes outside the three entries, high or negative, do nothing.
    h.canvas().stopSound(5); // outside the list: nothing
    h.canvas().stopSound(-1);
    h.canvas().destroy();
    EXPECT_EQ(a->stops, 1) << "destroy after stop does not stop again";
}

} // namespace

namespace {

TEST(CanvasShutdown, TheLastReleaseOfARunningCanvasEndsItsThreads) {
    // A plain GameCanvas with no harness, so dropping the last Ref is its final release.
    host::MainQueue::instance().reopen();
    auto frame = lang::adoptRef(new window::Frame);
    ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, 120, 90)));
    auto canvas = lang::adoptRef(new sprite::GameCanvas);
    canvas->create(frame.get(), util::RectangleNM(0, 0, 120, 90));
    canvas->show(1);
    frame->idle();
    canvas->start();
    auto e = event(Event::kMouseDown, 1);
    // The queued event is still held by the canvas when the canvas is released.
    canvas->mouseDown(e, 0, 0);
    canvas = nullptr; // its own destroy stops it: no thread outlives it
    host::MainQueue::instance().serve();
    // The canvas's own shutdown released the queued event.
    EXPECT_EQ(e->refCount(), 1);
}

} // namespace
