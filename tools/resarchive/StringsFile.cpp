/*
 * Turns a strings file's text into archive strings. read drops a leading UTF-8 byte-order mark,
 * cuts the text at each LF, trims a trailing CR and skips empty lines. readLine splits each
 * remaining line at its first tab, parses the decimal id, converts the text to Windows-1252 and
 * adds it. Every failure, including the archive's own, is rethrown naming the 1-based line.
 */
#include "tools/resarchive/StringsFile.h"

#include "host/Windows1252.h"

#include <charconv>

namespace {

[[noreturn]] void fail(int line, std::string const& what) {
    throw ArchiveWriter::Error("strings file, line " + std::to_string(line) + ": " + what);
}

void readLine(std::string_view line, int number, ArchiveWriter& archive) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        fail(number, "no tab between the id and the text");
    std::string_view id = line.substr(0, tab);
    uint32_t value = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    // from_chars stops at the first non-digit, so "12x" would parse as 12 if end were not checked;
    // an empty id and a value above 4294967295 also fail here.
    if (id.empty() || error != std::errc() || end != id.data() + id.size())
        fail(number, "the id \"" + std::string(id) + "\" is not a number from 0 to 4294967295");
    std::string text;
    if (!host::Windows1252::fromUtf8(line.substr(tab + 1), text))
        fail(number, "the text is not UTF-8 or has a character that Windows-1252 cannot store");
    try {
        archive.addString(value, text);
    } catch (ArchiveWriter::Error const& e) {
        fail(number, e.what());
    }
}

} // namespace

void StringsFile::read(std::string const& contents, ArchiveWriter& archive) {
    std::string_view rest = contents;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    for (int number = 1; !rest.empty(); ++number) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            readLine(line, number, archive);
    }
}
