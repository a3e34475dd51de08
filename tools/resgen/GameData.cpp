/*
 * Lists the game data file's integers and strings in the order the game reads them, mostly values
 * taken from the layout constants. gameIntegers joins a fixed first part, two generated entries
 * per background pattern and a fixed second part. It then checks the total against 167, so adding
 * or dropping an entry anywhere without a matching change fails loudly. Entries of value 0 marked
 * "unused" only hold their places, keeping every later entry at its index.
 */
#include "tools/resgen/GameData.h"

#include "tools/resgen/Layout.h"

#include <stdexcept>

namespace resgen {

using namespace layout;

std::vector<IntEntry> gameIntegers() {
    // The first part holds 58 entries. It ends with the pattern count and square size, which the
    // generated per-pattern entries follow.
    std::vector<IntEntry> ints = {
        // Game menu.
        {kMenuX, "menu x"},
        {kMenuFromBottom, "menu y, from the bottom"},
        {kExpandX, "expand button x in the menu"},
        {kExpandY, "expand button y"},
        {kCollapseX, "collapse button x in the menu"},
        {kCollapseY, "collapse button y"},
        {kMenuItemRows, "rows of the menu item sheet"},
        // Timer.
        {kTimerOffsetX, "timer x from the timer panel's centre"},
        {kTimerFromBottom, "timer y, from the bottom"},
        {kTimerAlignment, "timer alignment (centre)"},
        // Start panel.
        {kStartX, "start button x"},
        {kStartY, "start button y"},
        {kBackX, "back button x"},
        {kBackY, "back button y"},
        {kCurvedX, "curved tabs button x"},
        {kCurvedY, "curved tabs button y"},
        {kRotationMarkX, "rotation check mark x"},
        {kRotationMarkY, "rotation check mark y"},
        {kStraightX, "straight cuts button x"},
        {kStraightY, "straight cuts button y"},
        {kKnobMinX, "pieces knob leftmost x"},
        {kKnobY, "pieces knob y"},
        {kKnobMaxX, "pieces knob rightmost x"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {kHeadingX, "heading x"},
        {kHeadingY, "heading y"},
        {kRotationX, "rotation switch x"},
        {kRotationY, "rotation switch y"},
        {kTrackX, "pieces track x"},
        {kTrackY, "pieces track y"},
        {kSkewX[0], "skew 0 button x"},
        {kSkewY, "skew 0 button y"},
        {kSkewX[1], "skew 1 button x"},
        {kSkewY, "skew 1 button y"},
        {kSkewX[2], "skew 2 button x"},
        {kSkewY, "skew 2 button y"},
        // Restart panel.
        {kRestartX[0], "restart: continue x"},
        {kRestartY, "restart: continue y"},
        {kRestartX[1], "restart: start again x"},
        {kRestartY, "restart: start again y"},
        {kRestartX[2], "restart: back x"},
        {kRestartY, "restart: back y"},
        // Options panel.
        {kCloseX, "options close x, from the content"},
        {kCloseY, "options close y, from the content"},
        {kVolumeLeft, "volume knob leftmost x, from the content"},
        {kVolumeKnobY, "volume knob y, in the panel"},
        {kVolumeRight, "volume knob rightmost x, from the content"},
        {kColourRows, "colour rows"},
        {kColourCols, "colour columns"},
        {kColourStep, "colour column step"},
        {kColourStep, "colour row step"},
        {kColourSquare, "colour square size"},
        {kColourX, "first colour square x, from the content"},
        {kColourY, "first colour square y, from the content"},
        {kPatternCount, "pattern count"},
        {kPatternSquare, "pattern square size"},
    };
    // Each pattern adds an x then a y entry, interleaved. The x steps by kPatternStep, so pattern
    // 3 (i = 2) gets kPatternX + 2 * kPatternStep, and every pattern shares kPatternY.
    for (int i = 0; i < kPatternCount; ++i) {
        ints.push_back({kPatternX + i * kPatternStep,
                        "pattern " + std::to_string(i + 1) + " square x, from the content"});
        ints.push_back(
            {kPatternY, "pattern " + std::to_string(i + 1) + " square y, from the content"});
    }
    // The second part holds 99 entries. It includes the five colour entries built with a third
    // field set to true.
    std::vector<IntEntry> const rest = {
        {kContentX, "options content x"},
        {kContentY, "options content y"},
        {kHintsMarkX, "hints mark x, in the panel"},
        {kHintsMarkY, "hints mark y, in the panel"},
        // Gallery.
        {kGalleryLogoX, "gallery logo x"},
        {kGalleryLogoY, "gallery logo y"},
        {0, "unused"},
        {kTopPictureY, "top picture y"},
        {kNextPageX, "next page x from the pager's right end"},
        {kNextPageY, "next page y in the pager"},
        {kPreviousPageX, "previous page x in the pager"},
        {kPreviousPageY, "previous page y in the pager"},
        {kToggleX, "hide-completed switch x"},
        {kToggleFromBottom, "hide-completed switch y, from the bottom"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {kPagerFromBottom, "pager y and thumbnails' bottom margin, from the bottom"},
        {kFrameLeft, "frame left"},
        {kFrameTop, "frame top"},
        {kFrameFromRight, "frame right, from the right"},
        {kFrameTopRightY, "top-right corner y"},
        {kBottomEdgeWidthTerm, "bottom edge width term"},
        {kFrameFromBottom, "frame bottom, from the bottom"},
        {kBottomEdgeX, "bottom edge x"},
        {kBottomLeftFromBottom, "bottom-left corner y, from the bottom"},
        {kTabScrollUpX, "tab scroll up x"},
        {kTabScrollDownX, "tab scroll down x"},
        {kVisibleTabsTerm, "visible tabs term"},
        {kHideMarkX, "hide-completed mark x"},
        {kHideMarkFromBottom, "hide-completed mark y, from the bottom"},
        {kPageLabelX, "page label x from the pager's centre"},
        {kPageLabelY, "page label y in the pager"},
        {0, "unused"},
        {0, "unused"},
        {kInnerX, "felt x"},
        {kInnerY, "felt y"},
        {kInnerWidthTerm, "felt width, from the right"},
        {kInnerHeightTerm, "felt height, from the bottom"},
        {kTabRows, "rows of the tab sheets"},
        {kPageLabelColour, "page label colour", true},
        {kThumbNameColour, "thumbnail name colour", true},
        {kThumbFrameColour, "thumbnail frame colour", true},
        {kThumbSelectedColour, "selected thumbnail frame colour", true},
        {kThumbShadowColour, "thumbnail name shadow colour (above 0: shadows on)", true},
        {0, "unused"},
        {0, "unused"},
        {kTabX, "tab x"},
        {kSelectedTabX, "selected tab x"},
        {kNotchY, "first tab notch y"},
        {kQuitX, "quit x from the ornament's right end"},
        {kQuitFromBottom, "quit y, from the bottom"},
        {kMoreX, "more puzzles x from the ornament's left end"},
        {kMoreFromBottom, "more puzzles y, from the bottom"},
        {kOrnamentFromBottom, "ornament y, from the bottom"},
        {kLink1X, "link 1 x"},
        {kLink1FromBottom, "link 1 y, from the bottom"},
        {kLink2X, "link 2 x"},
        {kLink2FromBottom, "link 2 y, from the bottom"},
        {kLink3X, "link 3 x (absolute)"},
        {kLink3Y, "link 3 y (absolute)"},
        // Information, completed and exit panels.
        {kInfoOkX, "information OK x on the card"},
        {kInfoOkY, "information OK y on the card"},
        {kInfoCardX, "information card x"},
        {kInfoCardY, "information card y"},
        {kCompletedCardX, "completed card x"},
        {kCompletedCardY, "completed card y"},
        {kCompletedOkX, "completed OK x on the card"},
        {kCompletedOkY, "completed OK y on the card"},
        {kAnimation1X, "completed animation 1 x, in the panel"},
        {kAnimation1Y, "completed animation 1 y, in the panel"},
        {kAnimation2X, "completed animation 2 x, in the panel"},
        {kAnimation2Y, "completed animation 2 y, in the panel"},
        {0, "unused"},
        {0, "unused"},
        {kGripFromRight, "resize grip x, from the right"},
        {kGripFromBottom, "resize grip y, from the bottom"},
        {kExitCaptionX, "exit caption x on the card"},
        {kExitCaptionY, "exit caption y on the card"},
        {kCancelX, "cancel x on the card"},
        {kCancelY, "cancel y on the card"},
        {kSaveQuitX, "save and quit x on the card"},
        {kSaveQuitY, "save and quit y on the card"},
        {kExitCardX, "exit card x"},
        {kExitCardY, "exit card y"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {0, "unused"},
        {kBarX, "progress bar x in the cutting and saving pictures"},
        {kBarY, "progress bar y in the cutting and saving pictures"},
        {kCompletedOkWithDesktopX, "completed OK x beside the desktop-picture button"},
        {kCompletedOkWithDesktopY, "completed OK y beside the desktop-picture button"},
        {kDesktopX, "desktop-picture button x on the card"},
        {kDesktopY, "desktop-picture button y on the card"},
    };
    // Total = 58 + 2 * kPatternCount + 99, so the check below passes only when kPatternCount is 5
    // (58 + 10 + 99 = 167).
    ints.insert(ints.end(), rest.begin(), rest.end());
    // Throws logic_error rather than returning a list whose later entries would sit at shifted
    // indices.
    if (ints.size() != 167)
        throw std::logic_error("the integer list has " + std::to_string(ints.size()) +
                               " entries instead of 167");
    return ints;
}

std::vector<TextEntry> gameStrings() {
    // The format string takes two integers, the page and the page count, as its description says.
    std::vector<TextEntry> strings = {{"Page %d of %d", "page label: page and page count"}};
    // Eight empty "unused" strings keep "Puzzles" at index 9, so the list has 1 + 8 + 1 = 10
    // entries.
    for (int i = 1; i <= 8; ++i)
        strings.push_back({"", "unused"});
    strings.push_back({"Puzzles", "puzzles folder"});
    return strings;
}

} // namespace resgen
