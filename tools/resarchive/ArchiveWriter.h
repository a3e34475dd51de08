#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Builds a resource archive: numbered strings and named items, written plain or zlib-packed.
//
// Plain layout (integers 32-bit little-endian unless said otherwise):
//   0: unused (0); 4: S, the string table's size; 8: the string table; 8 + S: N, the item
//   count; then N entries (1-byte name length, the name, the item's offset, its size), then
//   the items' bytes. A string entry is its id (big-endian), a 1-byte length of the text with
//   its NUL, and the text with its NUL.
// Packed layout: unused (0); U, the plain archive's size; P, the packed size; P bytes that
// zlib's compress made of the plain archive.
//
// Texts and names are stored as given (the program's texts are Windows-1252).
class ArchiveWriter {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Throws Error for a text longer than 254 bytes, one holding a NUL, or an id given twice.
    void addString(uint32_t id, std::string const& text);
    // Throws Error for an empty name, one longer than 255 bytes, or a name given twice.
    void addItem(std::string const& name, std::vector<uint8_t> data);

    // Strings in the order of their ids, items in the order of their names. Throws Error when
    // the archive would not fit in the format's signed 32-bit sizes.
    std::vector<uint8_t> plain() const;
    std::vector<uint8_t> packed() const;

private:
    std::map<uint32_t, std::string> m_strings;
    std::map<std::string, std::vector<uint8_t>> m_items;
};
