/*
 * Makes and lays out the gallery's category tabs. build makes a button and a label sprite for each
 * category and adds them to the gallery; scroll clamps the shown window, hides every tab outside
 * it and stacks the rest. select, hover and tabAt then change or ask about tabs through the shared
 * count, firstTab and visibleTabs. build does not position tabs; scroll does.
 */
#include "game/CategoryTabs.h"

#include "host/RegularFile.h"
#include "sprite/ButtonSprite.h"
#include "sprite/FancyContainer.h"
#include "window/Image.h"

#include <algorithm>
#include <cstdio>

namespace jigsaw {

CategoryTabs::CategoryTabs(window::Image* first, window::Image* middle, window::Image* last,
                           int tabX, int selectedTabX)
    : tabImages{lang::retainRef(first), lang::retainRef(middle), lang::retainRef(last)}, tabX(tabX),
      selectedTabX(selectedTabX) {}

void CategoryTabs::build(sprite::FancyContainer& gallery, std::vector<lang::String> const& names,
                         std::string const& puzzlesFolder) {
    // Names past kMaxCategories get no tab; count then bounds every index into tabs and tabLabels.
    count = std::min(int(names.size()), kMaxCategories);
    for (int i = 0; i < count; ++i) {
        // With count 1 the only tab takes sheet 0; with count 3 the tabs take sheets 0, 1 and 2.
        // scroll chooses again by position in the window.
        int const sheet = i == 0 ? 0 : i == count - 1 ? 2 : 1;
        // Normal frame 0, hover 1, selected 2; no disabled look.
        tabs[i] =
            lang::adoptRef(new sprite::ButtonSprite(tabImages[sheet].get(), 1, 3, 1, 0, -1, 2, -1));
        gallery.add(tabs[i].get());
        std::string const label =
            puzzlesFolder + "/" + static_cast<char const*>(names[size_t(i)]) + "/categoryName.png";
        auto picture = lang::adoptRef(new window::Image(lang::String(label.c_str())));
        // The label sprite is made and given the picture even when it failed to load, so every tab
        // has a label at its index.
        if (!picture->valid())
            reportBrokenLabel(label);
        tabLabels[i] = lang::adoptRef(new sprite::Sprite);
        tabLabels[i]->setImage(picture.get());
        gallery.add(tabLabels[i].get());
    }
}

void CategoryTabs::reportBrokenLabel(std::string const& path) {
    // A category without a label is allowed; a label file that is there and does not show is
    // a broken file the player would otherwise never hear of.
    host::RegularFile file;
    // A file that cannot be opened counts as a missing label and is not reported.
    if (!file.open(path.c_str()))
        return;
    std::fprintf(stderr, "Tessaloon: category label %s %s; the tab shows no name\n", path.c_str(),
                 file.size() == 0 ? "is empty" : "is not a picture that can be read");
}

int CategoryTabs::endOfWindow() const {
    // Clipped to count, so the window ends at the last tab when fewer than visibleTabs remain.
    return std::min(firstTab + visibleTabs, count);
}

void CategoryTabs::placeTab(int i, int x, int y, int index) {
    tabs[index]->setPosition(x, y);
    // The first shown tab's label sits 2 pixels below its button's y; the others sit level with
    // theirs.
    tabLabels[index]->setPosition(x, i == firstTab ? y + 2 : y);
}

int CategoryTabs::scroll(int delta, int top, int rowsOfTab, int current) {
    // With count 10 and visibleTabs 4, a firstTab of 8 becomes 6; when visibleTabs exceeds count,
    // the first clamp goes negative and the second brings it back to 0.
    firstTab += delta;
    if (firstTab + visibleTabs > count)
        firstTab = count - visibleTabs;
    if (firstTab < 0)
        firstTab = 0;
    int y = top;
    int const end = endOfWindow();
    // Tabs outside the window are hidden before the window's tabs are stacked.
    for (int i = 0; i < count; ++i) {
        if (i >= firstTab && i < end)
            continue;
        tabs[i]->show(0);
        tabLabels[i]->show(0);
    }
    for (int i = firstTab; i < end; ++i) {
        // Sheets follow the position in the window, not the category index, so the top shown tab
        // always has the top sheet.
        int const sheet = i == firstTab ? 0 : i == end - 1 ? 2 : 1;
        tabs[i]->setImage(tabImages[sheet].get(), 1, rowsOfTab);
        placeTab(i, i == current ? selectedTabX : tabX, y, i);
        tabs[i]->show(1);
        tabLabels[i]->show(1);
        // Each shown tab is enabled and its state reset, whatever hover set before.
        tabs[i]->enable(1);
        tabs[i]->setState(i == current ? sprite::ButtonSprite::kButtonSelected
                                       : sprite::ButtonSprite::kButtonNormal);
        // Tabs stack by their own heights, so the answer is top plus the heights of all shown
        // tabs.
        y += tabs[i]->getHeight();
    }
    return y;
}

void CategoryTabs::select(int previous, int index) {
    // A previous of -1 or another value outside the tabs is skipped; index is not checked.
    if (previous >= 0 && previous < count) {
        // The tab keeps its y; only its x moves.
        placeTab(previous, tabX, tabs[previous]->getY(), previous);
        tabs[previous]->setState(sprite::ButtonSprite::kButtonNormal);
    }
    placeTab(index, selectedTabX, tabs[index]->getY(), index);
    tabs[index]->setState(sprite::ButtonSprite::kButtonSelected);
}

int CategoryTabs::tabAt(int px, int py) {
    for (int i = firstTab; i < endOfWindow(); ++i) {
        tabs[i]->getBounding();
        // Only tabs in the window are tested, and the first one under the point in stacking order
        // wins.
        if (tabs[i]->visible() && tabs[i]->hittest(px, py))
            return i;
    }
    return -1;
}

bool CategoryTabs::hover(int px, int py, int current) {
    bool onTab = false;
    for (int i = firstTab; i < endOfWindow(); ++i) {
        tabs[i]->getBounding();
        bool const over = tabs[i]->visible() && tabs[i]->hittest(px, py);
        // The loop goes on past a hit so that every shown tab takes its look.
        onTab = onTab || over;
        tabs[i]->setState(i == current ? sprite::ButtonSprite::kButtonSelected
                          : over       ? sprite::ButtonSprite::kButtonHover
                                       : sprite::ButtonSprite::kButtonNormal);
    }
    return onTab;
}

sprite::ButtonSprite* CategoryTabs::getTab(int i) const {
    return i >= 0 && i < count ? tabs[i].get() : nullptr;
}

sprite::Sprite* CategoryTabs::getTabLabel(int i) const {
    return i >= 0 && i < count ? tabLabels[i].get() : nullptr;
}

} // namespace jigsaw
