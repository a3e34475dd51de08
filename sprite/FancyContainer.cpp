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
    return s && s->typeof(Sprite::type());
}

} // namespace

FancyContainer::FancyContainer() {
    width = 1;
    height = 1;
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
    if (ints.length() < 4)
        return false;
    width = ints[2];
    height = ints[3];
    setPosition(ints[0], ints[1]);
    return true;
}

void FancyContainer::setSize(int w, int h) {
    assertCanvasLock();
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
    moved.move(x, y);
    addToBounding(moved);
}

// ---- children ----

bool FancyContainer::add(SpriteBase* child) {
    assertCanvasLock();
    if (!isSprite(child))
        return false;
    auto keep = lang::retainRef(child);
    {
        lang::Lock kids(children, 1);
        children.removeElement(child);
        children.addElement(child);
        child->heldBy(this);
    }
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
    lang::Lock drawing(region, 1);
    {
        lang::Lock kids(children, 1);
        children.removeElement(child);
        int const index = above ? children.indexOf(above) + 1 : 0;
        children.insertElementAt(child, index);
        child->heldBy(this);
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
    if (!children.contains(child))
        return true;
    if (child->visible()) {
        util::RectangleNM bounds(*child->getBounding());
        refresh(bounds);
    }
    child->show(0);
    pendingRemovals.addElement(child);
    return true;
}

SpriteBase* FancyContainer::elementAt(int i) {
    lang::Lock kids(children, 1);
    if (i < 0 || i >= children.size())
        return nullptr;
    return static_cast<SpriteBase*>(children.elementAtUnsafe(i));
}

std::vector<lang::Ref<SpriteBase>> FancyContainer::snapshotOfChildren() {
    std::vector<lang::Ref<SpriteBase>> out;
    lang::Lock kids(children, 1);
    out.reserve(size_t(children.size()));
    for (int i = 0; i < children.size(); ++i)
        if (lang::Object* child = children.elementAtUnsafe(i))
            out.push_back(lang::retainRef(static_cast<SpriteBase*>(child)));
    return out;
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
    bool handedOver = Sprite::nextFrame(tick, rect, holderRegion);
    util::Region collected;
    util::RectangleNM const cell(0, 0, width, height);
    bool any = false;
    for (lang::Ref<SpriteBase> const& child : snapshotOfChildren()) {
        util::RectangleNM r;
        if (!child->nextFrame(tick, r, collected))
            continue;
        r.intersect(cell);
        if (r.width <= 0)
            continue;
        any = true;
        if (shownNow) {
            r.move(x, y);
            addToRect(rect, r);
        }
    }
    if (any) {
        {
            lang::Lock drawing(region, 1);
            collected.intersectRect(0, 0, width, height);
            region.addRegion(collected);
        }
        if (shownNow) {
            collected.move(x, y);
            holderRegion.addRegion(collected);
            handedOver = true;
        }
    }
    dropPendingRemovals();
    return handedOver;
}

void FancyContainer::slideStep(int32_t& stepsLeft, int destX, int destY) {
    if (stepsLeft <= 0)
        return;
    addToBounding();
    int const nx = x + (destX - x) / stepsLeft;
    int const ny = y + (destY - y) / stepsLeft;
    stepsLeft -= 1;
    setPosition(nx, ny);
    addToBounding();
    if (stepsLeft > 0)
        MoreFrames::ask();
}

void FancyContainer::dropPendingRemovals() {
    std::vector<lang::Ref<lang::Object>> dropped; // released after the lock
    lang::Lock kids(children, 1);
    for (int i = pendingRemovals.size() - 1; i >= 0; --i) {
        lang::Object* child = pendingRemovals.elementAt(i);
        dropped.push_back(lang::retainRef(child));
        children.removeElement(child);
        static_cast<SpriteBase*>(child)->releasedBy(this);
        pendingRemovals.removeElementAt(i);
    }
}

// ---- drawing ----

void FancyContainer::drawSprite(window::Graphics& g) {
    if (!shownNow)
        return;
    lang::Lock drawing(region, 1);
    auto context = lang::adoptRef(g.create());
    context->clipRect(x, y, width, height);
    context->setOffset(x, y);
    auto clipArea = lang::adoptRef(context->getClipRgn());
    int ox = 0, oy = 0;
    context->getOffset(ox, oy);
    if (hasBg)
        fillBackground(*context, *clipArea, ox, oy);
    clipArea->move(-ox, -oy);
    {
        lang::Lock kids(children, 1);
        drawChildSprites(context, clipArea);
    }
    context->dispose();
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
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnsafe(i));
        if (!child)
            continue;
        util::RectangleNM* bounds = child->getBounding();
        if (child->visibleNow() && clipRegion->inRegion(*bounds))
            child->drawSprite(*g);
    }
}

} // namespace sprite
