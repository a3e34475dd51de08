#pragma once

#include <string>
#include <vector>

namespace resgen {

// An entry of a name or string list of the game data file, with a note for its comment.
struct TextEntry {
    std::string text; // UTF-8; "" is the game's null entry
    std::string note;
};

struct IntEntry {
    int value = 0;
    std::string note;
    bool hex = false; // written as 0xRRGGBB (colours)
};

// The four lists of the game data file, in the order the game reads them.
struct GameDataFile {
    std::vector<TextEntry> images;
    std::vector<TextEntry> sounds;
    std::vector<IntEntry> ints;
    std::vector<TextEntry> strings;
};

// The file's bytes: each list is its count and then its entries, one a line with its index and
// note in a ";" comment; lines end in CR LF; every name and string is quoted and stored in
// Windows-1252. Throws std::invalid_argument for a text that the format cannot hold (a double
// quote, which has no escape, or a character outside Windows-1252) and for a note that holds a
// line break.
std::string formatDataFile(GameDataFile const& file);

} // namespace resgen
