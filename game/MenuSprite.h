#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "sprite/FancyContainer.h"

#include <cstdint>

namespace lang {
class IntArray;
}

namespace window {
class Event;
class ImageArray;
} // namespace window

namespace sprite {
class AnimateSprite;
class ButtonSprite;
} // namespace sprite

namespace jigsaw {

// The game menu at the bottom left of the board: a toggle tab that slides a column of six
// items up into view and back down. A press answers a code; the board acts on it.
//
// Ownership: the container holds one reference to each child; the menu keeps its own to the
// toggle, the expand and collapse buttons, the items and the indicators.
// Threads: mouseDown and mouseMove run on the input thread, the slide (nextFrame) on the render
// thread inside the frame, positionAtBottom on the main thread (layout) or the input thread;
// the slide fields (expanded, places, steps, destination) are guarded by the canvas lock, held
// by every caller from outside the frame, which the sprite base checks on a started canvas.
class MenuSprite : public sprite::FancyContainer {
public:
    TESS_CLASS(MenuSprite, FancyContainer);

    static constexpr int kMenuOptions = 1;
    static constexpr int kMenuSave = 2;
    static constexpr int kMenuEdges = 3;
    static constexpr int kMenuPicture = 4;
    static constexpr int kMenuGallery = 5;
    static constexpr int kMenuQuit = 6;
    static constexpr int kMenuExpand = -1;
    static constexpr int kMenuCollapse = -2;
    static constexpr int kMenuDisabled = -100;
    static constexpr int kItemCount = 6;
    static constexpr int kSlideSteps = 8;
    // Indicator frames.
    static constexpr int kIndicatorOff = 0;
    static constexpr int kIndicatorOn = 1;
    static constexpr int kIndicatorDisabled = 2;

    // Images 0 to 9 and integers 0 to 6 of the game data file.
    MenuSprite(window::ImageArray& images, lang::IntArray& ints, int canvasHeight);
    ~MenuSprite() override;
    MenuSprite(MenuSprite const&) = delete;
    MenuSprite& operator=(MenuSprite const&) = delete;

    // Closes the menu at once at the bottom of a canvas of this height, ending any slide.
    void positionAtBottom(int canvasHeight);
    void expand();
    void collapse();
    // Only a new destination starts a slide.
    void setDestination(int dx, int dy, int steps);
    // 1 to 6, kMenuExpand, kMenuCollapse, kMenuDisabled or 0.
    int mouseDown(window::Event& e);
    // Hover looks; whether the pointer is over an item or the toggle.
    bool mouseMove(window::Event& e);
    // Shows frame 0, 1 or 2 on the indicator of item 3 or 4; nothing otherwise.
    void setItem(int item, int frame, int = 0);
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;

    bool isExpanded() const { return expanded; }
    int getStepsLeft() const { return stepsLeft; }
    int getCollapsedY() const { return collapsedY; }
    int getExpandedY() const { return expandedY; }
    sprite::ButtonSprite& getToggle() const { return *toggle; }
    sprite::ButtonSprite& getExpandButton() const { return *expandButton; }
    sprite::ButtonSprite& getCollapseButton() const { return *collapseButton; }
    // Item 1 to 6.
    sprite::ButtonSprite& getItem(int item) const { return *items[item - 1]; }
    sprite::AnimateSprite* getIndicator(int item) const { return indicators[item - 1].get(); }

private:
    void click();

    lang::Ref<sprite::ButtonSprite> toggle;
    lang::Ref<sprite::ButtonSprite> expandButton;
    lang::Ref<sprite::ButtonSprite> collapseButton;
    lang::Ref<sprite::ButtonSprite> items[kItemCount];
    int32_t itemCount = kItemCount;
    lang::Ref<sprite::AnimateSprite> indicators[kItemCount];
    bool expanded = false;
    int32_t collapsedX = 0, collapsedY = 0;
    int32_t expandedX = 0, expandedY = 0;
    int32_t bottomOffset = 0;
    int32_t stepsLeft = 0;
    int32_t destX = 0, destY = 0;
};

} // namespace jigsaw
