#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/String.h"
#include "window/Receiver.h"

#include <atomic>

namespace lang {
class IntArray;
}
namespace util {
class RectangleNM;
class Region;
} // namespace util
namespace window {
class Event;
class Graphics;
class ImageArray;
} // namespace window

namespace sprite {

class GameCanvas;

// The contract between a sprite and whatever holds it (a canvas slot or a container). Once per
// frame the holder calls nextFrame(tick, rect, region) with rect empty: the sprite advances one
// tick, adds every area to repaint to region and unites it into rect (holder's coordinates),
// and answers whether it added anything. Holders draw only sprites whose bounds meet what is
// redrawn.
//
// Threads: as for every sprite (see Sprite): a mark of a given area goes through the sprite's
// dirty lock from any thread; the canvas lock serialises everything else. The rule, once for every
// sprite: a sprite that belongs to a started canvas (it sits in a canvas slot, or in a container
// that belongs to one) is changed only by a thread that holds that canvas's lock. Every change
// (visibility, place, size, image, frame, clip, balance, container membership and order, marking)
// calls assertCanvasLock, which checks it in builds without NDEBUG. A sprite that no canvas holds
// (one being built on a worker thread) and a canvas not yet started are not checked. The holder is
// kept by the holders themselves (canvas slots and containers), in atomics, since the check
// reads it from any thread.
class SpriteBase : public lang::Object, public window::Receiver {
public:
    TESS_CLASS(SpriteBase, Object);

    SpriteBase() = default;
    SpriteBase(SpriteBase const&) = delete;
    SpriteBase& operator=(SpriteBase const&) = delete;

    // Set up from an image list and a slice of the integer list (position first).
    virtual bool init(window::ImageArray& images, lang::IntArray& ints) = 0;
    virtual void drawSprite(window::Graphics& g) = 0;
    virtual void drawBounds(window::Graphics& g) = 0;
    virtual void handleAction(lang::Object* source, lang::String const& what);
    virtual bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region);
    virtual void setPosition(int x, int y) = 0;
    virtual void forcePosition(int x, int y) = 0;
    virtual void movePosition(int dx, int dy) = 0;
    virtual void show(unsigned char on) = 0;
    virtual bool hittest(int x, int y) = 0;
    // The bounds, owned by the sprite and valid until the next call.
    virtual util::RectangleNM* getBounding() = 0;
    virtual bool visible() const = 0;
    virtual bool visibleNow() const = 0;
    // Any sprite may receive another sprite's end notification; this one takes none.
    bool action(window::Event* e) override;

    lang::String const& getName() const { return name; }

    // The holders' side of the rule: a container or a canvas slot that takes this sprite names
    // itself; when the sprite leaves, the holder clears its name, unless another holder has
    // taken the sprite meanwhile.
    void heldBy(SpriteBase* container);
    void heldBy(GameCanvas* canvas);
    void releasedBy(SpriteBase* container);
    void releasedBy(GameCanvas* canvas);
    // The canvas this sprite belongs to through its holders, or null.
    GameCanvas* holdingCanvas() const;

    // Whether this sprite's tick does nothing unless the sprite was stirred since its last tick
    // (see stirHolder): a container may then leave it out of its ticks while it rests. False
    // here; a kind that answers true keeps the promise for every subclass of its own.
    virtual bool settles() const { return false; }
    // The container's side of stirHolder: its child was stirred (any thread).
    virtual void childStirred(SpriteBase const& /*child*/) {}

protected:
#ifdef NDEBUG
    void assertCanvasLock() const {}
#else
    // Stops the program when the sprite belongs to a started canvas whose lock the calling
    // thread does not hold.
    void assertCanvasLock() const;
#endif

    // Any thread: this sprite changed in a way that its next tick must see (a mark, a change of
    // visibility, a glide, fade, frame run or pause set up); the container that holds it ticks
    // it in its next tick.
    void stirHolder() const;

    lang::String name;

private:
    // At most one of the two is set.
    std::atomic<SpriteBase*> m_container{nullptr};
    std::atomic<GameCanvas*> m_canvas{nullptr};
};

} // namespace sprite
