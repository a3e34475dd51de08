/*
 * Finds named resources and numbered strings in files under a resources folder. getResource checks
 * the name, converts it to UTF-8 for the path, tries the FILE folder and then FMOD, and hands back
 * the first readable file's bytes in a new DLLItem. getString loads strings.txt once under the
 * object's monitor into a map from id to Windows-1252 text, then looks the id up.
 */
#include "core/SystemResources.h"

#include "core/DLLItem.h"
#include "core/Lock.h"
#include "host/RegularFile.h"
#include "host/Windows1252.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace lang {
namespace {

bool isSafeName(String const& name) {
    char const* text = name;
    int n = name.length();
    // strlen falls short of the length when the name holds a NUL byte, which would cut the path
    // short.
    if (n == 0 || n > 255 || std::strlen(text) != size_t(n))
        return false;
    if (name.equals(".") || name.equals(".."))
        return false;
    return name.indexOf('/') < 0;
}

// The whole of a plain file (not a folder, pipe or device), at most INT_MAX bytes; false when
// there is no such file or it cannot be read.
bool readWholeFile(std::string const& path, std::string& out) {
    std::vector<unsigned char> bytes;
    if (!host::RegularFile::readAll(path.c_str(), bytes, size_t(INT_MAX)))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Windows-1252 text of UTF-8 bytes, or "" when they have none.
String fromUtf8(std::string_view utf8) {
    std::string text;
    if (!host::Windows1252::fromUtf8(utf8, text))
        return String();
    return String(text.c_str());
}

} // namespace

ResourceItem* SystemResources::getResource(String const& name) const {
    if (m_folder.length() == 0 || !isSafeName(name))
        return nullptr;
    std::string fileName = host::Windows1252::toUtf8(name, size_t(name.length()));
    for (char const* type : {"FILE", "FMOD"}) {
        std::string bytes;
        if (!readWholeFile(std::string(m_folder) + "/named/" + type + "/" + fileName, bytes))
            continue;
        auto* data = new unsigned char[bytes.size() + 1];
        std::memcpy(data, bytes.data(), bytes.size());
        return new DLLItem(data, int(bytes.size()));
    }
    return nullptr;
}

String SystemResources::getString(unsigned int id) {
    Lock lock(*this, 1);
    if (!m_stringsLoaded)
        loadStrings();
    auto found = m_strings.find(id);
    return found == m_strings.end() ? String() : found->second;
}

void SystemResources::loadStrings() {
    // Set first, so a missing or unreadable file is not tried again on every call.
    m_stringsLoaded = true;
    std::string contents;
    if (m_folder.length() == 0 || !readWholeFile(std::string(m_folder) + "/strings.txt", contents))
        return;
    std::string_view rest = contents;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline is taken whole, and the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t tab = line.find('\t');
        uint32_t id = 0;
        if (tab == 0 || tab == std::string_view::npos)
            continue;
        // Example: "42\tHello" gives id 42 and "Hello"; "4x\tHi" stops before the tab and is
        // skipped, as are a sign or spaces.
        auto [stop, error] = std::from_chars(line.data(), line.data() + tab, id);
        if (error != std::errc() || stop != line.data() + tab)
            continue;
        m_strings.emplace(id, fromUtf8(line.substr(tab + 1))); // the first line of an id counts
    }
}

} // namespace lang
