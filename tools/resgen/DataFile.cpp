/*
 * Writes the game data file as text: two header comment lines, then images, sounds, integers and
 * strings, each as a count line followed by one line per entry. textList and the integer loop end
 * each entry with comment(), which gives its index and note. quoted() converts names and strings
 * to Windows-1252 and wraps them in double quotes.
 */
#include "tools/resgen/DataFile.h"

#include "host/Windows1252.h"

#include <cstdio>
#include <stdexcept>

namespace resgen {

namespace {

constexpr char kEol[] = "\r\n";

std::string comment(std::size_t index, std::string const& note) {
    // A line break would end the comment, and the rest of the note would then be read as data.
    if (note.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("a data-file note holds a line break: " + note);
    std::string text = " ; " + std::to_string(index);
    if (!note.empty())
        text += " " + note;
    return text;
}

std::string quoted(std::string const& utf8) {
    std::string stored;
    if (!host::Windows1252::fromUtf8(utf8, stored))
        throw std::invalid_argument("not storable in Windows-1252: " + utf8);
    if (stored.find('"') != std::string::npos)
        throw std::invalid_argument("a data-file text cannot hold a double quote: " + utf8);
    return "\"" + stored + "\"";
}

void textList(std::string& out, char const* title, std::vector<TextEntry> const& entries) {
    out += std::to_string(entries.size()) + " ; " + title + kEol;
    for (std::size_t i = 0; i < entries.size(); ++i)
        out += quoted(entries[i].text) + comment(i, entries[i].note) + kEol;
}

std::string number(IntEntry const& e) {
    // Negative values are written in decimal even when marked hex. Otherwise the value is padded
    // to at least six hex digits, so 255 gives 0x0000FF.
    if (!e.hex || e.value < 0)
        return std::to_string(e.value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06X", unsigned(e.value));
    return buffer;
}

} // namespace

std::string formatDataFile(GameDataFile const& file) {
    std::string out;
    out += std::string("; Tessaloon game data file, written by tess_resgen: four counted lists,") +
           " images, sounds, integers and strings." + kEol;
    out += std::string("; Integers noted \"from the bottom\" or \"from the right\" are added to") +
           " the board's height or width by the game." + kEol;
    textList(out, "images", file.images);
    textList(out, "sounds", file.sounds);
    out += std::to_string(file.ints.size()) + " ; integers" + kEol;
    for (std::size_t i = 0; i < file.ints.size(); ++i)
        out += number(file.ints[i]) + comment(i, file.ints[i].note) + kEol;
    textList(out, "strings", file.strings);
    return out;
}

} // namespace resgen
