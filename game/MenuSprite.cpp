/*
 * Builds the game's slide-out menu from an image list and an integer table, answers presses and
 * hovers in its own coordinates, and slides it between a collapsed place at the canvas bottom and
 * an expanded place above it. The constructor stacks the toggle, the expand and collapse buttons
 * and the item rows, then positionAtBottom fixes both places. expand and collapse only set a
 * destination; nextFrame then moves the menu a step per frame. mouseDown returns an item number,
 * an expand or collapse code, kMenuDisabled or 0, and setItem sets the frame of the three-frame
 * indicators that the disabled checks read.
 */
#include "game/MenuSprite.h"

#include "core/IntArray.h"
#include "game/JigsawCanvas.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/MoreFrames.h"
#include "window/Event.h"
#include "window/ImageArray.h"

namespace jigsaw {

namespace {

using sprite::ButtonSprite;

// A button over a sheet of one column: normal frame 0, hover frame 1, nothing else shown.
lang::Ref<ButtonSprite> menuButton(window::Image* sheet, int rows) {
    auto button = lang::adoptRef(new ButtonSprite(sheet, 1, rows, 1, 0, -1, -1, -1));
    button->enable(1);
    return button;
}

// The hit test of a child reads its bounds as last computed.
bool holds(sprite::Sprite& s, int u, int v) {
    s.getBounding();
    return s.hittest(u, v);
}

bool opaqueAt(sprite::Sprite& s, int u, int v) {
    return s.hittestImage(u, v);
}

// A hidden button is also disabled; shown again it takes the normal look.
void reveal(ButtonSprite& button, bool on) {
    if (on)
        button.setState(ButtonSprite::kButtonNormal);
    else
        button.show(0);
}

} // namespace

MenuSprite::MenuSprite(window::ImageArray& images, lang::IntArray& ints, int canvasHeight)
    : FancyContainer(10, 10) {
    toggle = menuButton(images[0], 2);
    toggle->setPosition(2, 0);
    add(toggle.get());
    toggle->show(1);
    // The rows start at the toggle's height, so the first item sits just under the toggle.
    int const b = toggle->getHeight();

    expandButton = menuButton(images[2], 2);
    expandButton->setPosition(ints[2], ints[3]);
    add(expandButton.get());
    expandButton->show(1);
    collapseButton = menuButton(images[1], 2);
    collapseButton->setPosition(ints[4], ints[5]);
    add(collapseButton.get());
    collapseButton->show(0);

    // From the top of the open menu: gallery, options, save, edges, picture, quit.
    struct Slot {
        int item;
        int label; // image of the label or of the indicator
    };
    // Each pair is an item number and the image index of its label. Items are stored by number, so
    // items[item - 1] finds an item whatever its row.
    static constexpr Slot kOrder[kItemCount] = {{5, 8}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {6, 9}};
    int itemY = b;
    for (Slot const& slot : kOrder) {
        auto& item = items[slot.item - 1];
        item = menuButton(images[3], ints[6]);
        item->setPosition(0, itemY);
        add(item.get());
        item->show(1);
        // Only the edges and picture items get an indicator, which setItem and the disabled checks
        // read; the other rows get a still label.
        if (slot.item == kMenuEdges || slot.item == kMenuPicture) {
            auto& indicator = indicators[slot.item - 1];
            indicator = lang::adoptRef(new sprite::AnimateSprite(images[slot.label], 1, 3));
            indicator->setPosition(0, itemY);
            add(indicator.get());
        } else {
            auto label = lang::adoptRef(new sprite::Sprite);
            label->setImage(images[slot.label]);
            label->setPosition(0, itemY);
            add(label.get());
        }
        itemY += item->getHeight();
    }
    // The menu is as wide as an item and as tall as the toggle plus every row.
    setSize(items[0]->getWidth(), itemY);

    collapsedX = ints[0];
    bottomOffset = ints[1];
    positionAtBottom(canvasHeight);
}

MenuSprite::~MenuSprite() = default;

void MenuSprite::click() {
    JigsawCanvas::playClick();
}

void MenuSprite::positionAtBottom(int canvasHeight) {
    assertCanvasLock();
    expanded = false;
    collapsedY = canvasHeight + bottomOffset;
    setPosition(collapsedX, collapsedY);
    expandedX = collapsedX;
    // With canvasHeight 600, bottomOffset -20, toggle height 20 and menu height 200, collapsedY is
    // 580 and expandedY is 400. Expanded, the menu's bottom lies where the collapsed toggle's
    // bottom was.
    expandedY = collapsedY + toggle->getHeight() - getHeight();
    // A slide under way would carry the menu to a place of the old size, and a destination
    // left over would keep the next expand from starting its slide.
    stepsLeft = 0;
    destX = collapsedX;
    destY = collapsedY;
    reveal(*collapseButton, false);
    reveal(*expandButton, true);
}

void MenuSprite::expand() {
    assertCanvasLock();
    setDestination(expandedX, expandedY, kSlideSteps);
    toggle->setState(ButtonSprite::kButtonNormal);
    reveal(*collapseButton, true);
    reveal(*expandButton, false);
    expanded = true;
}

void MenuSprite::collapse() {
    assertCanvasLock();
    // A hidden menu gets no slide and no button change; only expanded is cleared.
    if (visible()) {
        setDestination(collapsedX, collapsedY, kSlideSteps);
        toggle->setState(ButtonSprite::kButtonNormal);
        reveal(*collapseButton, false);
        reveal(*expandButton, true);
    }
    expanded = false;
}

void MenuSprite::setDestination(int dx, int dy, int steps) {
    // An equal destination neither restarts the step count nor lengthens a slide under way, so a
    // repeated expand keeps its pace.
    if (dx == destX && dy == destY)
        return;
    destX = dx;
    destY = dy;
    stepsLeft = steps;
}

int MenuSprite::mouseDown(window::Event& e) {
    if (!visible())
        return 0;
    // Children are placed relative to the menu, so the press is moved into its coordinates.
    int const u = e.x - x, v = e.y - y;
    if (expandButton->visible() && holds(*expandButton, u, v)) {
        click();
        return kMenuExpand;
    }
    if (collapseButton->visible() && holds(*collapseButton, u, v)) {
        click();
        return kMenuCollapse;
    }
    // The toggle and the items answer only on opaque pixels, while the expand and collapse buttons
    // answer anywhere in their bounds and are tried first.
    if (opaqueAt(*toggle, u, v)) {
        click();
        return expanded ? kMenuCollapse : kMenuExpand;
    }
    for (int item = 1; item <= itemCount; ++item) {
        if (!opaqueAt(*items[item - 1], u, v))
            continue;
        sprite::AnimateSprite* indicator = indicators[item - 1].get();
        // A disabled item takes the press but plays no click.
        if (indicator && indicator->getFrame() == kIndicatorDisabled)
            return kMenuDisabled;
        click();
        return item;
    }
    return 0;
}

bool MenuSprite::mouseMove(window::Event& e) {
    if (!visible())
        return false;
    int const u = e.x - x, v = e.y - y;
    bool over = false;
    for (int item = 1; item <= itemCount; ++item) {
        ButtonSprite& button = *items[item - 1];
        sprite::AnimateSprite* indicator = indicators[item - 1].get();
        if (!button.enabled() || (indicator && indicator->getFrame() == kIndicatorDisabled))
            continue;
        // Only the first opaque item under the pointer hovers and the others go back to normal;
        // skipped items keep their state.
        if (!over && opaqueAt(button, u, v)) {
            button.setState(ButtonSprite::kButtonHover);
            over = true;
        } else {
            button.setState(ButtonSprite::kButtonNormal);
        }
    }
    ButtonSprite& shownButton = expandButton->visible() ? *expandButton : *collapseButton;
    // The toggle hovers only when no item does, and the shown expand or collapse button follows
    // its state.
    if (!over && opaqueAt(*toggle, u, v)) {
        toggle->setState(ButtonSprite::kButtonHover);
        shownButton.setState(ButtonSprite::kButtonHover);
        return true;
    }
    toggle->setState(ButtonSprite::kButtonNormal);
    shownButton.setState(ButtonSprite::kButtonNormal);
    return over;
}

void MenuSprite::setItem(int item, int frame, int) {
    // Out-of-range items or frames are ignored, as are items with no indicator.
    if (item < 1 || item > itemCount || frame < kIndicatorOff || frame > kIndicatorDisabled)
        return;
    if (sprite::AnimateSprite* indicator = indicators[item - 1].get())
        indicator->setFrame(frame);
}

bool MenuSprite::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    if (stepsLeft > 0) {
        // Adding the bounding before and after the move marks both the area left and the area
        // entered.
        addToBounding();
        // Each step covers the remaining distance divided by the steps left, so the last step
        // lands exactly. From x 0 to 90 in three steps, x goes to 30, then 60, then 90.
        int const nx = x + (destX - x) / stepsLeft;
        int const ny = y + (destY - y) / stepsLeft;
        stepsLeft -= 1;
        setPosition(nx, ny);
        addToBounding();
        // Another frame is asked for only while the slide is unfinished.
        if (stepsLeft > 0)
            sprite::MoreFrames::ask();
    }
    return FancyContainer::nextFrame(tick, rect, region);
}

} // namespace jigsaw
