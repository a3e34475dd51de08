// The canvas rule of the sprite base: a sprite that belongs to a started canvas (in a slot, or
// in a container that belongs to one) is changed only by the thread that holds the canvas lock,
// and debug builds stop on a change made without it. The holders keep each sprite's canvas as
// sprites come and go; sprites of no canvas, and a canvas not yet started, are not checked.

#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "sprite/AnimateSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FancyContainer.h"
#include "sprite/GameCanvas.h"
#include "sprite/Sprite.h"
#include "tests/sprite/CanvasFixtures.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Color.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using canvas_test::CanvasHarness;
using lang::adoptRef;
using lang::Ref;
using sprite::AnimateSprite;
using sprite::FancyContainer;
using sprite::Sprite;

namespace {

// Slot 1 holds a container, which holds a container, which holds a two-frame animated sprite.
struct Scene {
    Scene() {
        inner->add(leaf.get());
        outer->add(inner.get());
        h.put(1, outer.get());
    }
    sprite::GameCanvas* canvas() { return &h.canvas(); }

    CanvasHarness h;
    Ref<FancyContainer> outer = adoptRef(new FancyContainer(120, 100));
    Ref<FancyContainer> inner = adoptRef(new FancyContainer(60, 50));
    Ref<AnimateSprite> leaf =
        adoptRef(new AnimateSprite(sprite_test::solidImage(20, 10, 0xFF102030u), 2, 1));
};

// Every kind of change the rule covers, made on the scene.
struct Change {
    char const* name;
    std::function<void(Scene&)> make;
};

std::vector<Change> const& changes() {
    static std::vector<Change> const all = {
        {"show", [](Scene& s) { s.leaf->show(0); }},
        {"set position", [](Scene& s) { s.leaf->setPosition(5, 6); }},
        {"force position", [](Scene& s) { s.leaf->forcePosition(5, 6); }},
        {"move position", [](Scene& s) { s.leaf->movePosition(1, 1); }},
        {"size", [](Scene& s) { s.leaf->setSize(8, 8); }},
        {"image", [](Scene& s) { s.leaf->setImage(sprite_test::solidImage(4, 4, ~0u)); }},
        {"frame", [](Scene& s) { s.leaf->setFrame(1); }},
        {"glide", [](Scene& s) { s.leaf->setDestination(30, 30, 5); }},
        {"fade", [](Scene& s) { s.leaf->setAlphaDestination(0, 5, 1); }},
        {"clip",
         [](Scene& s) {
             util::RectangleNM r(0, 0, 5, 5);
             s.leaf->setClip(&r);
         }},
        {"exclude",
         [](Scene& s) {
             util::RectangleNM r(0, 0, 5, 5);
             s.leaf->setExclude(&r);
         }},
        {"colour balance", [](Scene& s) { s.leaf->setColorBalance(100, 1, 2, 3); }},
        {"alpha", [](Scene& s) { s.leaf->setAlpha(50); }},
        {"shadow", [](Scene& s) { s.leaf->setShadowOffset(2, 2, 1); }},
        {"mark", [](Scene& s) { s.leaf->addToBounding(); }},
        {"add", [](Scene& s) { s.inner->add(adoptRef(new Sprite).get()); }},
        {"add above", [](Scene& s) { s.inner->add(adoptRef(new Sprite).get(), s.leaf.get()); }},
        {"raise", [](Scene& s) { s.inner->add(s.leaf.get()); }},
        {"remove", [](Scene& s) { s.inner->remove(s.leaf.get()); }},
        {"refresh", [](Scene& s) { s.inner->refresh(); }},
        {"background", [](Scene& s) { s.inner->setBGColor(window::Color(0x405060)); }},
        {"container balance", [](Scene& s) { s.inner->setColorBalance(100, 1, 2, 3); }},
        {"slot sprite", [](Scene& s) { s.outer->setPosition(3, 4); }},
    };
    return all;
}

TEST(CanvasLockRule, EverySpriteKnowsTheCanvasItBelongsToAsItComesAndGoes) {
    Scene s;
    for (sprite::SpriteBase* on : {static_cast<sprite::SpriteBase*>(s.outer.get()),
                                   static_cast<sprite::SpriteBase*>(s.inner.get()),
                                   static_cast<sprite::SpriteBase*>(s.leaf.get())})
        EXPECT_EQ(on->holdingCanvas(), s.canvas());
    auto loose = adoptRef(new Sprite);
    EXPECT_EQ(loose->holdingCanvas(), nullptr);

    // A removed child stays in its container, hidden, until the container's next tick drops it.
    s.inner->remove(s.leaf.get());
    EXPECT_EQ(s.leaf->holdingCanvas(), s.canvas());
    s.h.tick();
    EXPECT_EQ(s.leaf->holdingCanvas(), nullptr);

    // Taken by another container before the drop, it stays that container's.
    s.inner->add(s.leaf.get());
    auto other = adoptRef(new FancyContainer(10, 10));
    s.inner->remove(s.leaf.get());
    other->add(s.leaf.get());
    s.h.tick();
    EXPECT_EQ(s.leaf->holdingCanvas(), nullptr) << "the other container is on no canvas";
    s.h.put(2, other.get());
    EXPECT_EQ(s.leaf->holdingCanvas(), s.canvas());

    // A container that goes lets its children go; so does a slot that is emptied or refilled.
    auto child = adoptRef(new Sprite);
    {
        auto box = adoptRef(new FancyContainer(10, 10));
        box->add(child.get());
        s.h.put(3, box.get());
        EXPECT_EQ(child->holdingCanvas(), s.canvas());
        s.h.put(3, nullptr);
        EXPECT_EQ(child->holdingCanvas(), nullptr);
        EXPECT_EQ(box->holdingCanvas(), nullptr);
    }
    EXPECT_EQ(child->holdingCanvas(), nullptr);
    s.h.put(2, loose.get());
    EXPECT_EQ(other->holdingCanvas(), nullptr);
    EXPECT_EQ(loose->holdingCanvas(), s.canvas());
}

// Built before the start, changed under the lock, or held by no canvas: no change is refused.
TEST(CanvasLockRule, ChangesBeforeTheStartUnderTheLockOrOffTheCanvasGoThrough) {
    for (Change const& c : changes()) {
        SCOPED_TRACE(c.name);
        {
            Scene beforeStart;
            c.make(beforeStart);
        }
        {
            Scene underLock;
            underLock.h.canvas().markStarted();
            sprite::CanvasLock lock(underLock.h.canvas());
            c.make(underLock);
        }
        {
            // A scene being built on a worker thread while the canvas runs.
            Scene offCanvas;
            offCanvas.h.put(1, nullptr);
            offCanvas.h.canvas().markStarted();
            std::thread([&] { c.make(offCanvas); }).join();
        }
    }
}

TEST(CanvasLockRuleDeathTest, AChangeWithoutTheLockOnAStartedCanvasStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the rule is checked only in builds without NDEBUG";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (Change const& c : changes()) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                Scene s;
                s.h.canvas().markStarted();
                c.make(s);
            },
            "outside the canvas lock");
    }
    // The lock held by another thread does not count.
    EXPECT_DEATH(
        {
            Scene s;
            s.h.canvas().markStarted();
            sprite::CanvasLock lock(s.h.canvas());
            std::thread([&] { s.leaf->show(0); }).join();
        },
        "outside the canvas lock");
#endif
}

} // namespace
