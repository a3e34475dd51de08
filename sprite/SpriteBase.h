#pragma once

#include "core/Object.h"
#include "core/String.h"
#include "window/Receiver.h"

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

// The contract between a sprite and whatever holds it (a canvas slot or a container). Once per
// frame the holder calls nextFrame(tick, rect, region) with rect empty: the sprite advances one
// tick, adds every area to repaint to region and unites it into rect (holder's coordinates),
// and answers whether it added anything. Holders draw only sprites whose bounds meet what is
// redrawn.
//
// Threads: as for every sprite (see Sprite): marks go through the sprite's dirty lock from any
// thread; the canvas lock serialises everything else.
class SpriteBase : public lang::Object, public window::Receiver {
public:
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

    bool typeof(char const* n) const override { return isName(n, type()) || Object::typeof(n); }
    char const* classname() const override { return type(); }
    static char const* type() { return "SpriteBase"; }

protected:
    lang::String name;
};

} // namespace sprite
