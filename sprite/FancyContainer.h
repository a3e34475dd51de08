#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "core/Region.h"
#include "core/Vector.h"
#include "sprite/Sprite.h"

#include <atomic>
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
// Resting children: a child that settles (SpriteBase::settles) is ticked only while something
// may go on among them: after one of them was stirred, after the list changed, and after a tick
// of every child in which a sprite asked for more frames. Otherwise a tick reaches only the
// children that do not settle, so a still board of many pieces costs no walk over them. A redraw
// likewise looks at every child only when a settling child was stirred or the list changed since
// the last such look, or when it redraws outside the area of that look; otherwise it looks at
// the children that do not settle and at the settling ones that the last look found near.
class FancyContainer : public Sprite {
public:
    TESS_CLASS(FancyContainer, Sprite);

    FancyContainer();
    FancyContainer(int w, int h);
    ~FancyContainer() override;

    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& holderRegion) override;
    // A child that does not settle is in every tick anyway.
    void childStirred(SpriteBase const& child) override {
        if (!child.settles())
            return;
        m_childStirred.store(true);
        m_stirs.fetch_add(1);
    }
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
    // Under the children lock: the visible children whose bounds meet the clip (container
    // coordinates), in z order, no reference added.
    std::vector<SpriteBase*> childrenMeeting(util::Region const& clipRegion);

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
    // The children in z order, each with a reference of its own, taken under the children lock:
    // all of them, or only those that do not settle.
    std::vector<lang::Ref<SpriteBase>> snapshotOfChildren(bool everyChild);
    // Under the children lock: the list changed (an add, a raise, a drop).
    void listChanged();
    // Under the children lock: brings m_restless up to the list.
    void findRestless();
    // Under the children lock: finds the settling children near `area` (container coordinates).
    void lookAtEveryChild(util::RectangleNM const& area, uint64_t stirs);
    // The background through the context's clip region `clipArea` (target pixels), box by box:
    // an image context's fillRect honours only its clip rectangle.
    void fillBackground(window::Graphics& g, util::Region& clipArea, int ox, int oy);
    // Drops the children removed before or during this tick from both lists.
    void dropPendingRemovals();

    // Whether the next tick must reach every child (see the class comment).
    std::atomic<bool> m_childStirred{true};
    // How often a settling child was stirred: the resting extent holds while this stays.
    std::atomic<uint64_t> m_stirs{0};
    // A child and its place in the z order.
    struct Placed {
        int index;
        SpriteBase* child;
    };
    // Under the children lock: the settling children, shown or about to be shown, that met
    // m_nearArea at the last look at every child, and m_stirs and m_listChanges as they were then.
    std::vector<Placed> m_near;
    util::RectangleNM m_nearArea;
    uint64_t m_nearStirs = UINT64_MAX;
    uint64_t m_nearAt = UINT64_MAX;
    // Under the children lock: the children that do not settle, in z order, as the list stood
    // after m_restlessAt of its changes (m_listChanges).
    std::vector<Placed> m_restless;
    uint64_t m_listChanges = 0;
    uint64_t m_restlessAt = UINT64_MAX;
};

extern lang::ClassOf<FancyContainer> s_FancyContainerCLASS;

} // namespace sprite
