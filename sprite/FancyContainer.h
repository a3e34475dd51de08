#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "core/Region.h"
#include "core/Vector.h"
#include "sprite/Sprite.h"

#include <cstdint>
#include <vector>

namespace window {
class Color;
}

namespace sprite {

class DataLoader;

// A sprite that holds other sprites in its own coordinates: children are drawn in z order
// (index 0 at the bottom), clipped to (0, 0, width, height) and shifted by the container's
// position. Their ticks run inside the container's, and their repaint areas go up to the
// holder cut to the container and moved into the holder's coordinates. A removed child is
// hidden at once and dropped from the list at the end of the container's next tick.
//
// Ownership: one reference to each child and to each pending removal. A tick walks a snapshot
// of the children, each held by a reference of its own.
// Threads: on a started canvas every change, adding, raising and removing children included, is
// made under the canvas lock and checked (the rule of SpriteBase); the canvas lock serialises
// drawing against ticking too. A child names the container as its holder from add until it is
// dropped. Two locks of the container's own: the drawing lock (the monitor of `region`) guards
// `region` and serialises drawing against add(child, above) and remove; the children lock (the
// monitor of `children`) guards the order of `children`. When both are held the drawing lock
// comes first; an outer container's locks come before an inner one's, and all of them after the
// canvas lock and the canvas's region lock. `pendingRemovals` relies on its own per-call lock,
// the innermost of the three.
// Children's ticks, and so their end notifications, run with no container lock held, so a
// receiver may add, raise or remove children.
class FancyContainer : public Sprite {
public:
    TESS_CLASS(FancyContainer, Sprite);

    FancyContainer();
    FancyContainer(int w, int h);
    ~FancyContainer() override;

    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& holderRegion) override;
    void setSize(int w, int h) override;
    // Passes the balances to every child, through nested containers; the container's own
    // stay as they are.
    void setColorBalance(int alpha, int red, int green, int blue) override;

    // A hook for subclasses.
    virtual void setData(DataLoader& loader);
    virtual void reloadAll();
    virtual void unloadAll();
    // On top; a present child is raised. Only sprites are taken.
    virtual bool add(SpriteBase* child);
    // Just above `above` (at the bottom when it is null or not a child).
    virtual bool add(SpriteBase* child, SpriteBase* above);
    // Hides the child now and drops it at the end of the next tick.
    virtual bool remove(SpriteBase* child);
    // Animated children only; children of nested containers are left as they are.
    virtual void setAnimateSpritesPaused(unsigned char on);
    // Draws the visible children whose bounds meet the clip (container coordinates). The
    // caller holds the children lock.
    virtual void drawChildSprites(window::Graphics* g, util::Region* clipRegion);

    // Child i (no reference added), or null outside the list.
    SpriteBase* elementAt(int i);
    // Children pending removal included.
    int getChildCount() const { return children.size(); }
    // Marks the whole container for repainting.
    void refresh();
    // Marks r (container coordinates) for repainting.
    void refresh(util::RectangleNM& r);
    void setupImage();
    void setBGColor(window::Color const& c);

protected:
    // One step of a glide to (destX, destY) spread over stepsLeft frames: a 1/stepsLeft share of
    // the way, repainting where the container was and is; while steps remain it asks for the
    // next frame. Called from a subclass's nextFrame before the container's own tick.
    void slideStep(int32_t& stepsLeft, int destX, int destY);

    uint32_t bgColour = 0;
    unsigned char hasBg = 0;
    util::Vector children{10};        // its monitor is the children lock
    util::Vector pendingRemovals{10}; // its own per-call lock
    util::Region region;              // its monitor is the drawing lock

private:
    // The children in z order, each with a reference of its own, taken under the children lock.
    std::vector<lang::Ref<SpriteBase>> snapshotOfChildren();
    // The background through the context's clip region `clipArea` (target pixels), box by box:
    // an image context's fillRect honours only its clip rectangle.
    void fillBackground(window::Graphics& g, util::Region& clipArea, int ox, int oy);
    // Drops the children removed before or during this tick from both lists.
    void dropPendingRemovals();
};

extern lang::ClassOf<FancyContainer> s_FancyContainerCLASS;

} // namespace sprite
