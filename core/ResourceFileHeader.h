#pragma once

#include "core/ClassDecl.h"
#include "core/Hashtable.h"
#include "core/Ref.h"
#include "core/String.h"

#include <cstdint>

namespace io {
class InputStream;
}

namespace lang {

class ResourceItem;

// An opened resource archive: its string table, read at once, and its items, loaded on
// demand from the archive's stream, which stays open.
//
// Archive layout (32-bit little-endian integers unless said otherwise): an unused word; S, the
// string table's size; the string table; N, the item count; N entries of a 1-byte name length,
// the name, the item's offset from the start and its size. A string entry is a big-endian id,
// a 1-byte length M of the text with its NUL, and those M bytes. A packed archive (".zin") is
// an unused word, U (the plain size), P (the packed size) and P bytes of zlib data.
//
// Every size and offset is checked against the bytes that exist; an archive that breaks the
// layout is refused whole. When a name is given twice the first entry counts.
//
// Threads: getResource and getString may be called on any thread; item lookups and loads run
// under the header's own monitor, which guards the stream and the items. The string table
// does not change after construction.
class ResourceFileHeader : public Object {
public:
    TESS_CLASS(ResourceFileHeader, Object);

    // Opens the archive at path, packed when path ends with ".zin". Throws a lang::Exception:
    // "Error Opening <path>" when it cannot be opened, "Corrupt resource archive <path>" when
    // its contents break the layout.
    explicit ResourceFileHeader(String const& path);
    // An archive in memory (the caller keeps the bytes alive while the header lives); throws
    // "Corrupt resource archive <name>" as above.
    ResourceFileHeader(unsigned char const* bytes, int size, bool packed, String const& name);
    ResourceFileHeader(ResourceFileHeader const&) = delete;
    ResourceFileHeader& operator=(ResourceFileHeader const&) = delete;
    ~ResourceFileHeader() override;

    // The text of the string-table entry id, without its NUL; "" when there is none.
    String getString(int id) const;
    // The item `name` with one reference for the caller, or null. An item already loaded is
    // answered itself; otherwise shared 1 loads the table's item (it stays loaded) and shared 0
    // a private copy. An item whose bytes cannot be read answers null.
    ResourceItem* getResource(String const& name, unsigned char shared);

private:
    // Inflates a packed archive of `length` bytes read from `packed` into m_unpacked and
    // answers the plain archive's size.
    int64_t unpack(io::InputStream& packed, int64_t length, String const& name);
    // Reads the string table and the item table from m_stream, `length` bytes long.
    void readTables(int64_t length, String const& name);
    // Releases the stream and frees the buffers and items.
    void freeAll();

    unsigned char* m_unpacked = nullptr;
    Ref<io::InputStream> m_stream;
    unsigned char* m_strings = nullptr;
    int m_stringsSize = 0;
    util::Hashtable m_items;
};

} // namespace lang
