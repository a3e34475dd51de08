/*
 * Tests util::Vector, a list of Object pointers that takes a reference to each element it holds.
 * Its elements may sit anywhere inside the slot storage: start marks the first one, and edits near
 * the front leave a gap there. A Pool hands out one-letter Strings and keeps one reference to
 * each, so tests can see references taken and given back. play drives a vector from short scripts,
 * and slots draws every storage slot as text, so the layout and the nulls outside the elements can
 * be compared as strings. Tests cover growth, layout after each kind of edit, a random run against
 * a std::string model, error messages, search by equals, and concurrent use under the vector's
 * monitor.
 */
#include "core/Vector.h"
#include "core/Exception.h"
#include "core/Integer.h"
#include "core/Lock.h"
#include "core/String.h"
#include "core/TRelease.h"

#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using lang::Object;
using lang::String;
using util::Vector;

namespace {

// One-letter strings named by a letter; each keeps the creator's reference until the pool
// goes, so a test can compare reference counts before and after.
class Pool {
public:
    ~Pool() {
        for (auto& [name, s] : m_strings)
            s->release();
    }
    String* operator()(char name) {
        // try_emplace makes a string only for a new letter, so asking twice for 'a' returns the
        // same String. Its refCount is then the pool's one plus the vector's references.
        auto [it, added] = m_strings.try_emplace(name, nullptr);
        if (added)
            it->second = new String(std::string(1, name).c_str());
        return it->second;
    }
    // True when every string is held by the pool alone.
    bool allAtOne() const {
        for (auto const& [name, s] : m_strings)
            if (s->refCount() != 1)
                return false;
        return true;
    }

private:
    std::map<char, String*> m_strings;
};

// The whole slot storage, one character per slot: the element's letter, '_' for a null
// element, '.' for a slot outside the elements (which must be null).
std::string slots(Vector& v) {
    std::string picture;
    for (int k = 0; k < v.capacity(); ++k) {
        // elementAtUnsafe takes a position relative to the first element, so k - start lets k walk
        // every raw slot, including those before start. For example, with start 1, slot 0 is read
        // as index -1. A non-null slot outside the elements shows as '!', which no expected
        // picture contains.
        Object* o = v.elementAtUnsafe(k - v.start());
        bool element = k >= v.start() && k < v.start() + v.size();
        if (o == nullptr)
            picture += element ? '_' : '.';
        else
            picture += element ? static_cast<String*>(o)->charAt(0) : '!';
    }
    return picture;
}

// Runs a script of vector operations separated by blanks: "+a" appends a, "-2" removes
// element 2, "^1x" inserts x before element 1, "=5x" stores x as element 5, "#3" sets size 3.
void play(Vector& v, Pool& pool, std::string const& script) {
    std::istringstream in(script);
    std::string op;
    // A token's last character names the string, and for '^' and '=' the digits lie between the
    // sign and that letter; for '-' and '#' the whole rest is the number, so "^12x" inserts x at
    // 12. FAIL inside this void helper ends only play, not the calling test.
    while (in >> op) {
        char name = op.back();
        switch (op[0]) {
        case '+':
            v.addElement(pool(name));
            break;
        case '-':
            v.removeElementAt(std::stoi(op.substr(1)));
            break;
        case '^':
            v.insertElementAt(pool(name), std::stoi(op.substr(1, op.size() - 2)));
            break;
        case '=':
            v.setElementAt(pool(name), std::stoi(op.substr(1, op.size() - 2)));
            break;
        case '#':
            v.setSize(std::stoi(op.substr(1)));
            break;
        default:
            FAIL() << "bad op " << op;
        }
    }
}

} // namespace

// Growth adds half the capacity, or the one slot needed when the half is 0. From 0 the capacities
// are 1, 2, 3 (2 + 1), 4, 6, 9, 13; from 10 they are 15, 22, 33, 49. The same Object goes in every
// time.
TEST(VectorGrowth, CapacityGrowsByHalfOrByWhatIsNeeded) {
    struct Case {
        int initial;
        int adds;
        std::vector<int> capacities;
    };
    Case cases[] = {
        {0, 10, {0, 1, 2, 3, 4, 6, 9, 13}},
        {10, 49, {10, 15, 22, 33, 49}},
        {-1, 3, {0, 1, 2, 3}}, // a negative capacity counts as 0
    };
    Object element;
    for (Case const& c : cases) {
        Vector v(c.initial);
        std::vector<int> seen{v.capacity()};
        for (int i = 0; i < c.adds; ++i) {
            v.addElement(&element);
            if (v.capacity() != seen.back())
                seen.push_back(v.capacity());
        }
        EXPECT_EQ(seen, c.capacities) << "from " << c.initial;
        EXPECT_EQ(v.size(), c.adds);
    }
    // Each vector is destroyed at the end of its loop iteration, so every reference it took has
    // been given back by now.
    EXPECT_EQ(element.refCount(), 1);
}

// Each picture is the whole storage after the script, so these cases pin down which side an edit
// shifts. For example, with capacity 5 holding abcde, removing element 1 leaves one element before
// it and three behind, so a moves up into b's slot and slot 0 empties, giving .acde.
TEST(VectorLayout, OperationsMoveOnlyTheShorterSideAndReuseTheFrontGap) {
    struct Case {
        int capacity;
        char const* script;
        char const* slots;
    };
    Case cases[] = {
        {3, "+a +b +c", "abc"},
        {3, "+a +b +c -0", ".bc"},         // removing element 0 moves nothing
        {3, "+a +b +c -0 ^0x", "xbc"},     // the gap takes x; b and c stay in their slots
        {3, "+a +b +c -2", "ab."},         // removing the last element
        {5, "+a +b +c +d +e -1", ".acde"}, // fewer before than behind: the front moves up
        {5, "+a +b +c +d +e -2", "abde."}, // as many on both sides: the back moves down
        {5, "+a +b +c +d +e -3", "abce."},
        {5, "+a +b +c -0 +d +e", ".bcde"},         // appends use the room behind
        {5, "+a +b +c -0 +d +e +f", "bcdef"},      // no room behind: moves down first
        {5, "+a +b +c -0 +d +e +f +g", "bcdefg."}, // full: grows, the elements go to the front
        {3, "+a +b +c -0 +d", "bcd"},              // no room behind: moves down first
        {4, "+a +b +c -0 ^1x", ".bxc"},            // as many on both sides: the back moves up
        {5, "+a +b +c +d -0 ^1x", "bxcd."},        // fewer before: the front moves into the gap
        {4, "+a +b +c +d -0 -0 ^2x", ".cdx"},      // no room behind: the gap is used
        {4, "+a +b +c +d ^2x", "abxcd."},          // full: grows first
        {2, "=5x", "_____x"},                      // elements before it become null
        {4, "+a +b +c -0 =3x", "bc_x"},            // no room behind: moves down first
        {3, "+a +b +c =1x", "axc"},
        {5, "+a +b +c +d #2", "ab..."},
        {2, "+a #10", "a........."},
        {5, "+a +b +c #3", "abc.."},
    };
    for (Case const& c : cases) {
        Pool pool;
        {
            Vector v(c.capacity);
            play(v, pool, c.script);
            EXPECT_EQ(slots(v), c.slots) << c.script;
        }
        // Checked after the vector's block ends, so destruction must have released every element
        // reference.
        EXPECT_TRUE(pool.allAtOne()) << c.script;
    }
}

TEST(VectorLayout, RandomEditsMatchASimpleListAndKeepEveryOtherSlotNull) {
    Pool pool;
    Vector v(0);
    std::string model;
    unsigned seed = 12345;
    // A fixed-seed linear congruential generator makes the 3000 steps repeat identically from run
    // to run.
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return bound ? (seed >> 16) % bound : 0u;
    };
    for (int step = 0; step < 3000; ++step) {
        char name = char('a' + next(26));
        int n = int(model.size());
        // Front removal, op 4, is drawn only past 40 elements. Below that, two ops grow the list
        // and one shrinks it; above it, two grow and two shrink, so the size hovers near 40 while
        // front gaps keep appearing.
        switch (next(n > 40 ? 5 : 4)) {
        case 0:
            v.addElement(pool(name));
            model += name;
            break;
        case 1: {
            int i = int(next(unsigned(n) + 1));
            v.insertElementAt(pool(name), i);
            model.insert(model.begin() + i, name);
            break;
        }
        case 2:
            if (n > 0) {
                int i = int(next(unsigned(n)));
                v.removeElementAt(i);
                model.erase(model.begin() + i);
            }
            break;
        case 3:
            if (n > 0) {
                int i = int(next(unsigned(n)));
                v.setElementAt(pool(name), i);
                model[size_t(i)] = name;
            }
            break;
        default:
            v.removeElementAt(0);
            model.erase(model.begin());
            break;
        }
        std::string picture = slots(v);
        // After each step, the element slots must spell the model, and every slot before start and
        // after the end must be null.
        ASSERT_EQ(picture.substr(size_t(v.start()), size_t(v.size())), model) << "step " << step;
        size_t end = size_t(v.start() + v.size());
        ASSERT_EQ(picture.substr(0, size_t(v.start())), std::string(size_t(v.start()), '.'));
        ASSERT_EQ(picture.substr(end), std::string(picture.size() - end, '.'));
    }
    v.removeAllElements();
    EXPECT_EQ(v.size(), 0);
    // Emptying the vector must also bring start back to 0.
    EXPECT_EQ(v.start(), 0);
    EXPECT_TRUE(pool.allAtOne());
}

// Each case starts from abc in three slots. A bad index must throw its message, leave the slots
// unchanged and keep no reference to x. Insert accepts up to one past the end, so 4 fails with
// "Index out of bounds". setElementAt accepts indices past the end, so only -1 and INT_MAX fail
// there.
TEST(VectorErrors, BadPositionsThrowAndChangeNothing) {
    struct Case {
        char const* what;
        std::function<void(Vector&, Object*)> call;
        char const* message;
    };
    Case cases[] = {
        {"elementAt(-1)", [](Vector& v, Object*) { v.elementAt(-1); }, "Index out of range"},
        {"elementAt(3)", [](Vector& v, Object*) { v.elementAt(3); }, "Index out of range"},
        {"removeElementAt(3)", [](Vector& v, Object*) { v.removeElementAt(3); },
         "Index out of range"},
        {"removeElementAt(-1)", [](Vector& v, Object*) { v.removeElementAt(-1); },
         "Index out of range"},
        {"insertElementAt(4)", [](Vector& v, Object* o) { v.insertElementAt(o, 4); },
         "Index out of bounds"},
        {"insertElementAt(-1)", [](Vector& v, Object* o) { v.insertElementAt(o, -1); },
         "Index out of bounds"},
        {"setElementAt(-1)", [](Vector& v, Object* o) { v.setElementAt(o, -1); },
         "Index out of range"},
        {"setElementAt(INT_MAX)", [](Vector& v, Object* o) { v.setElementAt(o, INT_MAX); },
         "Index out of range"},
    };
    for (Case const& c : cases) {
        Pool pool;
        Vector v(3);
        play(v, pool, "+a +b +c");
        EXPECT_EQ(thrownMessage([&] { c.call(v, pool('x')); }), c.message) << c.what;
        EXPECT_EQ(slots(v), "abc") << c.what;
        EXPECT_EQ(pool('x')->refCount(), 1) << c.what;
    }
    Vector empty(0);
    // An empty vector has no first element, so firstElement throws the same range message.
    EXPECT_EQ(thrownMessage([&] { empty.firstElement(); }), "Index out of range");
}

// A throw from elementAt must leave the vector's monitor free. addElement from another thread must
// then complete, and the 10-second wait turns a stuck monitor into a failure rather than a hang.
TEST(VectorErrors, TheMonitorIsFreeAgainAfterAThrow) {
    Vector* v = new Vector(2); // leaked on failure: a stuck thread may still hold it
    thrownMessage([&] { v->elementAt(5); });
    auto done = std::async(std::launch::async, [v] { v->addElement(nullptr); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(v->size(), 1);
    v->release();
}

TEST(VectorEdges, InsertAtTheEndAppendsAndSetBeyondTheEndFillsWithNull) {
    Pool pool;
    Vector v(3);
    // Inserting at index size, 3 here, appends x as element 3.
    play(v, pool, "+a +b +c ^3x");
    EXPECT_EQ(v.size(), 4);
    EXPECT_EQ(v.elementAt(3), pool('x'));

    Vector sparse(2);
    // Setting index 5 in an empty vector makes size 6, with null elements at indices 0 to 4.
    sparse.setElementAt(pool('y'), 5);
    EXPECT_EQ(sparse.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sparse.elementAt(i), nullptr) << i;
    EXPECT_EQ(sparse.elementAt(5), pool('y'));

    Vector small(3);
    // The test expects setSize(10) on abc to leave the count at 3 while capacity reaches at least
    // 10.
    play(small, pool, "+a +b +c #10");
    EXPECT_EQ(small.size(), 3);
    EXPECT_GE(small.capacity(), 10);
}

TEST(VectorEdges, NegativeSizesAreRefused) {
    Pool pool;
    Vector v(3);
    play(v, pool, "+a +b");
    // A negative size is ignored: both elements and the empty third slot stay as they were.
    v.setSize(-1);
    EXPECT_EQ(slots(v), "ab.");
}

// The script leaves b a b c a null, so a and b are each held twice, giving a refCount of 3 with
// the pool's own. Each case empties the vector a different way and must give every reference back.
// The vector must then still accept new elements and release them on destruction.
TEST(VectorReferences, EveryWayOutGivesTheReferenceBack) {
    struct Case {
        char const* what;
        std::function<void(Vector&, Pool&)> empty;
    };
    Case cases[] = {
        {"removeAllElements", [](Vector& v, Pool&) { v.removeAllElements(); }},
        {"setSize(0)", [](Vector& v, Pool&) { v.setSize(0); }},
        {"removeElementAt",
         [](Vector& v, Pool&) {
             while (v.size() > 0)
                 v.removeElementAt(v.size() / 2);
         }},
        {"removeElement",
         [](Vector& v, Pool& p) {
             // Each call removes one match, so a and b are each asked for twice. '_' makes a pool
             // string the vector never held, so that call finds nothing and the null element
             // stays.
             for (char c : std::string("abcab_"))
                 v.removeElement(p(c));
         }},
        {"setElementAt",
         [](Vector& v, Pool& p) {
             // Nulling each slot releases every element while the size stays 6.
             for (int i = 0; i < v.size(); ++i)
                 v.setElementAt(nullptr, i);
         }},
    };
    for (Case const& c : cases) {
        Pool pool;
        {
            Vector v(2);
            play(v, pool, "+a +b +c +a ^0b");
            v.addElement(nullptr);
            EXPECT_EQ(pool('a')->refCount(), 3) << c.what;
            c.empty(v, pool);
            EXPECT_TRUE(pool.allAtOne()) << c.what;
            play(v, pool, "+a +b");
        }
        EXPECT_TRUE(pool.allAtOne()) << c.what << " then destruction";
    }
}

// indexOf compares using the stored element's equals, so a separate Integer 5 finds the stored one
// at 3, and the String "5" before it does not match. The leading null is skipped rather than
// compared.
TEST(VectorSearch, IndexOfAsksTheStoredElementsEqualsAndSkipsNulls) {
    lang::TRelease<lang::Integer> five(new lang::Integer(5)), six(new lang::Integer(6));
    lang::TRelease<String> text(new String("5"));
    Vector v(4);
    v.addElement(nullptr);
    v.addElement(text);
    v.addElement(six);
    v.addElement(five);
    lang::Integer otherFive(5);
    EXPECT_EQ(v.indexOf(otherFive), 3);
    EXPECT_EQ(v.indexOf(&otherFive), 3);
    EXPECT_TRUE(v.contains(&otherFive));
    lang::Integer seven(7);
    EXPECT_EQ(v.indexOf(seven), -1);
    EXPECT_FALSE(v.contains(nullptr));
    EXPECT_EQ(v.indexOf(static_cast<Object*>(nullptr)), -1);
    EXPECT_FALSE(v.removeElement(static_cast<Object*>(nullptr)));
    EXPECT_FALSE(v.removeElement(seven));
    EXPECT_TRUE(v.removeElement(otherFive));
    EXPECT_EQ(v.size(), 3);
    // removeElement(otherFive) released the vector's reference to five, leaving only the
    // TRelease's.
    EXPECT_EQ(five->refCount(), 1);
}

// Each thread adds its own Integers, every third at the front and the rest at the end, and removes
// each odd-numbered one again, so 4 × 400 / 2 = 800 remain. After each step it scans the vector
// under the monitor and finds no nulls, since none are ever added.
TEST(VectorThreads, SeveralThreadsAddingAndRemovingKeepEveryElement) {
    constexpr int kThreads = 4;
    constexpr int kEach = 400;
    Vector* v = new Vector(0);
    std::vector<std::vector<lang::Integer*>> mine(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kEach; ++k)
            mine[size_t(t)].push_back(new lang::Integer(t * kEach + k));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([v, t, &mine] {
            auto& own = mine[size_t(t)];
            for (int k = 0; k < kEach; ++k) {
                if (k % 3 == 0)
                    v->insertElementAt(own[size_t(k)], 0);
                else
                    v->addElement(own[size_t(k)]);
                if (k % 2 == 1) { // every odd one goes again
                    EXPECT_TRUE(v->removeElement(own[size_t(k)]));
                }
                lang::Lock lock(*v, 1); // iterating takes the monitor
                int nulls = 0;
                for (int i = 0; i < v->size(); ++i)
                    nulls += v->elementAtUnsafe(i) == nullptr;
                EXPECT_EQ(nulls, 0);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(v->size(), kThreads * kEach / 2);
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kEach; ++k) {
            lang::Integer* o = mine[size_t(t)][size_t(k)];
            EXPECT_EQ(v->contains(o), k % 2 == 0) << o->intValue();
            // A kept Integer has the test's reference plus the vector's; a removed one has only
            // the test's.
            EXPECT_EQ(o->refCount(), k % 2 == 0 ? 2 : 1);
        }
    // Releasing the vector gives back its 800 references, leaving every Integer at 1 for the final
    // release.
    v->release();
    for (auto& own : mine)
        for (lang::Integer* o : own) {
            EXPECT_EQ(o->refCount(), 1);
            o->release();
        }
}
