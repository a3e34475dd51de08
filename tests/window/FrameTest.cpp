#include "window/Frame.h"

#include "core/HostThreading.h"
#include "core/TRelease.h"
#include "host/Alert.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "host/ThemeCursor.h"
#include "host/WindowInput.h"
#include "tests/support/LoopPump.h"
#include "window/AudioClip.h"
#include "window/CarbonEvent.h"
#include "window/Cursor.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/ShadowBuffer.h"
#include "window/WexoEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using host::MainQueue;
using host::WindowInput;
using lang::TRelease;
using window::CarbonEvent;
using window::Component;
using window::Event;
using window::Frame;

namespace {

// What a pane received.
struct Received {
    std::string pane;
    int id;
    int x, y, modifiers, key, clicks;
    lang::Object* source;
};

std::vector<Received>& log() {
    static std::vector<Received> entries;
    return entries;
}

// A pane that records every input call; it takes keys when told to.
class TestPane : public Component {
public:
    explicit TestPane(std::string name, bool takesKeys = false, bool* destroyed = nullptr)
        : m_name(std::move(name)), m_takesKeys(takesKeys), m_destroyed(destroyed) {}
    ~TestPane() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    bool mouseDown(Event* e, int x, int y) override { return note(e, x, y); }
    bool mouseUp(Event* e, int x, int y) override { return note(e, x, y); }
    bool mouseMove(Event* e, int x, int y) override { return note(e, x, y); }
    bool mouseDrag(Event* e, int x, int y) override { return note(e, x, y); }
    bool keyDown(Event* e, int) override {
        note(e, 0, 0);
        return m_takesKeys;
    }
    bool keyUp(Event* e, int) override { return note(e, 0, 0); }

private:
    bool note(Event* e, int x, int y) {
        log().push_back(Received{m_name, e->id, x, y, e->modifiers, e->key, e->clicks, e->source});
        return true;
    }
    std::string m_name;
    bool m_takesKeys;
    bool* m_destroyed;
};

// Who drew, in order, and on which thread.
struct Drawn {
    std::string who;
    std::thread::id thread;
};

std::vector<Drawn>& drawn() {
    static std::vector<Drawn> entries;
    return entries;
}

int drawsOf(std::string const& who) {
    int n = 0;
    for (Drawn const& d : drawn())
        n += d.who == who;
    return n;
}

// A pane that records its drawing.
class PaintingPane : public Component {
public:
    explicit PaintingPane(std::string name, bool* destroyed = nullptr)
        : m_name(std::move(name)), m_destroyed(destroyed) {}
    ~PaintingPane() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void paint(window::Graphics&) override {
        drawn().push_back(Drawn{m_name, std::this_thread::get_id()});
    }

private:
    std::string m_name;
    bool* m_destroyed;
};

// A frame that records its hooks and whatever reaches its own dispatch.
class TestFrame : public Frame {
public:
    void paint(window::Graphics&) override {
        drawn().push_back(Drawn{"frame", std::this_thread::get_id()});
    }
    bool keyDown(Event* e, int) override {
        log().push_back(Received{"frame", e->id, 0, 0, e->modifiers, e->key, e->clicks, e->source});
        return false;
    }
    void destroy() override { ++destroyed; }
    void close() override {
        ++closed;
        Frame::close();
    }
    void activate(unsigned char on) override { activations.push_back(on); }
    void resized() override {
        ++resizes;
        Frame::resized();
    }
    int handleCarbonEvent(CarbonEvent& e) override {
        if (e.getClass() == window::kEventClassWexo)
            wexoKinds.push_back(e.getKind());
        return Frame::handleCarbonEvent(e);
    }
    int destroyed = 0;
    int closed = 0;
    int resizes = 0;
    std::vector<int> activations;
    std::vector<unsigned long> wexoKinds;
};

// Whether the semaphore holds a signal, taking it. Asked on a worker: a main thread that waits
// serves the main queue meanwhile.
bool signalled(OpaqueMPSemaphoreID* semaphore) {
    bool taken = false;
    std::thread([&] { taken = WaitForSingleObject(semaphore, 0) == 0; }).join();
    return taken;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::instance().reopen();
        log().clear();
        drawn().clear();
        frame = new TestFrame;
        ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, 400, 300)));
        frame->show(1);
    }
    void TearDown() override {
        MainQueue::instance().serve();
        frame = nullptr;
        log().clear();
        drawn().clear();
    }

    // A shown pane of the frame at the rectangle; the test holds it.
    Component* pane(std::string name, util::RectangleNM const& r, Component* parent = nullptr,
                    bool takesKeys = false) {
        auto* p = new TestPane(std::move(name), takesKeys);
        p->create(parent ? parent : frame.get(), r);
        p->show(1);
        panes.emplace_back(p);
        return p;
    }

    static WindowInput mouse(WindowInput::Kind kind, int x, int y, int button = 1,
                             unsigned modifiers = 0, int clicks = 1) {
        WindowInput in;
        in.kind = kind;
        in.x = x;
        in.y = y;
        in.button = button;
        in.modifiers = modifiers;
        in.clicks = clicks;
        return in;
    }
    static WindowInput key(WindowInput::Kind kind, unsigned char c, unsigned modifiers = 0,
                           unsigned virtualKey = 0) {
        WindowInput in;
        in.kind = kind;
        in.character = c;
        in.modifiers = modifiers;
        in.virtualKey = virtualKey;
        return in;
    }

    // A press at (x, y) that the pane leaves to its window's grip resize, as the board does.
    void pressOnTheGrip(Component* p, int x, int y) {
        frame->hostInput(mouse(WindowInput::kMouseDown, x, y));
        // The press point travels in 'mloc'; the pane's handler leaves kEventWexoStartResize to
        // its window.
        auto e =
            std::make_shared<CarbonEvent>(window::kEventClassWexo, window::kEventWexoStartResize);
        e->setPostTarget(p);
        e->setPoint(window::kEventParamMouseLocation, x, y);
        Component::postEvent(e);
        e.reset();
        MainQueue::instance().serve();
    }

    // A pane of the frame that records its drawing; shown unless told otherwise.
    Component* painting(std::string name, util::RectangleNM const& r, bool show = true) {
        auto* p = new PaintingPane(std::move(name));
        p->create(frame.get(), r);
        if (show)
            p->show(1);
        panes.emplace_back(p);
        return p;
    }

    TRelease<TestFrame> frame;
    std::deque<TRelease<Component>> panes; // deque: holders do not move
};

TEST(FrameFit, ANegativeSizeIsFittedToTheAvailableArea) {
    struct Case {
        int width, height, availableWidth, availableHeight, frameWidth, frameHeight;
        int fullWidth, fullHeight;
        int expectedWidth, expectedHeight;
    };
    Case const cases[] = {
        // Room enough both ways: as asked.
        {1024, 768, 1280, 1000, 0, 22, 640, 480, 1024, 768},
        // Too low: 4 off the available height, then the title bar.
        {1024, 768, 1280, 750, 0, 22, 640, 480, 1024, 750 - 4 - 22},
        {1024, 768, 1280, 750, 2, 24, 621, 360, 1024, 750 - 4 - 24},
        // Too narrow: 4 off the width; the height fits and keeps its size.
        {1024, 768, 1000, 900, 0, 0, 640, 480, 996, 768},
        // Exactly the size: not more than it, so fitted.
        {1024, 768, 1024, 768, 0, 0, 640, 480, 1020, 764},
        // An available area no larger than the full-screen size keeps its 4 pixels.
        {1024, 768, 640, 480, 0, 0, 640, 480, 640, 480},
    };
    for (Case const& c : cases) {
        util::Dimension d =
            Frame::fitToScreen(c.width, c.height, c.availableWidth, c.availableHeight, c.frameWidth,
                               c.frameHeight, c.fullWidth, c.fullHeight);
        EXPECT_EQ(d.width, c.expectedWidth) << c.availableWidth << "x" << c.availableHeight;
        EXPECT_EQ(d.height, c.expectedHeight) << c.availableWidth << "x" << c.availableHeight;
    }
}

TEST_F(FrameTest, APositiveSizeIsNeverFittedAndTheWindowIsMadeHidden) {
    TRelease<Frame> big(new Frame);
    ASSERT_TRUE(big->create(nullptr, util::RectangleNM(0, 0, 5000, 4000)));
    EXPECT_EQ(big->getSize().width, 5000);
    EXPECT_EQ(big->getSize().height, 4000);
    EXPECT_FALSE(big->visible());
    ASSERT_NE(big->topLevelWindow(), nullptr);
    EXPECT_EQ(big->topLevelWindow()->getWidth(), 5000);
}

TEST_F(FrameTest, KeysGoToTheFocusedPaneAndUpItsParentsUntilOneTakesThem) {
    Component* outer = pane("outer", {0, 0, 200, 200}, nullptr, true);
    Component* inner = pane("inner", {10, 10, 50, 50}, outer);
    Component* lonely = pane("lonely", {300, 0, 50, 50});

    // Taken by the parent: offered to the child first, not to the frame.
    frame->setKeyboardFocus(inner);
    frame->hostInput(key(WindowInput::kKeyDown, 'a', WindowInput::kCommandKey));
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].pane, "inner");
    EXPECT_EQ(log()[0].id, Event::kKeyDown);
    EXPECT_EQ(log()[0].key, 'a');
    EXPECT_EQ(log()[0].modifiers, Event::kModCommand);
    EXPECT_EQ(log()[0].clicks, 1);
    EXPECT_EQ(log()[0].source, inner);
    EXPECT_EQ(log()[1].pane, "outer");

    // Taken by the child itself: repeats carry clicks 2.
    log().clear();
    frame->setKeyboardFocus(outer);
    frame->hostInput(key(WindowInput::kKeyRepeat, 3));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].key, 13); // Enter is Return on the way down
    EXPECT_EQ(log()[0].clicks, 2);

    // Taken by nobody: the pane, its parent the frame, then the frame's own handler again.
    log().clear();
    frame->setKeyboardFocus(lonely);
    frame->hostInput(key(WindowInput::kKeyDown, WindowInput::kFunctionKeyCharacter, 0, 122));
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0].pane, "lonely");
    EXPECT_EQ(log()[0].key, 1122);
    EXPECT_EQ(log()[1].pane, "frame");
    EXPECT_EQ(log()[1].source, lonely);
    EXPECT_EQ(log()[2].pane, "frame");
    EXPECT_EQ(log()[2].source, frame.get());

    // A key up goes to the focused pane only, without modifiers and without the Enter rule.
    log().clear();
    frame->setKeyboardFocus(inner);
    frame->hostInput(key(WindowInput::kKeyUp, 3, WindowInput::kCommandKey));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].pane, "inner");
    EXPECT_EQ(log()[0].id, Event::kKeyUp);
    EXPECT_EQ(log()[0].key, 3);
    EXPECT_EQ(log()[0].modifiers, 0);
}

TEST_F(FrameTest, AFocusRequestIsCarriedOutWhenTheMainThreadRuns) {
    Component* a = pane("a", {0, 0, 100, 100});
    std::thread([a] { a->requestFocus(); }).join();
    EXPECT_EQ(frame->getKeyboardFocus(), nullptr);
    MainQueue::instance().serve();
    EXPECT_EQ(frame->getKeyboardFocus(), a);
}

TEST_F(FrameTest, MouseEventsGoToTheTopMostVisiblePaneInItsCoordinates) {
    pane("below", {0, 0, 200, 200});
    Component* above = pane("above", {50, 60, 100, 100});
    frame->hostInput(mouse(WindowInput::kMouseMoved, 70, 80));
    frame->hostInput(mouse(WindowInput::kMouseMoved, 10, 20));
    above->show(0);
    frame->hostInput(mouse(WindowInput::kMouseMoved, 70, 80));
    frame->hostInput(mouse(WindowInput::kMouseMoved, 300, 250)); // over no pane
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0].pane, "above");
    EXPECT_EQ(log()[0].x, 20);
    EXPECT_EQ(log()[0].y, 20);
    EXPECT_EQ(log()[0].source, frame.get());
    EXPECT_EQ(log()[1].pane, "below");
    EXPECT_EQ(log()[1].x, 10);
    EXPECT_EQ(log()[2].pane, "below");
    EXPECT_EQ(log()[2].x, 70);
}

TEST_F(FrameTest, ButtonsAndModifierKeysGiveTheModifierBits) {
    pane("p", {0, 0, 400, 300});
    struct Case {
        int button;
        unsigned word;
        int pressed; // down, up and drag
        int moved;   // a plain move with the same keys
    };
    unsigned const shift = WindowInput::kShiftKey, command = WindowInput::kCommandKey,
                   option = WindowInput::kOptionKey;
    Case const cases[] = {
        {1, 0, 0, 0},       {2, 0, 5, 0},      {2, shift, 7, 2},          {1, shift, 2, 2},
        {1, command, 1, 1}, {1, option, 1, 1}, {3, option | shift, 3, 3},
    };
    for (Case const& c : cases) {
        log().clear();
        frame->hostInput(mouse(WindowInput::kMouseDown, 5, 5, c.button, c.word, 2));
        frame->hostInput(mouse(WindowInput::kMouseDragged, 6, 6, c.button, c.word));
        frame->hostInput(mouse(WindowInput::kMouseUp, 7, 7, c.button, c.word));
        frame->hostInput(mouse(WindowInput::kMouseMoved, 8, 8, 0, c.word));
        ASSERT_EQ(log().size(), 5u);
        EXPECT_EQ(log()[0].id, Event::kMouseDown);
        EXPECT_EQ(log()[0].clicks, 2);
        EXPECT_EQ(log()[1].id, Event::kMouseDrag);
        EXPECT_EQ(log()[2].id, Event::kMouseUp);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(log()[size_t(i)].modifiers, c.pressed) << c.button << " " << c.word;
        EXPECT_EQ(log()[4].id, Event::kMouseMove);
        EXPECT_EQ(log()[4].modifiers, c.moved) << c.button << " " << c.word;
    }
}

TEST_F(FrameTest, AReleaseIsFollowedByAMoveWithoutModifiersAtTheSamePoint) {
    pane("p", {0, 0, 400, 300});
    frame->hostInput(
        mouse(WindowInput::kMouseUp, 30, 40, 2, WindowInput::kShiftKey | WindowInput::kCommandKey));
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].id, Event::kMouseUp);
    EXPECT_EQ(log()[0].modifiers, 7);
    EXPECT_EQ(log()[1].id, Event::kMouseMove);
    EXPECT_EQ(log()[1].x, 30);
    EXPECT_EQ(log()[1].y, 40);
    EXPECT_EQ(log()[1].modifiers, 0);
    EXPECT_EQ(log()[1].clicks, 0);
}

TEST_F(FrameTest, WhileTheButtonIsHeldThePaneThatHadThePressHasThePointer) {
    pane("left", {0, 0, 200, 300});
    pane("right", {200, 0, 200, 300});
    struct Case {
        char const* name;
        int pressX, pressY; // in the window
        int toX, toY;       // the drag and the release, in the window
        std::string pane;   // that had the press
        int paneX;          // the pane's left edge in the window
    };
    Case const cases[] = {
        {"over the other pane", 50, 50, 250, 60, "left", 0},
        {"past the right edge", 50, 50, 450, 60, "left", 0},
        {"past the left and bottom edges", 250, 50, -10, 320, "right", 200},
        {"on the pane itself", 250, 50, 260, 70, "right", 200},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        log().clear();
        frame->hostInput(mouse(WindowInput::kMouseDown, c.pressX, c.pressY));
        frame->hostInput(mouse(WindowInput::kMouseDragged, c.toX, c.toY));
        frame->hostInput(mouse(WindowInput::kMouseUp, c.toX, c.toY));
        ASSERT_EQ(log().size(), 4u);
        int const ids[] = {Event::kMouseDown, Event::kMouseDrag, Event::kMouseUp,
                           Event::kMouseMove};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(log()[i].pane, c.pane) << i;
            EXPECT_EQ(log()[i].id, ids[i]) << i;
        }
        EXPECT_EQ(log()[2].x, c.toX - c.paneX);
        EXPECT_EQ(log()[2].y, c.toY);
        // Once let go, the pointer is the pane's under it again.
        frame->hostInput(mouse(WindowInput::kMouseMoved, 10, 10, 0));
        EXPECT_EQ(log().back().pane, "left");
    }
}

TEST_F(FrameTest, AMoveWithoutTheButtonEndsAPressWhoseReleaseNeverCame) {
    frame->setFullScreenSize(300, 200);
    Component* left = pane("left", {0, 0, 200, 300});
    pane("right", {200, 0, 200, 300});
    // The release went elsewhere: the next drag belongs to the pane under the pointer.
    frame->hostInput(mouse(WindowInput::kMouseDown, 50, 50));
    frame->hostInput(mouse(WindowInput::kMouseMoved, 250, 50, 0));
    frame->hostInput(mouse(WindowInput::kMouseDragged, 260, 50));
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[1].pane, "right");
    EXPECT_EQ(log()[2].pane, "right");
    EXPECT_EQ(log()[2].id, Event::kMouseDrag);

    // A grip resize whose release never came ends at the move, which the pane then sees.
    log().clear();
    pressOnTheGrip(left, 195, 295);
    int const resizesBefore = frame->resizes;
    frame->hostInput(mouse(WindowInput::kMouseDragged, 215, 305));
    frame->hostInput(mouse(WindowInput::kMouseMoved, 100, 100, 0));
    EXPECT_EQ(frame->resizes, resizesBefore + 1);
    frame->hostInput(mouse(WindowInput::kMouseMoved, 120, 110, 0));
    host::EventLoop::runFor(0);
    EXPECT_EQ(frame->getSize().width, 420) << "the size the drag gave, kept after the move";
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back().id, Event::kMouseMove);
    EXPECT_EQ(log().back().x, 120);
}

TEST_F(FrameTest, AShownWindowTakesPressesWithoutAFocusEventAndAnInactiveOneDoesNot) {
    pane("p", {0, 0, 400, 300});
    // The dummy driver sends no focus event: showing is enough.
    EXPECT_TRUE(frame->isActive());
    frame->hostInput(mouse(WindowInput::kMouseDown, 1, 1));
    ASSERT_EQ(log().size(), 1u);

    log().clear();
    WindowInput lost;
    lost.kind = WindowInput::kDeactivated;
    frame->hostInput(lost);
    EXPECT_EQ(frame->activations, std::vector<int>{0});
    frame->hostInput(mouse(WindowInput::kMouseDown, 1, 1));
    EXPECT_TRUE(log().empty());
    // The release still arrives, with its move.
    frame->hostInput(mouse(WindowInput::kMouseUp, 1, 1));
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].id, Event::kMouseUp);
    EXPECT_EQ(log()[1].id, Event::kMouseMove);

    WindowInput gained;
    gained.kind = WindowInput::kActivated;
    frame->hostInput(gained);
    EXPECT_TRUE(frame->isActive());
    EXPECT_EQ(frame->activations, (std::vector<int>{0, 1}));
}

TEST_F(FrameTest, TheKeyboardAnAlertOfTheProgramTakesIsLentNotLost) {
    struct Case {
        char const* name;
        bool hadTheKeyboard;
        int lossesWhileUp; // the alert takes it; a second: the alert lost it to another program
        std::vector<int> activations; // once the keyboard is back after the alert
    } const cases[] = {
        {"taken by the alert, then given back", true, 1, {1}},
        {"lost by the alert to another program", true, 2, {0, 1}},
        {"the window had not the keyboard", false, 1, {0, 1}},
    };
    WindowInput lost, gained;
    lost.kind = WindowInput::kDeactivated;
    gained.kind = WindowInput::kActivated;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        frame->hostInput(c.hadTheKeyboard ? gained : lost);
        frame->activations.clear();
        host::Alert::setStandInForTesting([&](host::Alert::Request const&) {
            EXPECT_TRUE(host::Alert::isUp());
            for (int i = 0; i < c.lossesWhileUp; ++i)
                frame->hostInput(lost);
            return 1;
        });
        host::Alert::show({"Notice", "The puzzle could not be saved.", {{"OK", 1, true, false}}});
        host::Alert::setStandInForTesting({});
        EXPECT_FALSE(host::Alert::isUp());
        // A window that lent its keyboard still takes presses until it has it back.
        EXPECT_EQ(frame->isActive(), c.activations.size() == 1);
        frame->hostInput(gained);
        EXPECT_EQ(frame->activations, c.activations);
    }
    // Lost with no alert up: deactivated.
    frame->activations.clear();
    frame->hostInput(lost);
    EXPECT_EQ(frame->activations, std::vector<int>{0});
}

TEST_F(FrameTest, CursorRequestsFromAWorkerWaitForTheMainThread) {
    Component* p = pane("p", {0, 0, 100, 100});
    window::Cursor::normal.SetCursor();
    int const hidesBefore = host::ThemeCursor::hideLevel();
    std::thread([p] {
        p->setCursor(&window::Cursor::cross);
        p->setCursor(&window::Cursor::none);
        p->setCursor(&window::Cursor::none);
    }).join();
    EXPECT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::normal));
    EXPECT_FALSE(Component::gCursorHidden);
    MainQueue::instance().serve();
    // The cross, then one hide for two requests.
    EXPECT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::cross));
    EXPECT_TRUE(Component::gCursorHidden);
    EXPECT_EQ(host::ThemeCursor::hideLevel(), hidesBefore + 1);
    // The first visible cursor shows the pointer once; on the main thread at once.
    p->setCursor(&window::Cursor::hand);
    EXPECT_FALSE(Component::gCursorHidden);
    EXPECT_EQ(host::ThemeCursor::hideLevel(), hidesBefore);
    EXPECT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::hand));
}

TEST_F(FrameTest, WexoKindsRunOnTheMainThreadAndSignalThePoster) {
    TRelease<window::AudioClip> clip(new window::AudioClip);
    ASSERT_EQ(window::gTarget.load(), frame.get());
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        frame->quit();
        frame->PostCarbonEvent(window::kEventClassWexo, 9, window::kEventPriorityHigh);
        // The clip request: the worker waits at most 5 ms for the main thread, then goes on.
        window::PostCarbonEvent(window::kEventWexoPlayClip, clip);
        posted = true;
    });
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(frame->destroyed, 0);
    EXPECT_EQ(clip->refCount(), 2); // the queued request holds the clip

    OpaqueMPSemaphoreID* semaphore = window::gSemaphore.load();
    ASSERT_NE(semaphore, nullptr);
    while (signalled(semaphore)) {
    } // what earlier requests left; this one has not run yet
    MainQueue::instance().serve();
    EXPECT_EQ(frame->destroyed, 1);
    EXPECT_EQ(frame->wexoKinds, (std::vector<unsigned long>{window::kEventWexoDestroy, 9,
                                                            window::kEventWexoPlayClip}));
    EXPECT_TRUE(signalled(semaphore)); // by the main thread
    EXPECT_EQ(clip->refCount(), 1);    // and the clip let go
}

TEST_F(FrameTest, QueuedEventsKeepTheirPaneAliveAndTheQueueLetsGoAtShutdown) {
    bool destroyed = false;
    auto* p = new TestPane("p", false, &destroyed);
    p->create(frame.get(), {0, 0, 10, 10});
    std::thread([p] { p->setCursor(&window::Cursor::wait); }).join();
    p->release(); // the creator's reference
    EXPECT_FALSE(destroyed);
    MainQueue::instance().serve();
    EXPECT_TRUE(destroyed); // the event's reference went with it

    destroyed = false;
    p = new TestPane("p", false, &destroyed);
    p->create(frame.get(), {0, 0, 10, 10});
    std::thread([p] { p->requestFocus(); }).join();
    p->release();
    EXPECT_FALSE(destroyed);
    MainQueue::instance().close(); // the end of the application's loop
    EXPECT_TRUE(destroyed);
    MainQueue::instance().reopen();
}

TEST_F(FrameTest, ClipRequestsForAFrameThatWentAreDroppedWithTheSemaphoreSignalled) {
    TRelease<window::AudioClip> clip(new window::AudioClip);
    TRelease<TestFrame> other(new TestFrame);
    ASSERT_TRUE(other->create(nullptr, util::RectangleNM(0, 0, 50, 50)));
    window::gTarget = other.get();
    std::thread([&] { window::PostCarbonEvent(window::kEventWexoStopClip, clip); }).join();
    OpaqueMPSemaphoreID* semaphore = window::gSemaphore.load();
    while (signalled(semaphore)) {
    } // what earlier requests left; this one has not run yet
    EXPECT_EQ(clip->refCount(), 2);
    other = nullptr;
    EXPECT_EQ(window::gTarget.load(), nullptr);
    EXPECT_EQ(clip->refCount(), 1);
    EXPECT_TRUE(signalled(semaphore));
    EXPECT_FALSE(MainQueue::instance().hasWork());
}

TEST_F(FrameTest, WindowEventsReachTheirHooks) {
    auto send = [this](WindowInput::Kind kind, int w = 0, int h = 0) {
        WindowInput in;
        in.kind = kind;
        in.width = w;
        in.height = h;
        frame->hostInput(in);
    };
    send(WindowInput::kMinimised);
    EXPECT_TRUE(frame->isCollapsed());
    EXPECT_TRUE(window::IsIconic(frame->topLevelWindow()));
    send(WindowInput::kRestored);
    EXPECT_FALSE(window::IsIconic(frame->topLevelWindow()));

    frame->resize(500, 320);
    // The size change comes back from SDL as an event.
    EXPECT_TRUE(tess_test::pumpUntil([this] { return frame->resizes >= 1; }));
    EXPECT_EQ(frame->getSize().width, 500);
    EXPECT_EQ(frame->getBounds().height, 320);
    EXPECT_EQ(frame->topLevelWindow()->getWidth(), 500);

    send(WindowInput::kCloseBox);
    EXPECT_EQ(frame->closed, 1);
    EXPECT_FALSE(frame->visible());
}

TEST_F(FrameTest, TheQuitCommandEndsTheLoopUnlessTheFrameTakesIt) {
    host::EventLoop::resetQuit();
    WindowInput quit;
    quit.kind = WindowInput::kQuit;
    frame->hostInput(quit);
    EXPECT_TRUE(host::EventLoop::quitRequested());
    host::EventLoop::resetQuit();
}

TEST_F(FrameTest, AGripResizeFollowsThePointerAndKeepsTheMinimumSize) {
    frame->setFullScreenSize(300, 200);
    Component* p = pane("p", {0, 0, 400, 300});
    pressOnTheGrip(p, 395, 295);
    int const resizesBefore = frame->resizes;
    frame->hostInput(mouse(WindowInput::kMouseDragged, 100, 100)); // below the minimum
    host::EventLoop::runFor(0); // one pass takes what SDL has queued
    frame->hostInput(mouse(WindowInput::kMouseUp, 455, 315));
    host::EventLoop::runFor(0);
    EXPECT_EQ(frame->resizes, resizesBefore + 1); // once, at the end
    EXPECT_EQ(frame->getSize().width, 460);
    EXPECT_EQ(frame->getSize().height, 320);
    // The pane saw neither the drag nor the release.
    for (Received const& r : log())
        EXPECT_EQ(r.id, Event::kMouseDown);
}

// ---- threads

TEST_F(FrameTest, AWorkerHoldingALockThatTheMainThreadWantsShowsAndRepaintsWithoutWaiting) {
    Component* hidden = painting("hidden", {0, 0, 100, 100}, false);
    Component* shown = painting("shown", {100, 0, 100, 100});
    Component* busy = painting("busy", {200, 0, 100, 100});
    frame->idle(); // the frame's first draw
    drawn().clear();

    // The worker holds the lock the whole time; the main thread takes it, with a bound, while
    // the worker may still be inside the calls. A call that waited for the main thread would
    // keep the lock from it until the bound ran out.
    std::mutex canvasLock;
    std::latch holding(1);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::lock_guard lock(canvasLock);
        holding.count_down();
        hidden->show(1);
        busy->repaint();
        busy->repaint();
        shown->show(0);
        frame->repaint();
        done = true;
    });
    holding.wait();
    // (A try_lock loop rather than a timed mutex, whose timed lock ThreadSanitizer misreads.)
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool taken = canvasLock.try_lock();
    while (!taken && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        taken = canvasLock.try_lock();
    }
    if (!taken) {
        tess_test::pumpUntil([&] { return done.load(); });
        worker.join();
        FAIL() << "the worker waited for the main thread while it held the lock";
    }
    canvasLock.unlock();
    worker.join();

    // The flags changed at once; the drawing waits for the main thread.
    EXPECT_TRUE(hidden->visible());
    EXPECT_FALSE(shown->visible());
    EXPECT_TRUE(drawn().empty());
    MainQueue::instance().serve();
    EXPECT_FALSE(MainQueue::instance().hasWork());
    for (Drawn const& d : drawn())
        EXPECT_EQ(d.thread, std::this_thread::get_id()) << d.who;
    EXPECT_EQ(drawsOf("frame"), 1); // the worker's request and the hidden pane's, once
    EXPECT_GE(drawsOf("hidden"), 1);
    EXPECT_GE(drawsOf("busy"), 1);
    EXPECT_EQ(drawsOf("shown"), 0);
}

TEST_F(FrameTest, RequestsFromAWorkerComeToOneDrawEachAndGoWithTheirPane) {
    bool destroyed = false;
    auto* gone = new PaintingPane("gone", &destroyed);
    gone->create(frame.get(), {0, 0, 50, 50});
    gone->show(1);
    Component* kept = painting("kept", {50, 0, 50, 50});
    frame->idle();
    drawn().clear();

    std::thread([&] {
        for (int i = 0; i < 100; ++i) {
            kept->repaint();
            gone->repaint();
        }
    }).join();
    gone->release(); // the last reference: its queued draw must not outlive it
    EXPECT_TRUE(destroyed);
    MainQueue::instance().serve();
    EXPECT_EQ(drawsOf("kept"), 1);
    EXPECT_EQ(drawsOf("gone"), 0);
    EXPECT_FALSE(MainQueue::instance().hasWork());

    // Served, the pane takes requests again; and the frame's own come to one draw too.
    drawn().clear();
    std::thread([&] {
        kept->repaint();
        for (int i = 0; i < 100; ++i)
            frame->repaint();
    }).join();
    MainQueue::instance().serve();
    EXPECT_EQ(drawsOf("frame"), 1);
    EXPECT_EQ(drawsOf("kept"), 2); // its own request, then after the frame
}

TEST_F(FrameTest, AFrameShownOrHiddenFromAWorkerChangesOnTheMainThread) {
    TRelease<TestFrame> other(new TestFrame);
    ASSERT_TRUE(other->create(nullptr, util::RectangleNM(0, 0, 50, 50)));
    std::thread([&] { other->show(1); }).join();
    EXPECT_FALSE(other->visible());
    MainQueue::instance().serve();
    EXPECT_TRUE(other->visible());
    std::thread([&] { other->show(0); }).join();
    other = nullptr; // what was queued for it goes with it
    EXPECT_FALSE(MainQueue::instance().hasWork());
}

#ifndef NDEBUG
TEST(FrameDeathTest, MainThreadWorkOnAnotherThreadStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TRelease<Frame> f(new Frame);
            std::thread([&] { f->setFullScreenSize(621, 360); }).join();
        },
        "main thread only");
}
#endif

// ---- drawing, minimum size, full screen

TEST_F(FrameTest, TheFrameDrawsItselfThenItsVisiblePanesBackToFront) {
    painting("back", {0, 0, 200, 200})->setBackground(window::Color::green);
    painting("hidden", {10, 10, 50, 50}, false)->setBackground(window::Color::blue);
    painting("front", {20, 20, 50, 50})->setBackground(window::Color::red);
    frame->idle();
    drawn().clear();
    frame->repaint();
    EXPECT_TRUE(drawn().empty()); // on the main thread too, the draw waits for the idle loop
    frame->idle();
    std::vector<std::string> order;
    for (Drawn const& d : drawn())
        order.push_back(d.who);
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "back", "front"}));
    // Each filled its background over what was drawn before it.
    uint32_t const* pixels = frame->topLevelWindow()->getPixels();
    int const row = frame->topLevelWindow()->getRowWords();
    EXPECT_EQ(pixels[25 * row + 25], window::Color::red.getRGB());
    EXPECT_EQ(pixels[150 * row + 150], window::Color::green.getRGB());
    EXPECT_EQ(pixels[250 * row + 300], frame->getBackground().getRGB());
}

TEST_F(FrameTest, AMinimumSizeSetBeforeTheWindowIsMadeHoldsFromItsMaking) {
    TRelease<TestFrame> small(new TestFrame);
    small->setFullScreenSize(621, 360);
    ASSERT_TRUE(small->create(nullptr, util::RectangleNM(0, 0, 400, 500)));
    EXPECT_EQ(small->getSize().width, 621);
    EXPECT_EQ(small->getSize().height, 500);
    EXPECT_EQ(small->getBounds().width, 621);
    EXPECT_EQ(small->topLevelWindow()->getWidth(), 621);
    EXPECT_EQ(small->topLevelWindow()->getHeight(), 500);
    small->resize(300, 200); // the size SDL gives comes back as an event
    EXPECT_TRUE(tess_test::pumpUntil([&] { return small->getSize().height == 360; }));
    EXPECT_EQ(small->getSize().width, 621);

    // Without one, a small window stays small.
    TRelease<TestFrame> plain(new TestFrame);
    ASSERT_TRUE(plain->create(nullptr, util::RectangleNM(0, 0, 120, 90)));
    EXPECT_EQ(plain->getSize().width, 120);
    EXPECT_EQ(plain->topLevelWindow()->getHeight(), 90);
}

TEST_F(FrameTest, TheFullScreenSwitchGoesBothWaysAndRepaintsThePaneInTheCorner) {
    painting("corner", {0, 0, 100, 100});
    painting("elsewhere", {200, 200, 100, 100});
    frame->idle();
    drawn().clear();

    // Off before on: no display mode was saved, nothing changes.
    frame->safeSetFullScreen(0);
    EXPECT_FALSE(frame->getFullScreen());

    drawn().clear();
    frame->safeSetFullScreen(1);
    EXPECT_TRUE(frame->getFullScreen());
    // The repaint timer's first run is at once: the pane under (10, 10), drawn twice (its
    // repaint, then the timer's own draw); the frame's draw waits for the idle loop.
    EXPECT_EQ(drawsOf("corner"), 2);
    EXPECT_EQ(drawsOf("elsewhere"), 0);
    EXPECT_EQ(drawsOf("frame"), 0);
    frame->idle();
    EXPECT_EQ(drawsOf("frame"), 1);

    // Asked from a worker, the switch back is posted and made on the main thread.
    std::thread([this] { frame->setFullScreen(0, 0); }).join();
    EXPECT_TRUE(frame->getFullScreen());
    MainQueue::instance().serve();
    EXPECT_FALSE(frame->getFullScreen());
    EXPECT_EQ(frame->wexoKinds, std::vector<unsigned long>{window::kEventWexoToggleFullScreen});
    // Already windowed: setFullScreen(0) posts nothing.
    frame->setFullScreen(0, 0);
    EXPECT_FALSE(MainQueue::instance().hasWork());
}

} // namespace
