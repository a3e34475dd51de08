/*
 * Opens a resource archive from a file or from memory, inflating a packed one into m_unpacked
 * first, then reads its string and item tables; item bytes are loaded later from the same stream.
 * Every count, size and offset read from the archive is checked against its byte length before
 * use, and a breach throws through corrupt. Because a throwing constructor runs no destructor,
 * both constructors call freeAll themselves before rethrowing.
 */
#include "core/ResourceFileHeader.h"

#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "core/FileItem.h"
#include "core/Lock.h"
#include "core/TRelease.h"

#include <zlib.h>

#include <climits>

namespace lang {
namespace {

// zlib's deflate never packs better than this, so a larger unpacked size is a lie.
constexpr int64_t kMaxInflateRatio = 1032;

[[noreturn]] void corrupt(String const& name) {
    throw new Exception(String("Corrupt resource archive ") + name);
}

// Reads exactly n bytes; false when the stream ends first.
bool readFully(io::InputStream& in, unsigned char* out, int64_t n) {
    // A read may return fewer bytes than asked, so it loops; each request is capped at INT_MAX
    // because read takes an int length.
    int64_t filled = 0;
    while (filled < n) {
        int chunk = int(n - filled > INT_MAX ? INT_MAX : n - filled);
        int got = in.read(out + filled, 0, chunk);
        if (got <= 0)
            return false;
        filled += got;
    }
    return true;
}

bool readWord(io::InputStream& in, int32_t& out) {
    unsigned char b[4];
    if (!readFully(in, b, 4))
        return false;
    // Little-endian: bytes 01 02 00 00 give 0x201, that is 513.
    out =
        int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

// The largest plain archive a packed one may unpack to.
constexpr int64_t kMaxUnpackedBytes = int64_t(256) << 20;

} // namespace

ResourceFileHeader::ResourceFileHeader(String const& path) {
    // Only a plain file opens: a folder or a pipe of that name is no archive.
    auto file = adoptRef(new io::FileInputStream(path));
    // For a packed file this is the packed length; unpack then replaces it with the plain size, so
    // readTables checks against the bytes it actually reads.
    int64_t length = file->size();
    try {
        if (path.endsWith(".zin")) {
            length = unpack(*file, length, path);
            file->close();
            m_stream = adoptRef(new io::ByteArrayInputStream(m_unpacked, int(length)));
        } else {
            m_stream = std::move(file);
        }
        readTables(length, path);
    } catch (...) {
        freeAll(); // the destructor does not run for a failed constructor
        throw;
    }
}

ResourceFileHeader::ResourceFileHeader(unsigned char const* bytes, int size, bool packed,
                                       String const& name) {
    try {
        // A negative size is read as empty, so the first readWord fails and the archive is
        // refused.
        int64_t length = size < 0 ? 0 : size;
        m_stream = adoptRef(new io::ByteArrayInputStream(bytes, int(length)));
        if (packed) {
            length = unpack(*m_stream, length, name);
            m_stream = adoptRef(new io::ByteArrayInputStream(m_unpacked, int(length)));
        }
        readTables(length, name);
    } catch (...) {
        freeAll();
        throw;
    }
}

ResourceFileHeader::~ResourceFileHeader() {
    freeAll();
}

void ResourceFileHeader::freeAll() {
    m_stream = nullptr; // first: it may read m_unpacked
    delete[] m_unpacked;
    m_unpacked = nullptr;
    delete[] m_strings;
    m_strings = nullptr;
    m_items.clear();
}

int64_t ResourceFileHeader::unpack(io::InputStream& packed, int64_t length, String const& name) {
    int32_t unused, plainSize, packedSize;
    if (!readWord(packed, unused) || !readWord(packed, plainSize) || !readWord(packed, packedSize))
        corrupt(name);
    // A plain archive has at least its three words.
    if (packedSize < 0 || packedSize > length - 12 || plainSize < 12 ||
        plainSize > int64_t(packedSize) * kMaxInflateRatio || plainSize > kMaxUnpackedBytes)
        corrupt(name);
    unsigned char* data = new unsigned char[size_t(packedSize)];
    if (!readFully(packed, data, packedSize)) {
        delete[] data;
        corrupt(name);
    }
    // Stored in the member before inflating, so a failure that throws still leaves it for freeAll
    // to free; the answer is the size that uncompress reports, not the header's claim.
    m_unpacked = new unsigned char[size_t(plainSize)];
    uLongf unpacked = uLongf(plainSize);
    int result = uncompress(m_unpacked, &unpacked, data, uLong(packedSize));
    delete[] data;
    if (result != Z_OK)
        corrupt(name);
    return int64_t(unpacked);
}

void ResourceFileHeader::readTables(int64_t length, String const& name) {
    io::InputStream& in = *m_stream;
    int32_t unused, stringsSize, count;
    // Room for the three words around the string table.
    if (!readWord(in, unused) || !readWord(in, stringsSize) || stringsSize < 0 ||
        stringsSize > length - 12)
        corrupt(name);
    m_strings = new unsigned char[size_t(stringsSize) + 1];
    m_stringsSize = stringsSize;
    // Each entry takes at least 9 bytes.
    if (!readFully(in, m_strings, stringsSize) || !readWord(in, count) || count < 0 ||
        count > (length - 12 - stringsSize) / 9)
        corrupt(name);
    for (int32_t i = 0; i < count; ++i) {
        unsigned char nameLength;
        char itemName[256];
        int32_t offset, size;
        if (!readFully(in, &nameLength, 1) ||
            !readFully(in, reinterpret_cast<unsigned char*>(itemName), nameLength) ||
            !readWord(in, offset) || !readWord(in, size))
            corrupt(name);
        // Summed in 64 bits so offset + size cannot wrap; every accepted item then lies inside the
        // archive.
        if (offset < 0 || size < 0 || int64_t(offset) + int64_t(size) > length)
            corrupt(name);
        String key(itemName, 0, nameLength);
        if (m_items.containsKey(key))
            continue; // the first entry of a name counts
        TRelease<FileItem> item(new FileItem(size, offset));
        m_items.put(key, item);
    }
}

String ResourceFileHeader::getString(int id) const {
    int pos = 0;
    // A linear scan of 5-byte headers (big-endian id, then length), each followed by its text;
    // e.g. 00 00 00 07 03 'h' 'i' 0 is id 7 answering "hi", the length counting the NUL.
    while (pos + 5 < m_stringsSize) {
        unsigned char const* entry = m_strings + pos;
        uint32_t entryId = uint32_t(entry[0]) << 24 | uint32_t(entry[1]) << 16 |
                           uint32_t(entry[2]) << 8 | uint32_t(entry[3]);
        int textLength = entry[4];
        if (pos + 5 + textLength > m_stringsSize)
            break; // the entry runs past the table
        if (int32_t(entryId) == id)
            return textLength == 0
                       ? String()
                       : String(reinterpret_cast<char const*>(entry + 5), 0, textLength - 1);
        pos += 5 + textLength;
    }
    return String();
}

ResourceItem* ResourceFileHeader::getResource(String const& name, unsigned char shared) {
    // The monitor covers both the lookup and the load, since loading reads from the shared stream.
    Lock lock(*this, 1);
    auto* item = static_cast<FileItem*>(m_items.get(name));
    if (item == nullptr)
        return nullptr;
    if (item->isLoaded() || shared) {
        if (!item->load(*m_stream))
            return nullptr;
        return retainRef(item).detach();
    }
    // Otherwise a copy is loaded and handed out with its one reference, leaving the table's item
    // unloaded.
    auto copy = adoptRef(item->copyItem());
    if (!copy->load(*m_stream))
        return nullptr;
    return copy.detach();
}

} // namespace lang
