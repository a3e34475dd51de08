/*
 * Checks the named cursors' theme ids, and that SetCursor on the main thread switches the host
 * theme cursor at once. The none cursor and calls from other threads leave it alone. The fixture
 * insists on the main thread and puts the normal cursor back after each test, since the current
 * cursor is shared by all tests.
 */
#include "window/Cursor.h"

#include "host/MainThread.h"
#include "host/ThemeCursor.h"

#include <gtest/gtest.h>

#include <thread>

using window::Cursor;

namespace {

// Copies a named cursor's id while statics are being made.
unsigned long const s_idAtStart = Cursor::wait;

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host::MainThread::isCurrent()); }
    void TearDown() override { Cursor::normal.SetCursor(); }
};

} // namespace

TEST(CursorNames, NamedCursorsCarryTheirThemeIds) {
    struct Case {
        char const* name;
        Cursor const& cursor;
        unsigned long id;
    };
    Case const cases[] = {
        {"normal", Cursor::normal, 0},
        {"text", Cursor::text, 4},
        {"wait", Cursor::wait, 7},
        {"cross", Cursor::cross, 5},
        {"openHand", Cursor::openHand, 9},
        {"hand", Cursor::hand, 10},
        {"closedHand", Cursor::closedHand, 8},
        {"none", Cursor::none, 4444},
    };
    for (Case const& c : cases)
        EXPECT_EQ((unsigned long)c.cursor, c.id) << c.name;
    EXPECT_EQ(s_idAtStart, 7u);
    EXPECT_STREQ(Cursor::none.classname(), "Cursor");
    EXPECT_TRUE(Cursor::none.typeof(Cursor::type()));
}

TEST_F(CursorTest, SetCursorShowsTheThemeCursorAtOnce) {
    // After each SetCursor the host reports that cursor's id immediately; the order changes the
    // cursor on every call.
    for (Cursor const* c : {&Cursor::closedHand, &Cursor::openHand, &Cursor::hand, &Cursor::wait,
                            &Cursor::text, &Cursor::cross, &Cursor::normal}) {
        c->SetCursor();
        EXPECT_EQ(host::ThemeCursor::current(), (unsigned long)*c);
    }
}

TEST_F(CursorTest, NoneIsNoThemeCursorAndLeavesTheShapeAndVisibility) {
    Cursor::hand.SetCursor();
    Cursor::none.SetCursor();
    EXPECT_EQ(host::ThemeCursor::current(), 10u);
    EXPECT_EQ(host::ThemeCursor::hideLevel(), 0) << "hiding is the pane's business";
}

TEST_F(CursorTest, SetCursorOffTheMainThreadChangesNothing) {
    Cursor::cross.SetCursor();
    // The worker's call is ignored, so the cross set on the main thread, id 5, is still current
    // after the join.
    std::thread worker([] { Cursor::closedHand.SetCursor(); });
    worker.join();
    EXPECT_EQ(host::ThemeCursor::current(), 5u);
}
