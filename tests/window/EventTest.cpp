/*
 * Checks how Event holds references to its source and argument, and that its other fields start at
 * zero. Also checks the static helpers that turn host key characters and modifier words into key
 * values and modifier bits. Logged objects append their name to a shared string when destroyed, so
 * a test learns which objects died and in what order, even when the last release happens on
 * another thread.
 */
#include "window/Event.h"

#include "core/TRelease.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

using window::Event;

namespace {

// Writes its name into a shared log when it dies, so that tests see who died, how often and in
// which order.
class Logged : public lang::Object {
public:
    Logged(std::string name, std::string& log, std::mutex& lock)
        : m_name(std::move(name)), m_log(log), m_lock(lock) {}
    // The lock is needed because the last release, and so this destructor, may run on a worker
    // thread.
    ~Logged() override {
        std::lock_guard guard(m_lock);
        m_log += m_name;
    }

private:
    std::string m_name;
    std::string& m_log;
    std::mutex& m_lock;
};

class EventTest : public ::testing::Test {
protected:
    // Each object starts with one reference, owned by the test until it calls release.
    Logged* make(char const* name) { return new Logged(name, log, lock); }
    std::string log;
    std::mutex lock;
};

} // namespace

TEST_F(EventTest, HoldsSourceAndArgumentAndReleasesArgumentFirstExactlyOnce) {
    Logged* source = make("S");
    Logged* argument = make("A");
    // The event takes one reference to each, so both counts go from 1 to 2.
    Event* e = new Event(source, Event::kAction, argument);
    EXPECT_EQ(source->refCount(), 2);
    EXPECT_EQ(argument->refCount(), 2);
    source->release();
    argument->release();
    EXPECT_EQ(log, "") << "the event's own references keep them alive";
    EXPECT_EQ(e->source, source);
    EXPECT_EQ(e->argument, argument);
    e->release();
    EXPECT_EQ(log, "AS");
}

TEST_F(EventTest, StartsWithOnlyItsIdSet) {
    Logged* frame = make("F");
    lang::TRelease<Logged> holder(frame);
    Event e(*frame, Event::kMouseDown, *frame);
    EXPECT_EQ(frame->refCount(), 3) << "one reference for each role, even for the same object";
    EXPECT_EQ(e.id, Event::kMouseDown);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.modifiers, 0);
    EXPECT_EQ(e.key, 0);
    EXPECT_EQ(e.clicks, 0);
    EXPECT_EQ(e.time, 0);
    EXPECT_TRUE(e.typeof(Event::type()));
    EXPECT_STREQ(e.classname(), "Event");
}

TEST_F(EventTest, AMissingSourceOrArgumentIsNoCrash) {
    Logged* argument = make("A");
    {
        lang::TRelease<Event> e(new Event(nullptr, Event::kAction, argument));
        lang::TRelease<Event> bare(new Event(nullptr, Event::kAction, nullptr));
    }
    EXPECT_EQ(argument->refCount(), 1);
    argument->release();
    EXPECT_EQ(log, "A");
}

TEST_F(EventTest, AQueuedEventMayBeReleasedLastOnEitherThread) {
    for (bool workerLast : {true, false}) {
        log.clear();
        Logged* source = make("S");
        Logged* argument = make("A");
        Event* e = new Event(source, Event::kAction, argument);
        source->release();
        argument->release();
        e->addRef(); // the queue's reference
        // Two references remain: one is released on the worker, and one on the main thread. If
        // main releases before the join, either thread may finish last; if after it, the main
        // thread surely does.
        std::thread worker([e] { e->release(); });
        if (workerLast)
            e->release();
        worker.join();
        if (!workerLast)
            e->release();
        EXPECT_EQ(log, "AS") << (workerLast ? "worker" : "main") << " released last";
    }
}

TEST(EventKeys, KeyValuesFollowTheHostCharacter) {
    struct Case {
        unsigned char character;
        unsigned virtualKey;
        bool keyDown;
        int key;
    };
    // Characters above 0x7F come back as signed char values, 0xE9 giving 0xE9 - 256 = -23. Enter
    // becomes Return only on key down. The function key's value follows its virtual key: 0 gives
    // kFunctionKeyBase and 122 gives 1122, down or up.
    Case const cases[] = {
        {'a', 0, true, 'a'},
        {'A', 0, false, 'A'},
        {Event::kKeyEnter, 76, true, Event::kKeyReturn},
        {Event::kKeyEnter, 76, false, Event::kKeyEnter},
        {Event::kKeyReturn, 36, false, Event::kKeyReturn},
        {Event::kKeyFunction, 122, true, 1122},
        {Event::kKeyFunction, 122, false, 1122},
        {Event::kKeyFunction, 0, true, Event::kFunctionKeyBase},
        {0xE9, 0, true, -23},
        {0x80, 0, false, -128},
        {0xFF, 0, true, -1},
        {Event::kKeyLeftArrow, 123, true, 28},
        {Event::kKeyDownArrow, 125, true, 31},
        {Event::kKeyDelete, 117, true, 127},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Event::keyValue(c.character, c.virtualKey, c.keyDown), c.key)
            << "character " << int(c.character) << (c.keyDown ? " down" : " up");
}

TEST(EventKeys, MouseModifiersFromTheHostWordAndButton) {
    unsigned const cmd = Event::kHostCommandKey, shift = Event::kHostShiftKey,
                   option = Event::kHostOptionKey, control = Event::kHostControlKey;
    struct Case {
        unsigned host;
        int button;
        int bits;
    };
    // From these rows, command gives 1, shift 2, and option or control the same 1 as command.
    // Button 2 adds 5 and button 1 nothing, so shift with button 2 is 2 | 5 = 7.
    Case const cases[] = {
        {0, 0, 0},           {0, 1, 0},
        {0, 2, 5},           {shift, 2, 7},
        {shift, 0, 2},       {cmd, 0, 1},
        {option, 1, 1},      {control, 1, 1},
        {cmd | shift, 1, 3}, {cmd | option | control | shift, 2, 7},
        {0x0080, 0, 0}, // a key the events do not report
    };
    for (Case const& c : cases)
        EXPECT_EQ(Event::mouseModifiers(c.host, c.button), c.bits)
            << std::hex << "host 0x" << c.host << " button " << c.button;
}

TEST(EventKeys, KeyDownsReportOnlyTheCommandKey) {
    EXPECT_EQ(Event::keyDownModifiers(Event::kHostCommandKey), Event::kModCommand);
    // Shift is dropped even beside command, leaving just kModCommand, which is 1.
    EXPECT_EQ(Event::keyDownModifiers(Event::kHostCommandKey | Event::kHostShiftKey), 1);
    for (unsigned host : {Event::kHostShiftKey, Event::kHostOptionKey, Event::kHostControlKey})
        EXPECT_EQ(Event::keyDownModifiers(host), 0) << std::hex << host;
}
