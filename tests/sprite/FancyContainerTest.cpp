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

Ref<Sprite> boxSprite(int x, int y, int w, int h, uint32_t argb = 0xFF00FF00u) {
    auto s = lang::adoptRef(new Sprite());
    s->setImage(solidImage(w, h, argb));
    s->setPosition(x, y);
    return s;
}

// A container at (100, 50) of 200 x 100, handed over once so that it starts clean.
Ref<FancyContainer> panel() {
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
    tick(*c);
    child->movePosition(1, 0);
    Handover h = tick(*c);
    EXPECT_TRUE(h.changed);
    EXPECT_EQ(h.rect, RectangleNM(290, 60, 10, 20));
    EXPECT_EQ(h.region, RectangleNM(290, 60, 10, 20));
}

TEST(FancyContainer, AHiddenContainerPassesNothingUpAndShowingItMarksItAll) {
    auto c = panel();
    auto child = boxSprite(10, 10, 20, 20);
    c->add(child);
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
    EXPECT_TRUE(t.panel->remove(t.a));
    EXPECT_EQ(t.panel->getChildCount(), 3);
    EXPECT_EQ(t.panel->elementAt(0), t.a.get());
    EXPECT_FALSE(t.a->visible());
    tick(*t.panel);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c}));
    EXPECT_EQ(t.a->refCount(), 1);
    EXPECT_EQ(t.panel->elementAt(2), nullptr);
    EXPECT_EQ(t.panel->elementAt(-1), nullptr);
}

TEST(FancyContainerChildren, RemoveThenAddKeepsTheChildOnTopAndHidden) {
    Three t;
    t.panel->remove(t.a);
    t.panel->add(t.a);
    tick(*t.panel);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c, t.a}));
    EXPECT_FALSE(t.a->visible());
    EXPECT_EQ(t.a->refCount(), 2);
}

TEST(FancyContainerChildren, RemoveThenAddAboveStillLosesTheChild) {
    Three t;
    t.panel->remove(t.a);
    t.panel->add(t.a, t.c);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c, t.a}));
    tick(*t.panel);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.b, t.c}));
    EXPECT_EQ(t.a->refCount(), 1);
}

TEST(FancyContainerChildren, AddAboveOrderAndRaisingWithoutASecondReference) {
    Three t;
    auto d = boxSprite(30, 0, 5, 5);
    t.panel->add(d, nullptr);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{d, t.a, t.b, t.c}));
    t.panel->add(d, t.c);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.a, t.b, t.c, d}));
    t.panel->add(d, t.a);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{t.a, d, t.b, t.c}));
    auto stranger = boxSprite(0, 0, 1, 1);
    t.panel->add(d, stranger);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{d, t.a, t.b, t.c}));
    t.panel->add(t.a);
    EXPECT_EQ(childrenOf(*t.panel), (std::vector<SpriteBase*>{d, t.b, t.c, t.a}));
    EXPECT_EQ(t.a->refCount(), 2);
    EXPECT_EQ(d->refCount(), 2);
}

TEST(FancyContainerChildren, RemovingAStrangerChangesNothing) {
    Three t;
    auto stranger = boxSprite(0, 0, 1, 1);
    EXPECT_TRUE(t.panel->remove(stranger));
    EXPECT_TRUE(stranger->visible());
    tick(*t.panel);
    EXPECT_EQ(t.panel->getChildCount(), 3);
}

// A sprite contract that is not a Sprite.
struct Bare : SpriteBase {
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
    clip.addRect(0, 0, 10, 9);
    clip.addRect(18, 12, 20, 15);
    g->clipRgn(clip);
    c->drawSprite(*g);

    std::vector<uint32_t> expected(40 * 30, kOutside);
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
    ASSERT_GT(drawn, 0);
    EXPECT_TRUE(sprite_test::imageMatches("container-in-region", *target, expected));
}

// Counts its drawing.
struct CountingSprite : Sprite {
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
    g->clipRect(0, 0, 20, 20);
    c->drawSprite(*g);
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(outside->draws, 0);
    outside->show(0);
    tick(*c);
    g = lang::adoptRef(target->getGraphics());
    c->drawSprite(*g);
    EXPECT_EQ(outside->draws, 0) << "hidden";
}

// ---- re-entrancy ----

// An animated sprite that counts its ticks.
struct TickCounter : AnimateSprite {
    bool nextFrame(int t, RectangleNM& rect, util::Region& region) override {
        ++ticks;
        return AnimateSprite::nextFrame(t, rect, region);
    }
    int ticks = 0;
};

// On the end notification: adds a new child, raises a second, removes a third, and has another
// thread take the container's locks while it runs.
struct Rearranger : window::Receiver {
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

    tick(*panel);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_TRUE(receiver.otherThreadFinished);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kids[i]->ticks, 1) << "child " << i;
    EXPECT_EQ(added->ticks, 0);
    EXPECT_EQ(other->ticks, 0);
    EXPECT_EQ(childrenOf(*panel), (std::vector<SpriteBase*>{other, notifier, last, added, raised}));
    EXPECT_EQ(removed->refCount(), 1);
    EXPECT_EQ(notifier->refCount(), 2);
}

} // namespace
