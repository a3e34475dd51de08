#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

// A numbered string of the application's resources (strings.txt).
struct NumberedString {
    int id = 0;
    std::string text; // UTF-8
};

// A named item of the application's resources (named/FILE/<name>).
struct NamedItem {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The title, the piece-count word, the information texts and the sixteen hints.
std::vector<NumberedString> numberedStrings();

// strings.txt: one "id<TAB>text" line each, UTF-8, lines ending in LF. Throws
// std::invalid_argument for a text that the game cannot store in Windows-1252 or that holds a
// tab or a line break, and for an id given twice.
std::string formatStringsFile(std::vector<NumberedString> const& strings);

// The named text items (the number separators), each stored with its terminating NUL byte.
std::vector<NamedItem> namedTexts();

} // namespace resgen
