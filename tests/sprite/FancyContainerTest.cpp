/*
 * Tests the sprite container across five concerns. Children's changed areas go up cut to the
 * container's box and moved by its position. Its ordered child list changes under add, add-above
 * and remove. It draws background and children only within the clip region. Receivers and other
 * threads may rearrange children during a tick. Removal is deferred: a removed child is hidden but
 * stays listed until the next tick drops it. The last group shows that children which settle are
 * left out of ticks and redraws until some change stirs them. What such children do matches a
 * child that is ticked every time.
 */
#include "sprite/FancyContainer.h"

#include "core/IntArray.h"
#include "core/Region.h"
#include "sprite/AnimateSprite.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"
#include "window/Receiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using lang::Ref;
using sprite::AnimateSprite;
using sprite::FancyContainer;
using sprite::Sprite;
using sprite::SpriteBase;
using sprite_test::Handover;
using sprite_test::solidImage;
using sprite_test::tick;
using util::RectangleNM;

namespace {

// Returns a plain sprite of w by h filled with argb and placed at (x, y) in its container's
// coordinates. The returned Ref holds the test's one reference.
Ref<Sprite> boxSprite(int x, int y, int w, int h, uint32_t argb = 0xFF00FF00u) {
    auto s = lang::adoptRef(new Sprite());
    s->setImage(solidImage(w, h, argb));
    s->setPosition(x, y);
    return s;
}

// A container at (100, 50) of 200 x 100, handed over once so that it starts clean.
Ref<FancyContainer> panel() {
    // A 200 by 100 box at (100, 50), which spans (100, 50) to (300, 150) in the parent's
    // coordinates. The later expectations use these numbers.
    auto c = lang::adoptRef(new FancyContainer(200, 100));
    c->setPosition(100, 50);
    tick(*c);
    return c;
}

// ---- passing areas up ----

TEST(FancyContainer, AChildsAreasGoUpCutToTheContainerAndMoved) {
    auto c = panel();
    auto child = boxSprite(190, 10, 20, 20);
    c->add(child);
    // Takes in the add, so that the next handover measures only the move.
    tick(*c);
    child->movePosition(1, 0);
    Handover h = tick(*c);
    EXPECT_TRUE(h.changed);
    // The child spans x 190 to 210 and then 191 to 211; their union is 190 to 211. Cut to the
    // container's width of 200, that leaves x 190 with width 10. Adding the container's position
    // (100, 50) gives (290, 60, 10, 20).
    EXPECT_EQ(h.rect, RectangleNM(290, 60, 10, 20));
    EXPECT_EQ(h.region, RectangleNM(290, 60, 10, 20));
}

TEST(FancyContainer, AHiddenContainerPassesNothingUpAndShowingItMarksItAll) {
    auto c = panel();
    auto child = boxSprite(10, 10, 20, 20);
    c->add(child);
    // While the container is hidden, the child's move reaches neither the changed flag nor the
    // areas. Showing the container again marks its whole box, (100, 50, 200, 100).
    c->show(0);
    tick(*c);
    child->movePosition(5, 5);
    Handover h = tick(*c);
    EXPECT_FALSE(h.changed);
    EXPECT_EQ(h.rect, RectangleNM());
    EXPECT_EQ(h.region, RectangleNM());
    c->show(1);
    h = tick(*c);
    EXPECT_EQ(h.rect, RectangleNM(100, 50, 200, 100));
}

TEST(FancyContainer, ChildrenTickWithTheHoldersTick) {
    auto c = panel();
    auto child = lang::adoptRef(new AnimateSprite(solidImage(8, 2, 0xFF000000u), 4, 1));
    // Ticked through the container at times 3 and 5, the child is still on frame 0 at 3 and on
    // frame 1 at 5. So the container's tick drives its children with the time it is given.
    child->setFrameRate(5, 0);
    child->setFrameStep(1, 1);
    c->add(child);
    tick(*c, 3);
    EXPECT_EQ(child->getFrame(), 0);
    tick(*c, 5);
    EXPECT_EQ(child->getFrame(), 1);
}

// ---- the list of children ----

std::vector<SpriteBase*> childrenOf(FancyContainer& c) {
    std::vector<SpriteBase*> out;
    for (int i = 0; i < c.getChildCount(); ++i)
        out.push_back(c.elementAt(i));
    return out;
}

// Three 5 by 5 sprites added in the order a, b, c, so a is at index 0. The tests show each then
// has two references: the test's and the container's.
struct Three {
    Ref<Sprite> a = boxSprite(0, 0, 5, 5), b = boxSprite(10, 0, 5, 5), c = boxSprite(20, 0, 5, 5);
    Ref<FancyContainer> panel = lang::adoptRef(new FancyContainer(100, 100));
    Three() {
        panel->add(a);
        panel->add(b);
        panel->add(c);
    }
};

TEST(FancyContainerChildren, ARemovedChildStaysListedAndHiddenUntilTheNextTick) {
    Three t;
    // remove answers true, but until the next tick it only hides a. The list still holds a at
    // index 0.
    EXPECT_TRUE(t.panel->remove(t.a));
    EXPECT_EQ(t.panel->getChildCount(), 3);
    EXPECT_EQ(t.panel->elementAt(0), t.a.get());
    EXPECT_FALSE(t.a->visible());
    tick(*t.panel);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c}));
    // The dropped child keeps only the test's reference, and indexes outside 0 to count-1 give
    // null.
    EXPECT_EQ(t.a->refCount(), 1);
    EXPECT_EQ(t.panel->elementAt(2), nullptr);
    EXPECT_EQ(t.panel->elementAt(-1), nullptr);
}

TEST(FancyContainerChildren, RemoveThenAddKeepsTheChildOnTopAndHidden) {
    Three t;
    t.panel->remove(t.a);
    // Adding a child that is waiting to be dropped raises it to the top and keeps it. It stays
    // hidden, so the earlier remove's hiding remains.
    t.panel->add(t.a);
    tick(*t.panel);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c, t.a}));
    EXPECT_FALSE(t.a->visible());
    EXPECT_EQ(t.a->refCount(), 2);
}

TEST(FancyContainerChildren, RemoveThenAddAboveStillLosesTheChild) {
    Three t;
    t.panel->remove(t.a);
    // Adding above c places a after c, but the tick still drops it, unlike the plain add in the
    // previous test.
    t.panel->add(t.a, t.c);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c, t.a}));
    tick(*t.panel);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c}));
    EXPECT_EQ(t.a->refCount(), 1);
}

TEST(FancyContainerChildren, AddAboveOrderAndRaisingWithoutASecondReference) {
    Three t;
    auto d = boxSprite(30, 0, 5, 5);
    // A null child to add above puts d at the bottom, index 0.
    t.panel->add(d, nullptr);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{d, t.a, t.b, t.c}));
    // Adding above an existing child moves d there rather than listing it twice.
    t.panel->add(d, t.c);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.a, t.b, t.c, d}));
    t.panel->add(d, t.a);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.a, d, t.b, t.c}));
    auto stranger = boxSprite(0, 0, 1, 1);
    // A child to add above that is not in the list also puts d at the bottom.
    t.panel->add(d, stranger);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{d, t.a, t.b, t.c}));
    // A plain add of a child already listed raises it to the top. The counts below show that none
    // of these moves took a second reference.
    t.panel->add(t.a);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{d, t.b, t.c, t.a}));
    EXPECT_EQ(t.a->refCount(), 2);
    EXPECT_EQ(d->refCount(), 2);
}

TEST(FancyContainerChildren, RemovingAStrangerChangesNothing) {
    Three t;
    auto stranger = boxSprite(0, 0, 1, 1);
    // remove answers true for a sprite that was never a child, yet leaves it visible and the list
    // unchanged.
    EXPECT_TRUE(t.panel->remove(stranger));
    EXPECT_TRUE(stranger->visible());
    tick(*t.panel);
    EXPECT_EQ(t.panel->getChildCount(), 3);
}

// A sprite contract that is not a Sprite.
struct Bare : SpriteBase {
    // Every member is a stub, so only the type decides how the container treats it.
    bool init(window::ImageArray&, lang::IntArray&) override { return true; }
    void drawSprite(window::Graphics&) override {}
    void drawBounds(window::Graphics&) override {}
    void setPosition(int, int) override {}
    void forcePosition(int, int) override {}
    void movePosition(int, int) override {}
    void show(unsigned char) override {}
    bool hittest(int, int) override { return false; }
    RectangleNM* getBounding() override { return &bounds; }
    bool visible() const override { return true; }
    bool visibleNow() const override { return true; }
    RectangleNM bounds;
};

TEST(FancyContainerChildren, NonSpritesAreRefused) {
    Three t;
    auto bare = lang::adoptRef(new Bare());
    // add and remove answer false for a non-Sprite and for null. They take no reference: the count
    // stays at the test's 1.
    EXPECT_FALSE(t.panel->add(bare));
    EXPECT_FALSE(t.panel->add(bare, t.a));
    EXPECT_FALSE(t.panel->remove(bare));
    EXPECT_FALSE(t.panel->add(nullptr));
    EXPECT_EQ(t.panel->getChildCount(), 3);
    EXPECT_EQ(bare->refCount(), 1);
}

TEST(FancyContainerChildren, PausingReachesAnimatedChildrenOneLevelDeep) {
    auto outer = lang::adoptRef(new FancyContainer(50, 50));
    auto inner = lang::adoptRef(new FancyContainer(20, 20));
    auto near = lang::adoptRef(new AnimateSprite());
    auto deep = lang::adoptRef(new AnimateSprite());
    outer->add(near);
    outer->add(inner);
    inner->add(deep);
    // Pausing reaches only direct AnimateSprite children: near pauses, while deep inside the inner
    // container does not.
    outer->setAnimateSpritesPaused(1);
    EXPECT_TRUE(near->isPaused());
    EXPECT_FALSE(deep->isPaused());
    outer->setAnimateSpritesPaused(0);
    EXPECT_FALSE(near->isPaused());
}

TEST(FancyContainerChildren, ColourBalanceReachesNestedChildrenButNotTheContainers) {
    auto outer = lang::adoptRef(new FancyContainer(50, 50));
    auto inner = lang::adoptRef(new FancyContainer(20, 20));
    auto near = boxSprite(0, 0, 2, 2);
    auto deep = boxSprite(0, 0, 2, 2);
    outer->add(near);
    outer->add(inner);
    inner->add(deep);
    // The first value reaches the sprites at every depth as their alpha, 64, while both containers
    // still report 128.
    outer->setColorBalance(64, 128, 128, 128);
    EXPECT_EQ(near->getAlpha(), 64);
    EXPECT_EQ(deep->getAlpha(), 64);
    EXPECT_EQ(outer->getAlpha(), 128);
    EXPECT_EQ(inner->getAlpha(), 128);
}

TEST(FancyContainerChildren, ReleasesItsChildrenWhenDestroyed) {
    auto a = boxSprite(0, 0, 5, 5), b = boxSprite(0, 0, 5, 5);
    {
        auto c = lang::adoptRef(new FancyContainer(10, 10));
        c->add(a);
        c->add(b);
        c->remove(b);
        // After remove, b holds one reference more than an ordinary child (3 against 2) until it
        // is dropped. Destroying the container releases all but the test's own, leaving both at 1.
        EXPECT_EQ(b->refCount(), 3);
    }
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->refCount(), 1);
}

TEST(FancyContainerInit, TakesSizeAndPlaceOrRefusesShortLists) {
    window::ImageArray images(0);
    lang::IntArray four(4), three(3);
    for (int i = 0; i < 4; ++i)
        four[i] = 10 * (i + 1);
    FancyContainer c;
    // Three integers are refused and leave the default width of 1. Four are read as x, y, width
    // and height, here 10, 20, 30 and 40.
    EXPECT_FALSE(c.init(images, three));
    EXPECT_EQ(c.getWidth(), 1);
    ASSERT_TRUE(c.init(images, four));
    EXPECT_EQ(*c.getBounding(), RectangleNM(10, 20, 30, 40));
}

// ---- drawing ----

constexpr uint32_t kOutside = 0xFF101010u;
constexpr uint32_t kBg = 0xFF3060A0u;
constexpr uint32_t kChild = 0xFFE0C020u;

TEST(FancyContainerDrawing, DrawsBackgroundAndChildrenOnlyInsideTheClipRegion) {
    // A 20 x 14 container at (5, 5) with a child at (2, 2) and one that overhangs its
    // bottom-right corner, drawn through a context clipped to two boxes.
    auto c = lang::adoptRef(new FancyContainer(20, 14));
    c->setPosition(5, 5);
    c->setBGColor(window::Color(int(kBg)));
    c->add(boxSprite(2, 2, 6, 4, kChild));
    c->add(boxSprite(16, 10, 8, 8, kChild));
    tick(*c);

    auto target = solidImage(40, 30, kOutside);
    auto g = lang::adoptRef(target->getGraphics());
    util::Region clip;
    // One clip box covers the container's top-left corner. The other, from (18, 12) to (38, 27),
    // covers its bottom-right corner, where the second child overhangs.
    clip.addRect(0, 0, 10, 9);
    clip.addRect(18, 12, 20, 15);
    g->clipRgn(clip);
    c->drawSprite(*g);

    std::vector<uint32_t> expected(40 * 30, kOutside);
    // The children in window coordinates: the first is at (7, 7) and the second spans (21, 15) to
    // (29, 23). Only the part inside the container's box, up to x 25 and y 19, may show. Pixels
    // inside both the box and a clip box get the child colour or kBg; all others keep kOutside.
    RectangleNM const box(5, 5, 20, 14), first(7, 7, 6, 4), second(21, 15, 8, 8);
    RectangleNM const clipA(0, 0, 10, 9), clipB(18, 12, 20, 15);
    int drawn = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (!box.inside(x, y) || !(clipA.inside(x, y) || clipB.inside(x, y)))
                continue;
            expected[size_t(y * 40 + x)] = first.inside(x, y) || second.inside(x, y) ? kChild : kBg;
            ++drawn;
        }
    // Guards against an expected image that is all kOutside, which would match even if nothing
    // were drawn.
    ASSERT_GT(drawn, 0);
    EXPECT_TRUE(sprite_test::imageMatches("container-in-region", *target, expected));
}

// Counts its drawing.
struct CountingSprite : Sprite {
    // Counts each call before drawing as usual, so a test can tell whether the container asked
    // this child to draw at all.
    void drawSprite(window::Graphics& g) override {
        ++draws;
        Sprite::drawSprite(g);
    }
    int draws = 0;
};

TEST(FancyContainerDrawing, ChildrenOutsideTheClipRegionAreNotDrawn) {
    auto c = lang::adoptRef(new FancyContainer(100, 100));
    auto inside = lang::adoptRef(new CountingSprite());
    auto outside = lang::adoptRef(new CountingSprite());
    inside->setImage(solidImage(5, 5, kChild));
    outside->setImage(solidImage(5, 5, kChild));
    outside->setPosition(50, 50);
    c->add(inside);
    c->add(outside);
    auto target = solidImage(100, 100, kOutside);
    auto g = lang::adoptRef(target->getGraphics());
    // Clipped to (0, 0) to (20, 20), the child at (50, 50) lies outside, and its drawSprite must
    // not be called.
    g->clipRect(0, 0, 20, 20);
    c->drawSprite(*g);
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(outside->draws, 0);
    // Once hidden and ticked, the outside child is not drawn even through a new graphics context.
    outside->show(0);
    tick(*c);
    g = lang::adoptRef(target->getGraphics());
    c->drawSprite(*g);
    EXPECT_EQ(outside->draws, 0) << "hidden";
}

// ---- re-entrancy ----

// An animated sprite that counts its ticks.
struct TickCounter : AnimateSprite {
    // Counts each tick before the normal frame step, so tests see how often the container ticked
    // this child.
    bool nextFrame(int t, RectangleNM& rect, util::Region& region) override {
        ++ticks;
        return AnimateSprite::nextFrame(t, rect, region);
    }
    int ticks = 0;
};

// On the end notification: adds a new child, raises a second, removes a third, and has another
// thread take the container's locks while it runs.
struct Rearranger : window::Receiver {
    // Runs while the container is in its tick. It adds, raises and removes children, then waits up
    // to 20 seconds for another thread's add and elementAt. If the tick kept a lock those calls
    // need, the wait times out and otherThreadFinished stays false.
    bool action(window::Event*) override {
        panel->add(added);
        panel->add(raised);
        panel->remove(removed);
        auto other = std::async(std::launch::async, [this] {
            panel->add(fromOtherThread, nullptr); // drawing lock, then children lock
            return panel->elementAt(0);           // children lock
        });
        otherThreadFinished = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (otherThreadFinished) {
            // The other thread added its child with null, so it must now be at the bottom, index
            // 0.
            EXPECT_EQ(other.get(), fromOtherThread);
        }
        ++calls;
        return true;
    }
    FancyContainer* panel = nullptr;
    SpriteBase* added = nullptr;
    SpriteBase* raised = nullptr;
    SpriteBase* removed = nullptr;
    SpriteBase* fromOtherThread = nullptr;
    bool otherThreadFinished = false;
    int calls = 0;
};

TEST(FancyContainerReentrancy, ReceiversMayRearrangeChildrenDuringTheTick) {
    auto panel = lang::adoptRef(new FancyContainer(100, 100));
    Ref<TickCounter> kids[6];
    for (auto& k : kids) {
        k = lang::adoptRef(new TickCounter());
        k->setImage(solidImage(4, 4, kChild));
    }
    // kids[0] notifies on its first tick; 0 to 3 are children when the tick begins.
    auto& [notifier, raised, removed, last, added, other] = kids;
    for (int i = 0; i < 4; ++i)
        panel->add(kids[i]);
    Rearranger receiver;
    receiver.panel = panel;
    receiver.added = added;
    receiver.raised = raised;
    receiver.removed = removed;
    receiver.fromOtherThread = other;
    notifier->setNotify(&receiver, nullptr);
    notifier->setDestination(3, 3, 1);

    // One tick: each of the four starting children is ticked once, including the removed and the
    // raised one. Children added during the tick wait for the next.
    tick(*panel);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_TRUE(receiver.otherThreadFinished);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kids[i]->ticks, 1) << "child " << i;
    EXPECT_EQ(added->ticks, 0);
    EXPECT_EQ(other->ticks, 0);
    // other is at the bottom from its null add. notifier and last keep their order, then added and
    // raised follow in the order the receiver added them. removed is already gone after this same
    // tick, with only the test's reference left.
    EXPECT_EQ(childrenOf(*panel), (std::vector<SpriteBase*>{other, notifier, last, added, raised}));
    EXPECT_EQ(removed->refCount(), 1);
    // The notifier holds the test's reference and the container's. The receiver's raw pointers
    // take none.
    EXPECT_EQ(notifier->refCount(), 2);
}

// ---- resting children ----

// A counted child that settles, or not, as it is told.
struct RestingChild : TickCounter {
    explicit RestingChild(bool settling) : settling(settling) {
        setImage(solidImage(8, 2, kChild), 4, 1);
    }
    // The container asks this child whether it settles. The tests below show that a child
    // answering true is left out of ticks once nothing about it changes, while false keeps it
    // ticked each time.
    bool settles() const override { return settling; }
    bool settling;
};

// Counts end notifications.
struct NotificationCount : window::Receiver {
    bool action(window::Event*) override {
        ++count;
        return true;
    }
    int count = 0;
};

// A container with a settling child and one that does not settle, ticked until it rests.
struct RestingPanel {
    Ref<FancyContainer> panel = lang::adoptRef(new FancyContainer(200, 100));
    Ref<RestingChild> piece = lang::adoptRef(new RestingChild(true));
    Ref<RestingChild> gadget = lang::adoptRef(new RestingChild(false));
    // The time given to each tick, rising by 1 per tick starting at 1.
    int t = 0;
    RestingPanel() {
        panel->add(piece);
        panel->add(gadget);
        piece->setPosition(10, 10);
        gadget->setPosition(50, 10);
        // Two ticks take in the additions and positions, after which the piece is at rest.
        ticks(2);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            tick(*panel, ++t);
    }
};

TEST(FancyContainerResting, AStillSettlingChildIsLeftOutAndTheOthersAreTicked) {
    RestingPanel p;
    int const piece = p.piece->ticks, gadget = p.gadget->ticks;
    // The gadget is moved before each of 5 ticks, so it is ticked 5 times, while the unchanged
    // piece gains no ticks.
    for (int i = 0; i < 5; ++i) {
        p.gadget->movePosition(1, 0); // a clock that changes every second
        p.ticks(1);
    }
    EXPECT_EQ(p.piece->ticks, piece);
    EXPECT_EQ(p.gadget->ticks, gadget + 5);
}

// Each change that the next tick must see brings the resting child back into it.
TEST(FancyContainerResting, EveryChangeThatATickMustSeeStirsTheChild) {
    struct Case {
        char const* name;
        std::function<void(RestingPanel&)> change;
    };
    // Each case runs on a fresh panel whose piece is at rest. Even setting a null receiver, or
    // raising the piece above the gadget, counts as a change.
    Case const cases[] = {
        {"moved", [](RestingPanel& p) { p.piece->movePosition(1, 0); }},
        {"hidden", [](RestingPanel& p) { p.piece->show(0); }},
        {"a given area marked",
         [](RestingPanel& p) {
             RectangleNM r(0, 0, 3, 3);
             p.piece->addToBounding(r);
         }},
        {"a glide set up", [](RestingPanel& p) { p.piece->setDestination(40, 40, 4); }},
        {"a fade set up", [](RestingPanel& p) { p.piece->setAlphaDestination(0, 4, 1); }},
        {"a frame run set up", [](RestingPanel& p) { p.piece->setFrameStep(1, 1); }},
        {"a frame rate set", [](RestingPanel& p) { p.piece->setFrameRate(3, 0); }},
        {"paused", [](RestingPanel& p) { p.piece->setPaused(1); }},
        {"a receiver set", [](RestingPanel& p) { p.piece->setNotify(nullptr, nullptr); }},
        {"another child added", [](RestingPanel& p) { p.panel->add(boxSprite(0, 0, 2, 2)); }},
        {"raised", [](RestingPanel& p) { p.panel->add(p.piece.get(), p.gadget.get()); }},
    };
    for (Case const& c : cases) {
        RestingPanel p;
        int const before = p.piece->ticks;
        c.change(p);
        p.ticks(1);
        // One tick after any of these changes, the piece must have been ticked exactly once.
        EXPECT_EQ(p.piece->ticks, before + 1) << c.name;
    }
}

TEST(FancyContainerResting, AHiddenChildShownWithoutAnAreaIsDrawnAfterTheNextTick) {
    RestingPanel p;
    auto empty = lang::adoptRef(new RestingChild(true));
    // A 0 by 0 child has no area to mark, so showing it changes no area. It must still become
    // visibleNow after one tick.
    empty->setSize(0, 0);
    p.panel->add(empty);
    p.ticks(2);
    empty->show(0);
    p.ticks(2);
    EXPECT_FALSE(empty->visibleNow());
    empty->show(1);
    p.ticks(1);
    EXPECT_TRUE(empty->visibleNow());
}

// What a settling child does over a script of changes and ticks is what a child that is ticked
// every time does: its place, frame, alpha, visibility and notifications, tick by tick.
TEST(FancyContainerResting, ASettlingChildMovesFadesAndAnimatesAsOneTickedEveryTime) {
    // Two panels run the same script, one with a settling child and one with a child that never
    // settles. state() collects everything compared after each tick.
    struct Side {
        RestingPanel p;
        Ref<RestingChild> child;
        NotificationCount notes;
        // The notification counter is attached first, and two ticks bring the panel to rest before
        // the script starts.
        explicit Side(bool settling) : child(lang::adoptRef(new RestingChild(settling))) {
            p.panel->add(child);
            child->setNotify(&notes, nullptr);
            p.ticks(2);
        }
        std::string state() const {
            auto* c = child.get();
            return std::to_string(c->getX()) + "," + std::to_string(c->getY()) + " frame " +
                   std::to_string(c->getFrame()) + " alpha " + std::to_string(c->getAlpha()) +
                   (c->visibleNow() ? " shown" : " hidden") + " notes " +
                   std::to_string(notes.count);
        }
    };
    using Step = std::function<void(RestingChild&)>;
    // Each step applies one change to both children and then runs that many ticks. The steps are a
    // glide, a frame run with loops and a loop delay, a pause and then a resume, a fade, a show
    // and a second fade.
    std::vector<std::pair<Step, int>> const script = {
        {[](RestingChild& c) { c.setDestination(60, 30, 5); }, 8},
        {[](RestingChild& c) {
             c.setFrameRate(3, 1);
             c.setLoops(2);
             c.setLoopDelay(2);
             c.setFrameStep(1, 1);
         },
         6},
        {[](RestingChild& c) { c.setPaused(1); }, 5},
        {[](RestingChild& c) { c.setPaused(0); }, 20},
        {[](RestingChild& c) { c.setAlphaDestination(0, 4, 1); }, 7},
        {[](RestingChild& c) { c.show(1); }, 2},
        {[](RestingChild& c) { c.setAlphaDestination(128, 3, 0); }, 6},
    };
    Side settling(true), ticked(false);
    for (size_t step = 0; step < script.size(); ++step) {
        script[step].first(*settling.child);
        script[step].first(*ticked.child);
        for (int i = 0; i < script[step].second; ++i) {
            settling.p.ticks(1);
            ticked.p.ticks(1);
            // ASSERT stops at the first tick where the two differ and reports the step and the
            // tick.
            ASSERT_EQ(settling.state(), ticked.state()) << "step " << step << ", tick " << i;
        }
    }
    // Makes sure the script did produce end notifications, so that equal counts prove something.
    EXPECT_GT(settling.notes.count, 0);
    // And at the end both rest: the settling one is no longer ticked.
    int const ticks = settling.child->ticks;
    settling.p.ticks(3);
    EXPECT_EQ(settling.child->ticks, ticks);
}

// A child stirred from another thread while the container ticks is reached by the next tick at
// the latest.
TEST(FancyContainerResting, AStirFromAnotherThreadDuringATickIsNotLost) {
    // Each of 200 rounds races an addToBounding on another thread against a tick. The latch
    // releases the thread just before the tick, so the two overlap as often as possible.
    RestingPanel p;
    for (int round = 0; round < 200; ++round) {
        int const before = p.piece->ticks;
        std::latch go(1);
        std::thread marker([&] {
            go.wait();
            RectangleNM r(0, 0, 1, 1);
            p.piece->addToBounding(r);
        });
        go.count_down();
        p.ticks(1);
        marker.join();
        p.ticks(1);
        // Whether the mark landed during the first tick or after it, the second tick must have
        // ticked the piece.
        EXPECT_GT(p.piece->ticks, before) << "round " << round;
        // Two more ticks let the piece rest again before the next round.
        p.ticks(2);
    }
}

// A settling child that counts how often a redraw looks at it and draws it.
struct WatchedPiece : RestingChild {
    // A 40 by 10 image with 4 and 1, for the 10 by 10 piece that ClockCorner describes.
    WatchedPiece() : RestingChild(true) { setImage(solidImage(40, 10, kChild), 4, 1); }
    // looks counts how often a redraw asks for the piece's bounds.
    RectangleNM* getBounding() override {
        ++looks;
        return RestingChild::getBounding();
    }
    void drawSprite(window::Graphics& g) override {
        ++draws;
        RestingChild::drawSprite(g);
    }
    int looks = 0;
    int draws = 0;
};

constexpr uint32_t kClock = 0xFF20E0C0u;

// A 100 x 100 container with a resting piece of 10 x 10 at (10, 10) and a clock at (80, 80) that
// does not settle, drawn once whole.
struct ClockCorner {
    Ref<FancyContainer> panel = lang::adoptRef(new FancyContainer(100, 100));
    Ref<WatchedPiece> piece = lang::adoptRef(new WatchedPiece());
    Ref<CountingSprite> clock = lang::adoptRef(new CountingSprite());
    Ref<window::Image> target = solidImage(100, 100, kOutside);
    ClockCorner() {
        clock->setImage(solidImage(10, 10, kClock));
        clock->setPosition(80, 80);
        piece->setPosition(10, 10);
        panel->add(piece);
        panel->add(clock);
        tick(*panel);
        // Drawing the whole box once at the start makes each later draw a redraw of part of it.
        draw(RectangleNM(0, 0, 100, 100));
    }
    // Each draw uses a new graphics context clipped to area, so the container should draw only
    // children that meet it.
    void draw(RectangleNM const& area) {
        auto g = lang::adoptRef(target->getGraphics());
        g->clipRect(area.x, area.y, area.width, area.height);
        panel->drawSprite(*g);
    }
    // Draws the clock's area; answers whether the piece was drawn.
    bool pieceDrawnWithTheClock() {
        piece->looks = piece->draws = 0;
        draw(RectangleNM(80, 80, 10, 10));
        return piece->draws > 0;
    }
};

TEST(FancyContainerResting, ARedrawAwayFromTheRestingChildrenLooksOnlyAtTheOthers) {
    ClockCorner c;
    c.draw(RectangleNM(80, 80, 10, 10)); // the first redraw of the clock looks at everything
    for (int second = 0; second < 3; ++second) {
        // A zero move and a new image each round stand for a clock's change every second.
        c.clock->movePosition(0, 0);
        c.clock->setImage(solidImage(10, 10, kClock + uint32_t(second)));
        tick(*c.panel);
        int const clockDraws = c.clock->draws;
        EXPECT_FALSE(c.pieceDrawnWithTheClock());
        // The piece at (10, 10) to (20, 20) is far from the clock, and its bounds must not even be
        // asked for.
        EXPECT_EQ(c.piece->looks, 0) << "second " << second;
        EXPECT_EQ(c.clock->draws, clockDraws + 1);
    }
    // A redraw that meets the piece's extent still finds it.
    c.piece->looks = 0;
    // The box at (12, 12) of 2 by 2 lies inside the piece, so this redraw must draw it.
    c.draw(RectangleNM(12, 12, 2, 2));
    EXPECT_EQ(c.piece->draws, 1);
}

// However a resting child comes into the redrawn area, the redraw draws it there.
TEST(FancyContainerResting, ARestingChildThatComesIntoTheRedrawnAreaIsDrawn) {
    struct Case {
        char const* name;
        std::function<void(ClockCorner&)> change;
    };
    Case const cases[] = {
        {"moved", [](ClockCorner& c) { c.piece->setPosition(78, 78); }},
        {"grown", [](ClockCorner& c) { c.piece->setImage(solidImage(300, 80, kChild), 4, 1); }},
        {"glided",
         [](ClockCorner& c) {
             c.piece->setDestination(76, 76, 3);
             for (int i = 0; i < 3; ++i)
                 tick(*c.panel);
         }},
        {"moved while hidden, then shown",
         [](ClockCorner& c) {
             c.piece->show(0);
             tick(*c.panel);
             c.draw(RectangleNM(0, 0, 100, 100));
             c.piece->setPosition(78, 78);
             c.draw(RectangleNM(0, 0, 100, 100));
             c.piece->show(1);
         }},
        {"shown there, and a redraw before its tick",
         [](ClockCorner& c) {
             c.piece->show(0);
             tick(*c.panel);
             c.piece->setPosition(78, 78);
             c.piece->show(1);
             // A redraw between showing the piece and the next tick.
             c.draw(RectangleNM(80, 80, 10, 10));
         }},
    };
    // On a fresh corner, the clock's redraw first leaves the piece out. After the change and one
    // tick it must draw the piece. For example, moved to (78, 78) the 10 by 10 piece spans 78 to
    // 88, which overlaps the clock's 80 to 90.
    for (Case const& k : cases) {
        ClockCorner c;
        ASSERT_FALSE(c.pieceDrawnWithTheClock()) << k.name;
        k.change(c);
        tick(*c.panel);
        EXPECT_TRUE(c.pieceDrawnWithTheClock()) << k.name;
    }
    // A resting child under the clock stays under it, in the first redraw and the later ones.
    {
        ClockCorner c;
        c.piece->setPosition(78, 78);
        tick(*c.panel);
        for (int second = 0; second < 2; ++second) {
            EXPECT_TRUE(c.pieceDrawnWithTheClock());
            // The piece was added before the clock, so the clock is drawn over it. The pixel at
            // (85, 85) must stay the clock's colour in every redraw.
            EXPECT_EQ(sprite_test::pixelsOf(*c.target)[85 * 100 + 85], kClock) << second;
        }
    }
    // A new settling child in the area.
    ClockCorner c;
    auto added = lang::adoptRef(new WatchedPiece());
    // A new settling child at (79, 79) overlaps the clock's area, and the first redraw after its
    // tick must draw it.
    added->setPosition(79, 79);
    c.panel->add(added);
    tick(*c.panel);
    c.draw(RectangleNM(80, 80, 10, 10));
    EXPECT_EQ(added->draws, 1);
}

} // namespace
