/*
 * Serialises the collected strings and items into the layouts described in the header. plain()
 * first builds the string table and sums every entry and data size, checks that the total fits,
 * and only then writes the three header words, the table, the entries and the item bytes in one
 * pass. packed() runs plain() through zlib and prefixes the result with its own three words. Both
 * read the two maps in their sorted order, so the same input always gives the same bytes.
 */
#include "tools/resarchive/ArchiveWriter.h"

#include <zlib.h>

#include <climits>

namespace {

// Low byte first: 0x12345678 is written as 78 56 34 12.
void putLittle(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// High byte first; used only for string ids.
void putBig(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Keeping every size at or below INT32_MAX also means the uint32_t casts in plain() and packed()
// never truncate.
void checkFits(uint64_t size) {
    if (size > uint64_t(INT32_MAX))
        throw ArchiveWriter::Error("the archive would be larger than 2 GiB");
}

} // namespace

void ArchiveWriter::addString(uint32_t id, std::string const& text) {
    // The length byte stores the size plus the NUL, so 254 is the most that fits in its 255.
    if (text.size() > 254)
        throw Error("string " + std::to_string(id) + " is longer than 254 bytes");
    // An inner NUL would end the text early for anything reading up to the terminator.
    if (text.find('\0') != std::string::npos)
        throw Error("string " + std::to_string(id) + " holds a NUL byte");
    // On a duplicate the map keeps the first text and the call throws.
    if (!m_strings.emplace(id, text).second)
        throw Error("string " + std::to_string(id) + " is given twice");
}

void ArchiveWriter::addItem(std::string const& name, std::vector<uint8_t> data) {
    if (name.empty() || name.size() > 255)
        throw Error("item name \"" + name + "\" is empty or longer than 255 bytes");
    if (!m_items.emplace(name, std::move(data)).second)
        throw Error("item \"" + name + "\" is given twice");
}

std::vector<uint8_t> ArchiveWriter::plain() const {
    std::vector<uint8_t> table;
    for (auto const& [id, text] : m_strings) {
        putBig(table, id);
        table.push_back(uint8_t(text.size() + 1));
        table.insert(table.end(), text.begin(), text.end());
        table.push_back(0);
    }
    // 12 covers the three 4-byte words (unused, S, N); each entry adds 1 length byte, the name,
    // and 4 bytes each for offset and size. Example: string 7 "hi" makes an 8-byte table; one item
    // "a" of 10 bytes gives entriesEnd 30 and total 40, with the item at offset 30.
    uint64_t entriesEnd = 12 + table.size();
    for (auto const& [name, data] : m_items)
        entriesEnd += 9 + name.size();
    uint64_t total = entriesEnd;
    for (auto const& [name, data] : m_items)
        total += data.size();
    checkFits(total);

    std::vector<uint8_t> out;
    out.reserve(size_t(total));
    putLittle(out, 0);
    putLittle(out, uint32_t(table.size()));
    out.insert(out.end(), table.begin(), table.end());
    putLittle(out, uint32_t(m_items.size()));
    // Offsets count from the archive's start and advance in the same name order as the data
    // written below, so each entry points at its own bytes.
    uint32_t offset = uint32_t(entriesEnd);
    for (auto const& [name, data] : m_items) {
        out.push_back(uint8_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        putLittle(out, offset);
        putLittle(out, uint32_t(data.size()));
        offset += uint32_t(data.size());
    }
    for (auto const& [name, data] : m_items)
        out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> ArchiveWriter::packed() const {
    std::vector<uint8_t> archive = plain();
    // compressBound is zlib's worst case; compress then lowers packedSize to the bytes really
    // written, and only those are copied out.
    uLongf packedSize = compressBound(uLong(archive.size()));
    std::vector<uint8_t> data(packedSize);
    if (compress(data.data(), &packedSize, archive.data(), uLong(archive.size())) != Z_OK)
        throw Error("zlib could not pack the archive");
    // The plain size U was already checked inside plain().
    checkFits(12 + uint64_t(packedSize));
    std::vector<uint8_t> out;
    putLittle(out, 0);
    putLittle(out, uint32_t(archive.size()));
    putLittle(out, uint32_t(packedSize));
    out.insert(out.end(), data.begin(), data.begin() + ptrdiff_t(packedSize));
    return out;
}
