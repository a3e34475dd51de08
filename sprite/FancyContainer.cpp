/*
 * Implements the container sprite: changing, ticking and drawing a list of child sprites in the
 * container's own coordinates. Every add or drop counts in m_listChanges and sets m_childStirred,
 * which makes the next tick walk every child instead of only the cached ones that do not settle.
 * The tick gathers the children's repaint areas into the container's region and the holder's and
 * then drops the pending removals. Drawing clips to the container, fills the background box by box
 * and draws the children that meet the clip, from cached lists that are rebuilt when stirs, list
 * changes or the redraw area outgrow them.
 */
#include "sprite/FancyContainer.h"

#include "core/IntArray.h"
#include "core/Lock.h"
#include "host/PixmanRegion.h"
#include "sprite/AnimateSprite.h"
#include "sprite/MoreFrames.h"
#include "window/Color.h"
#include "window/Graphics.h"

namespace sprite {

lang::ClassOf<FancyContainer> s_FancyContainerCLASS;

namespace {

bool isSprite(SpriteBase* s) {
    // Null-safe; only children that pass this are added, reloaded, unloaded or balanced.
    return s && s->typeof(Sprite::type());
}

// The box around a region; empty for an empty region.
util::RectangleNM extentsOf(util::Region const& region) {
    if (region.isEmpty())
        return util::RectangleNM();
    host::PixmanRegion::Box const b = region.getHandle()->extents();
    // Pixman boxes hold corners; a box with left 2 and right 10 becomes x 2, width 8.
    return util::RectangleNM(b.left, b.top, b.right - b.left, b.bottom - b.top);
}

bool overlaps(util::RectangleNM const& a, util::RectangleNM const& b) {
    // Strict comparisons: a rectangle at x 0 with width 10 and one at x 10 only touch, and do not
    // overlap.
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether `outer` holds all of `inner` (an empty inner is held by anything).
bool contains(util::RectangleNM const& outer, util::RectangleNM const& inner) {
    // So an empty redraw area never by itself forces a new look at every child.
    if (inner.width <= 0 || inner.height <= 0)
        return true;
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

} // namespace

FancyContainer::FancyContainer() {
    width = 1;
    height = 1;
    // refresh asserts the canvas lock and marks the whole 1 by 1 area for repainting.
    refresh();
}

FancyContainer::FancyContainer(int w, int h) {
    width = w;
    height = h;
    setupImage();
}

FancyContainer::~FancyContainer() {
    // A child that outlives the container no longer belongs to its canvas.
    lang::Lock kids(children, 1);
    for (int i = 0; i < children.size(); ++i)
        if (auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i)))
            child->releasedBy(this);
}

bool FancyContainer::init(window::ImageArray&, lang::IntArray& ints) {
    // The ints are x, y, width and height in that order: {10, 20, 300, 200} places the container
    // at (10, 20) with size 300 by 200.
    if (ints.length() < 4)
        return false;
    width = ints[2];
    height = ints[3];
    setPosition(ints[0], ints[1]);
    return true;
}

void FancyContainer::setSize(int w, int h) {
    assertCanvasLock();
    // Marked before and after the change, so both the old and the new area are repainted.
    addToBounding();
    width = w;
    height = h;
    setupImage();
    addToBounding();
}

void FancyContainer::setupImage() {
    image = nullptr;
    refresh();
}

void FancyContainer::setBGColor(window::Color const& c) {
    assertCanvasLock();
    hasBg = 1;
    bgColour = c.getRGB();
    addToBounding();
}

// Does nothing here.
void FancyContainer::setData(DataLoader&) {}

void FancyContainer::refresh() {
    assertCanvasLock();
    lang::Lock drawing(region, 1);
    region.addRect(0, 0, width, height);
    addToBounding();
}

void FancyContainer::refresh(util::RectangleNM& r) {
    assertCanvasLock();
    lang::Lock drawing(region, 1);
    region.addRect(&r);
    util::RectangleNM moved(r);
    // The region is kept in container coordinates, the bounding in the holder's: r at (5, 5) in a
    // container at (100, 40) marks (105, 45).
    moved.move(x, y);
    addToBounding(moved);
}

// ---- children ----

bool FancyContainer::add(SpriteBase* child) {
    assertCanvasLock();
    if (!isSprite(child))
        return false;
    // Keeps the child alive while it is taken out of the list and put back.
    auto keep = lang::retainRef(child);
    {
        lang::Lock kids(children, 1);
        // Taken out first so that a present child is raised to the top and never listed twice.
        children.removeElement(child);
        children.addElement(child);
        child->heldBy(this);
        listChanged();
    }
    // Adding a child again cancels a removal still waiting for the end of the tick.
    pendingRemovals.removeElement(child);
    if (child->visible()) {
        util::RectangleNM bounds(*child->getBounding());
        refresh(bounds);
    }
    return true;
}

bool FancyContainer::add(SpriteBase* child, SpriteBase* above) {
    assertCanvasLock();
    if (!isSprite(child))
        return false;
    auto keep = lang::retainRef(child);
    // Taken before the children lock, the order that the class rule sets for both locks.
    lang::Lock drawing(region, 1);
    {
        lang::Lock kids(children, 1);
        children.removeElement(child);
        // Above at index 3 puts the child at 4; an above that is not in the list gives 0, the
        // bottom.
        int const index = above ? children.indexOf(above) + 1 : 0;
        children.insertElementAt(child, index);
        child->heldBy(this);
        listChanged();
    }
    if (child->visible()) {
        util::RectangleNM bounds(*child->getBounding());
        refresh(bounds);
    }
    return true;
}

bool FancyContainer::remove(SpriteBase* child) {
    assertCanvasLock();
    if (!isSprite(child))
        return false;
    lang::Lock drawing(region, 1);
    lang::Lock kids(children, 1);
    // Not a child: nothing changes, and the call still answers true.
    if (!children.contains(child))
        return true;
    // Repainted while the child is still visible, since its area must be cleared before it is
    // hidden.
    if (child->visible()) {
        util::RectangleNM bounds(*child->getBounding());
        refresh(bounds);
    }
    child->show(0);
    // The child stays in children until dropPendingRemovals at the end of the next tick.
    pendingRemovals.addElement(child);
    return true;
}

SpriteBase* FancyContainer::elementAt(int i) {
    lang::Lock kids(children, 1);
    if (i < 0 || i >= children.size())
        return nullptr;
    return static_cast<SpriteBase*>(children.elementAtUnsafe(i));
}

void FancyContainer::findRestless() {
    // The list has not changed since the last build; m_restlessAt starts at UINT64_MAX, so the
    // first call always builds.
    if (m_restlessAt == m_listChanges)
        return;
    m_restless.clear();
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i));
        if (child && !child->settles())
            m_restless.push_back(Placed{i, child});
    }
    m_restlessAt = m_listChanges;
}

std::vector<lang::Ref<SpriteBase>> FancyContainer::snapshotOfChildren(bool everyChild) {
    std::vector<lang::Ref<SpriteBase>> out;
    lang::Lock kids(children, 1);
    findRestless();
    // A resting tick: only the children that do not settle, each held by a new reference.
    if (!everyChild) {
        out.reserve(m_restless.size());
        for (Placed const& p : m_restless)
            out.push_back(lang::retainRef(p.child));
        return out;
    }
    out.reserve(size_t(children.size()));
    for (int i = 0; i < children.size(); ++i)
        if (lang::Object* child = children.elementAtUnsafe(i))
            out.push_back(lang::retainRef(static_cast<SpriteBase*>(child)));
    return out;
}

void FancyContainer::listChanged() {
    // Makes findRestless and childrenMeeting rebuild their caches and the next tick reach every
    // child.
    ++m_listChanges;
    m_childStirred.store(true);
}

void FancyContainer::reloadAll() {
    lang::Lock kids(children, 1);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i));
        if (isSprite(child) && child->visible())
            static_cast<Sprite*>(child)->reloadImage();
    }
}

void FancyContainer::unloadAll() {
    lang::Lock kids(children, 1);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i));
        if (isSprite(child))
            static_cast<Sprite*>(child)->unloadImage();
    }
}

void FancyContainer::setAnimateSpritesPaused(unsigned char on) {
    lang::Lock kids(children, 1);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i));
        if (child && child->typeof(AnimateSprite::type()))
            static_cast<AnimateSprite*>(child)->setPaused(on);
    }
}

void FancyContainer::setColorBalance(int alpha, int red, int green, int blue) {
    assertCanvasLock();
    lang::Lock kids(children, 1);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i));
        if (isSprite(child))
            static_cast<Sprite*>(child)->setColorBalance(alpha, red, green, blue);
    }
}

// ---- the tick ----

bool FancyContainer::nextFrame(int tick, util::RectangleNM& rect, util::Region& holderRegion) {
    // The container's own tick runs first; its answer is kept and may be raised by the children.
    bool handedOver = Sprite::nextFrame(tick, rect, holderRegion);
    util::Region collected;
    util::RectangleNM const cell(0, 0, width, height);
    bool any = false;
    // Read and cleared in one step, so a stir that lands during this tick sets it again for the
    // next one.
    bool const everyChild = m_childStirred.exchange(false);
    MoreFrames::Collector more;
    // The snapshot is taken under the children lock and ticked with none held, so a child's tick
    // may change the list.
    for (lang::Ref<SpriteBase> const& child : snapshotOfChildren(everyChild)) {
        util::RectangleNM r;
        if (!child->nextFrame(tick, r, collected))
            continue;
        // Cut to the container: a child rectangle (90, 0, 20, 10) in a container 100 wide leaves
        // (90, 0, 10, 10).
        r.intersect(cell);
        if (r.width <= 0)
            continue;
        any = true;
        if (shownNow) {
            // Moved into holder coordinates; a container not shown passes nothing up.
            r.move(x, y);
            addToRect(rect, r);
        }
    }
    if (any) {
        {
            lang::Lock drawing(region, 1);
            // Kept in container coordinates for this container's next draw, cut to its own area.
            collected.intersectRect(0, 0, width, height);
            region.addRegion(collected);
        }
        if (shownNow) {
            collected.move(x, y);
            holderRegion.addRegion(collected);
            handedOver = true;
        }
    }
    // A sprite that asked may change in the next tick without being stirred (a frame run
    // between its steps): the children rest only after a tick in which none asked.
    if (everyChild && more.asked())
        m_childStirred.store(true);
    // Runs after every child has ticked, so a child removed during this tick is dropped now too.
    dropPendingRemovals();
    return handedOver;
}

void FancyContainer::slideStep(int32_t& stepsLeft, int destX, int destY) {
    if (stepsLeft <= 0)
        return;
    addToBounding();
    // Integer shares of what is left: from x 0 to 100 in 4 steps gives 25, 50, 75, and the last
    // step, with stepsLeft 1, lands exactly on 100.
    int const nx = x + (destX - x) / stepsLeft;
    int const ny = y + (destY - y) / stepsLeft;
    stepsLeft -= 1;
    setPosition(nx, ny);
    addToBounding();
    if (stepsLeft > 0)
        MoreFrames::ask();
}

void FancyContainer::dropPendingRemovals() {
    // References are released after the children lock, so no child's destruction runs under it.
    std::vector<lang::Ref<lang::Object>> dropped; // released after the lock
    lang::Lock kids(children, 1);
    // Walks backwards so that removeElementAt(i) shifts only entries already handled.
    for (int i = pendingRemovals.size() - 1; i >= 0; --i) {
        lang::Object* child = pendingRemovals.elementAt(i);
        dropped.push_back(lang::retainRef(child));
        children.removeElement(child);
        static_cast<SpriteBase*>(child)->releasedBy(this);
        pendingRemovals.removeElementAt(i);
        listChanged();
    }
}

// ---- drawing ----

void FancyContainer::drawSprite(window::Graphics& g) {
    if (!shownNow)
        return;
    lang::Lock drawing(region, 1);
    // The new context is adopted, so this call owns it and disposes of it below.
    auto context = lang::adoptRef(g.create());
    context->clipRect(x, y, width, height);
    // Clipped in holder coordinates first, then offset so the children draw in container
    // coordinates.
    context->setOffset(x, y);
    auto clipArea = lang::adoptRef(context->getClipRgn());
    int ox = 0, oy = 0;
    context->getOffset(ox, oy);
    if (hasBg)
        fillBackground(*context, *clipArea, ox, oy);
    // The clip moves into container coordinates, where the children's bounds are compared with it.
    clipArea->move(-ox, -oy);
    {
        lang::Lock kids(children, 1);
        drawChildSprites(context, clipArea);
    }
    context->dispose();
    // What was marked for repainting has been drawn, so the marks are cleared.
    region.reset();
}

void FancyContainer::fillBackground(window::Graphics& g, util::Region& clipArea, int ox, int oy) {
    if (clipArea.isEmpty())
        return;
    g.setColor(window::Color(int(bgColour)));
    for (host::PixmanRegion::Box const& b : clipArea.getHandle()->boxes())
        g.fillRect(b.left - ox, b.top - oy, b.right - b.left, b.bottom - b.top);
}

void FancyContainer::drawChildSprites(window::Graphics* g, util::Region* clipRegion) {
    for (SpriteBase* child : childrenMeeting(*clipRegion))
        child->drawSprite(*g);
}

std::vector<SpriteBase*> FancyContainer::childrenMeeting(util::Region const& clipRegion) {
    findRestless();
    util::RectangleNM const area = extentsOf(clipRegion);
    // Read once, so that the look and its record agree. Example of the size test: a last look over
    // 400 by 400 against a redraw of 100 by 100 (160000 against 4 times 10000) looks again.
    uint64_t const stirs = m_stirs.load();
    // A look made for a much larger area would have this redraw check children that cannot
    // meet it: it looks again, for this area.
    if (stirs != m_nearStirs || m_nearAt != m_listChanges || !contains(m_nearArea, area) ||
        int64_t(m_nearArea.width) * m_nearArea.height > 4 * int64_t(area.width) * area.height)
        lookAtEveryChild(area, stirs);
    // The near settling children and the others, merged back into z order.
    std::vector<SpriteBase*> meeting;
    // Visibility and bounds are tested again here, since the cached lists hold children that may
    // not meet this clip.
    auto const meets = [&clipRegion](SpriteBase* child) {
        return child->visibleNow() && clipRegion.inRegion(*child->getBounding());
    };
    size_t n = 0, r = 0;
    while (n < m_near.size() || r < m_restless.size()) {
        // Both lists are sorted by index, so the merge keeps z order: near 1 and 4 with restless 2
        // give 1, 2, 4.
        bool const nearFirst =
            r == m_restless.size() || (n < m_near.size() && m_near[n].index < m_restless[r].index);
        SpriteBase* child = nearFirst ? m_near[n++].child : m_restless[r++].child;
        if (meets(child))
            meeting.push_back(child);
    }
    return meeting;
}

void FancyContainer::lookAtEveryChild(util::RectangleNM const& area, uint64_t stirs) {
    // Rebuilt from the whole list, under the children lock that childrenMeeting's callers hold.
    m_near.clear();
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i));
        // A child about to be shown or hidden counts both ways: its next tick changes what it
        // shows without a stir of its own.
        if (child && child->settles() && (child->visible() || child->visibleNow()) &&
            overlaps(*child->getBounding(), area))
            m_near.push_back(Placed{i, child});
    }
    // Recorded so childrenMeeting can tell when this look has gone stale.
    m_nearArea = area;
    m_nearStirs = stirs;
    m_nearAt = m_listChanges;
}

} // namespace sprite
