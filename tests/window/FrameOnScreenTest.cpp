// A real window on a virtual X server (run by the test program's ".onscreen" CTest test):
// what the frame draws reaches the screen, and xdotool's pointer and keys reach the panes.

#include "window/Frame.h"

#include "core/TRelease.h"
#include "host/EventLoop.h"
#include "tests/support/LoopPump.h"
#include "tests/support/OnScreenFixture.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/ScreenCapture.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/ShadowBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using host::EventLoop;
using lang::TRelease;
using window::Component;
using window::Event;
using window::Frame;

using tess_test::pump;
using tess_test::pumpUntil;
using tess_test::xdotool;

namespace {

constexpr int kLeft = 100; // where the window's content sits on the screen
constexpr int kTop = 80;
constexpr int kWidth = 240;
constexpr int kHeight = 180;
constexpr char const* kTitle = "Tessaloon on-screen test";

struct Seen {
    std::string pane;
    int id, x, y, modifiers, key, clicks;
};

std::vector<Seen>& seen() {
    static std::vector<Seen> entries;
    return entries;
}

class RecordingPane : public Component {
public:
    RecordingPane(std::string name, bool takesKeys) : m_name(std::move(name)), m_keys(takesKeys) {}
    bool mouseDown(Event* e, int x, int y) override { return note(e, x, y); }
    bool mouseUp(Event* e, int x, int y) override { return note(e, x, y); }
    bool mouseMove(Event* e, int x, int y) override { return note(e, x, y); }
    bool mouseDrag(Event* e, int x, int y) override { return note(e, x, y); }
    bool keyDown(Event* e, int) override { return note(e, 0, 0) && m_keys; }
    bool keyUp(Event* e, int) override { return note(e, 0, 0); }

private:
    bool note(Event* e, int x, int y) {
        seen().push_back(Seen{m_name, e->id, x, y, e->modifiers, e->key, e->clicks});
        return true;
    }
    std::string m_name;
    bool m_keys;
};

std::string screenX(int x) {
    return std::to_string(kLeft + x);
}

std::string screenY(int y) {
    return std::to_string(kTop + y);
}

// The entries of one pane and one kind, in order.
std::vector<Seen> of(std::string const& pane, int id) {
    std::vector<Seen> out;
    for (Seen const& s : seen())
        if (s.pane == pane && s.id == id)
            out.push_back(s);
    return out;
}

class FrameOnScreen : public tess_test::OnScreenFixture {
protected:
    void SetUp() override {
        OnScreenFixture::SetUp();
        if (IsSkipped())
            return;
        seen().clear();
        frame = new Frame;
        ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, kWidth, kHeight)));
        frame->setTitle(kTitle);
        left = new RecordingPane("left", true);
        left->create(frame, util::RectangleNM(0, 0, 120, kHeight));
        left->show(1);
        right = new RecordingPane("right", false);
        right->create(left, util::RectangleNM(120, 0, 120, kHeight));
        right->show(1);
        frame->show(1);
        ASSERT_TRUE(pumpUntil([this] { return frame->visible(); }));
        // A move right after the window was mapped can be lost: let the mapping settle first.
        EventLoop::runFor(100);
        frame->setPosition(kLeft, kTop);
        // Without a window manager nobody gives the window the keyboard: the test does.
        ASSERT_TRUE(xdotool({"search", "--sync", "--name", kTitle, "windowfocus", "--sync"}));
    }
    void TearDown() override {
        right = nullptr;
        left = nullptr;
        frame = nullptr;
        OnScreenFixture::TearDown();
    }

    TRelease<Frame> frame;
    TRelease<Component> left;
    TRelease<Component> right;
};

TEST_F(FrameOnScreen, WhatTheFrameDrawsIsWhatTheScreenShows) {
    {
        TRelease<window::Graphics> g(frame->getGraphics());
        g->setColor(window::Color(200, 30, 40));
        g->fillRect(0, 0, 120, kHeight);
        g->setColor(window::Color(20, 60, 220));
        g->fillRect(120, 0, 120, kHeight);
        g->setColor(window::Color::yellow);
        g->fillRect(30, 40, 50, 20);
    }
    std::vector<uint32_t> expected(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            expected[size_t(y) * kWidth + size_t(x)] = (x >= 30 && x < 80 && y >= 40 && y < 60)
                                                           ? 0xFFFFFF00u
                                                       : x < 120 ? 0xFFC81E28u
                                                                 : 0xFF143CDCu;
    std::vector<uint32_t> shown;
    bool const same = pumpUntil([&] {
        return tess_test::readScreen(kLeft, kTop, kWidth, kHeight, shown) && shown == expected;
    });
    ASSERT_TRUE(tess_test::readScreen(kLeft, kTop, kWidth, kHeight, shown));
    EXPECT_TRUE(same);
    EXPECT_TRUE(
        tess_test::pixelsMatch("frame-onscreen", shown.data(), kWidth, expected, kWidth, kHeight));

    // A second drawing changes only its rectangle on the screen.
    {
        TRelease<window::Graphics> g(frame->getGraphics());
        g->setColor(window::Color::white);
        g->fillRect(200, 150, 10, 10);
    }
    for (int y = 150; y < 160; ++y)
        for (int x = 200; x < 210; ++x)
            expected[size_t(y) * kWidth + size_t(x)] = 0xFFFFFFFFu;
    EXPECT_TRUE(pumpUntil([&] {
        return tess_test::readScreen(kLeft, kTop, kWidth, kHeight, shown) && shown == expected;
    }));
}

TEST_F(FrameOnScreen, ClicksAndDragsReachThePaneUnderThePointer) {
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(30), screenY(40), "click", "1"}));
    ASSERT_TRUE(pumpUntil([] { return !of("left", Event::kMouseUp).empty(); }));
    auto downs = of("left", Event::kMouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].x, 30);
    EXPECT_EQ(downs[0].y, 40);
    EXPECT_EQ(downs[0].clicks, 1);
    EXPECT_EQ(downs[0].modifiers, 0);
    // The release, then a move at the same point.
    ASSERT_TRUE(pumpUntil([] { return !seen().empty() && seen().back().id == Event::kMouseMove; }));
    EXPECT_EQ(seen()[seen().size() - 2].id, Event::kMouseUp);

    // The secondary button on the other pane, in that pane's coordinates, with shift.
    seen().clear();
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(150), screenY(50), "keydown", "shift",
                         "click", "3", "keyup", "shift"}));
    ASSERT_TRUE(pumpUntil([] { return !of("right", Event::kMouseUp).empty(); }));
    downs = of("right", Event::kMouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].x, 30);
    EXPECT_EQ(downs[0].y, 50);
    EXPECT_EQ(downs[0].modifiers, 7);
    EXPECT_EQ(of("right", Event::kMouseUp)[0].modifiers, 7);
    EXPECT_TRUE(of("left", Event::kMouseDown).empty());

    // A drag: presses, travel with the button down, release.
    seen().clear();
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(10), screenY(10), "mousedown", "1",
                         "mousemove", "--sync", screenX(40), screenY(25), "mouseup", "1"}));
    ASSERT_TRUE(pumpUntil([] { return !of("left", Event::kMouseUp).empty(); }));
    auto drags = of("left", Event::kMouseDrag);
    ASSERT_FALSE(drags.empty());
    EXPECT_EQ(drags.back().x, 40);
    EXPECT_EQ(drags.back().y, 25);
    EXPECT_EQ(drags.back().modifiers, 0);
    auto ups = of("left", Event::kMouseUp);
    EXPECT_EQ(ups[0].x, 40);
    EXPECT_EQ(ups[0].y, 25);
}

TEST_F(FrameOnScreen, AReleaseOutsideTheWindowReachesThePaneThatHadThePress) {
    // Pressed on the left pane, dragged past the window's right edge and let go there, then
    // back inside with no button held.
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(30), screenY(40), "mousedown", "1"}));
    ASSERT_TRUE(pumpUntil([] { return !of("left", Event::kMouseDown).empty(); }));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(kWidth + 60), screenY(50)}));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(60), screenY(70)}));
    ASSERT_TRUE(pumpUntil([] { return !of("left", Event::kMouseMove).empty(); }));
    auto ups = of("left", Event::kMouseUp);
    ASSERT_EQ(ups.size(), 1u) << "the release outside was lost";
    // In the pane's coordinates, where the pointer was let go.
    EXPECT_EQ(ups[0].x, kWidth + 60);
    EXPECT_EQ(ups[0].y, 50);
    EXPECT_TRUE(of("right", Event::kMouseUp).empty());
    // Every move after the release is a move without the button.
    bool released = false;
    for (Seen const& s : seen()) {
        released = released || s.id == Event::kMouseUp;
        if (released) {
            EXPECT_NE(s.id, Event::kMouseDrag);
        }
    }
}

TEST_F(FrameOnScreen, KeysReachTheFocusedPaneAndItsParentAndControlQQuits) {
    frame->setKeyboardFocus(right); // its parent, the left pane, takes what it leaves
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(200), screenY(100)}));
    ASSERT_TRUE(xdotool({"key", "shift+a", "Escape", "F5", "Return", "KP_Enter"}));
    ASSERT_TRUE(pumpUntil([] { return of("right", Event::kKeyUp).size() >= 5; }));
    auto downs = of("right", Event::kKeyDown);
    std::vector<int> keys;
    for (Seen const& s : downs)
        keys.push_back(s.key);
    EXPECT_EQ(keys, (std::vector<int>{'A', 27, 1096, 13, 13}));
    EXPECT_EQ(of("left", Event::kKeyDown).size(), downs.size()); // each went on to the parent
    auto ups = of("right", Event::kKeyUp);
    EXPECT_EQ(ups.back().key, 3); // Enter stays Enter on the way up
    EXPECT_TRUE(of("left", Event::kKeyUp).empty());

    seen().clear();
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(pumpUntil([] { return !of("right", Event::kKeyDown).empty(); }));
    EXPECT_EQ(of("right", Event::kKeyDown)[0].modifiers, Event::kModCommand);

    ASSERT_FALSE(EventLoop::quitRequested());
    ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
    EXPECT_TRUE(pumpUntil([] { return EventLoop::quitRequested(); }));
}

TEST_F(FrameOnScreen, TheFullScreenSwitchTakesTheModesSizeAndGivesTheWindowBackCentred) {
    window::Color const green(20, 180, 90);
    for (Component* c : {static_cast<Component*>(frame), left.get(), right.get()})
        c->setBackground(green);
    frame->repaint();
    auto shows = [&](int x, int y) {
        std::vector<uint32_t> px;
        return tess_test::readScreen(x, y, 1, 1, px) && px[0] == green.getRGB();
    };
    ASSERT_TRUE(pumpUntil([&] { return shows(kLeft + 5, kTop + 5); }));

    // On: the content takes the size of the virtual server's one mode, and the frame and its
    // panes draw it. (Without a window manager the X window itself stays where it was.)
    frame->safeSetFullScreen(1);
    EXPECT_TRUE(frame->getFullScreen());
    EXPECT_TRUE(pumpUntil([&] { return frame->getSize().width == 1024; }));
    EXPECT_EQ(frame->getSize().height, 768);
    EXPECT_EQ(frame->topLevelWindow()->getWidth(), 1024);
    EXPECT_TRUE(pumpUntil([&] { return shows(kLeft + kWidth - 5, kTop + kHeight - 5); }));

    // Off: the window's own size again, centred on the screen and drawn there.
    frame->safeSetFullScreen(0);
    EXPECT_FALSE(frame->getFullScreen());
    EXPECT_TRUE(pumpUntil([&] { return frame->getSize().width == kWidth; }));
    EXPECT_EQ(frame->getSize().height, kHeight);
    int const centreLeft = (1024 - kWidth) / 2, centreTop = (768 - kHeight) / 2;
    EXPECT_TRUE(pumpUntil([&] {
        return shows(centreLeft + 5, centreTop + 5) &&
               shows(centreLeft + kWidth - 5, centreTop + kHeight - 5) &&
               !shows(kLeft + 5, kTop + 5);
    }));
}

} // namespace
