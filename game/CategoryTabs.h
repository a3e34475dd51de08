#pragma once

#include "core/Ref.h"
#include "core/String.h"

#include <string>
#include <vector>

namespace window {
class Image;
}
namespace sprite {
class ButtonSprite;
class FancyContainer;
class Sprite;
} // namespace sprite

namespace jigsaw {

// The gallery's column of category tabs: a tab button and a label picture for each category
// (at most kMaxCategories), of which a window of visibleTabs from firstTab shows, stacked
// downward; the first shown tab has the top sheet, the last the bottom one, and the current
// category's tab stands out at selectedTabX, selected. The gallery places the column and keeps
// the buttons that scroll it.
//
// Ownership: one reference to each tab, label and tab sheet; the gallery's container holds its
// own to the tabs and labels it shows.
// Threads: those of the gallery: built on the loader thread, then changed and asked on the
// input thread under the canvas lock held by the caller.
class CategoryTabs {
public:
    static constexpr int kMaxCategories = 32;

    CategoryTabs() = default;
    // The first, middle and last tab sheets, and the x of a tab and of the current one.
    CategoryTabs(window::Image* first, window::Image* middle, window::Image* last, int tabX,
                 int selectedTabX);

    // A tab for each name, with the label picture "categoryName.png" of that category's folder
    // in the puzzles folder, added to the gallery on top of its children.
    void build(sprite::FancyContainer& gallery, std::vector<lang::String> const& names,
               std::string const& puzzlesFolder);
    // Moves the window by delta within the tabs, hides the tabs outside it and stacks those in
    // it from y = top, each a sheet of rowsOfTab frames; answers the y below the last.
    int scroll(int delta, int top, int rowsOfTab, int current);
    // The tab of `previous` (when it is one) back in line and normal, `index`'s out and selected.
    void select(int previous, int index);
    // The shown tab under the point (the gallery's coordinates), or -1.
    int tabAt(int px, int py);
    // Every shown tab takes its look for the pointer (the current one stays selected); answers
    // whether the pointer is over one.
    bool hover(int px, int py, int current);

    int getCount() const { return count; }
    int getFirstTab() const { return firstTab; }
    int getVisibleTabs() const { return visibleTabs; }
    void setVisibleTabs(int n) { visibleTabs = n; }
    // Not counted; null outside the tabs.
    sprite::ButtonSprite* getTab(int i) const;
    sprite::Sprite* getTabLabel(int i) const;

private:
    // Names a label file that is there but shows nothing (empty or undecodable) on stderr.
    static void reportBrokenLabel(std::string const& path);
    // The end of the shown window.
    int endOfWindow() const;
    void placeTab(int i, int x, int y, int index);

    lang::Ref<window::Image> tabImages[3];
    lang::Ref<sprite::ButtonSprite> tabs[kMaxCategories];
    lang::Ref<sprite::Sprite> tabLabels[kMaxCategories];
    int count = 0;
    int tabX = 0;
    int selectedTabX = 0;
    int firstTab = 0;
    int visibleTabs = 0;
};

} // namespace jigsaw
