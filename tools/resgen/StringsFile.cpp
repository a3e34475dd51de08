/*
 * Supplies the game's texts: the numbered strings, which formatStringsFile checks and turns into
 * the text of strings.txt, and the named text items. The checks run string by string in the given
 * order. The first offending id names the error, and a list with any fault produces no text at
 * all.
 */
#include "tools/resgen/StringsFile.h"

#include "host/Windows1252.h"

#include <set>
#include <stdexcept>

namespace resgen {

// Ids need be neither contiguous nor ordered: the title and piece word sit at 1002 and 1009, the
// information texts at 101 to 104, and the hints from 50000 on.
std::vector<NumberedString> numberedStrings() {
    return {
        {1002, "Tessaloon"},
        {1009, "pieces"},
        {101, "`bPuzzle:`/b "},
        {102, "`l"},
        {103, "`/b "},
        {104, "`bFrom the pack: "},
        {50000, "Drag a piece and drop it beside its neighbour: when it fits it snaps into place."},
        {50001, "Carrying a piece? Press an arrow key or the space bar to turn it a quarter turn."},
        {50002, "Click a piece without dragging to pick it up; it follows the mouse until you "
                "click again."},
        {50003, "Start with the border: choose Edges only in the menu to hide the inner pieces."},
        {50004, "Press X to scatter all loose pieces across the board."},
        {50005, "Open the menu at the bottom left to save, change options or return to the "
                "gallery."},
        {50006, "Want to see the whole picture? Choose Show picture in the menu."},
        {50007, "Drag the small picture to move it; its top-left button changes its size, its "
                "top-right button closes it."},
        {50008, "Press E to switch between all pieces and edge pieces only."},
        {50009, "Hold Shift and press the mouse button to use the magnifier."},
        {50010, "Hold Ctrl, or press the right mouse button, to push pieces away from the "
                "pointer."},
        {50011, "Click the pause button to stop the clock; the pieces hide until you return."},
        {50012, "While paused, press any key to continue."},
        {50013, "Your puzzle is saved when you go back to the gallery or quit; pick it again to "
                "continue."},
        {50014, "Options: board colour and pattern, sound volume, and these hints."},
        {50015, "Joined pieces stay together: drag any piece of a group to move the whole group."},
    };
}

// Lines keep the order of the vector and the ids are not sorted; an empty vector gives an empty
// string. Each id goes into the set before its text is checked, so a repeated id is reported even
// when its text is also bad.
std::string formatStringsFile(std::vector<NumberedString> const& strings) {
    std::string out;
    std::set<int> seen;
    for (NumberedString const& s : strings) {
        if (!seen.insert(s.id).second)
            throw std::invalid_argument("string " + std::to_string(s.id) + " is given twice");
        std::string stored;
        if (!host::Windows1252::fromUtf8(s.text, stored))
            throw std::invalid_argument("string " + std::to_string(s.id) +
                                        " is not storable in Windows-1252");
        if (s.text.find_first_of("\t\r\n") != std::string::npos)
            throw std::invalid_argument("string " + std::to_string(s.id) +
                                        " holds a tab or a line break");
        // The UTF-8 text is written as it is; the Windows-1252 conversion above serves only as a
        // check.
        out += std::to_string(s.id) + "\t" + s.text + "\n";
    }
    return out;
}

std::vector<NamedItem> namedTexts() {
    // Each text gains one trailing zero byte, so "." becomes the two bytes '.' and 0.
    auto withNul = [](std::string const& text) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    };
    return {{"IDS_DECIMAL_SEPARATOR", withNul(".")}, {"IDS_THOUSANDS_SEPARATOR", withNul(",")}};
}

} // namespace resgen
