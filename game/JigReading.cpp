/*
 * Decodes puzzle pack fields from a stream: tags, 32-bit little-endian integers and strings. Every
 * reader goes through readFully, which loops over partial reads, so each answer is the byte count
 * actually obtained and a truncated field shows as a short count.
 */
#include "game/JigReading.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace jighandler {
namespace {

// Reads until len bytes came or the file ended; answers the count.
int readFully(io::FileInputStream& in, unsigned char* buf, int len) {
    int got = 0;
    while (got < len) {
        int n = in.read(buf, got, len - got);
        // A zero or negative answer, end of file or error, stops the loop instead of spinning.
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

int32_t readLittleEndian(io::FileInputStream& in, int& count) {
    unsigned char b[4];
    count = readFully(in, b, 4);
    if (count < 4)
        return 0;
    // The first byte is the least significant: bytes 01 02 00 00 give 513.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                   uint32_t(b[3]) << 24);
}

} // namespace

int ReadFourCC(io::FileInputStream& in, lang::String& tag) {
    unsigned char b[4] = {};
    int count = readFully(in, b, 4);
    tag = lang::String(reinterpret_cast<char const*>(b), 0, count);
    return count;
}

int ReadLong(io::FileInputStream& in, long& value) {
    int count;
    value = readLittleEndian(in, count);
    return count;
}

int ReadInt(io::FileInputStream& in, int& value) {
    int count;
    value = readLittleEndian(in, count);
    return count;
}

int ReadString(io::FileInputStream& in, lang::String& text, long length) {
    int count = 0;
    if (length == -1) {
        int declared;
        count = ReadInt(in, declared);
        // A short length prefix reads as 0; a negative declared length is clamped to 0 below.
        length = count == 4 ? declared : 0;
    }
    // The answer is an int, so no more than that is read.
    length = std::clamp<long>(length, 0, INT_MAX - count);
    constexpr long kPiece = 65536;
    std::vector<unsigned char> bytes;
    while (long(bytes.size()) < length) {
        size_t had = bytes.size();
        int want = int(std::min(kPiece, length - long(had)));
        bytes.resize(had + size_t(want));
        int got = readFully(in, bytes.data() + had, want);
        bytes.resize(had + size_t(got));
        count += got;
        if (got < want)
            break;
    }
    // The zero ends the bytes for the char-pointer String constructor, even when nothing was read.
    bytes.push_back(0);
    text = lang::String(reinterpret_cast<char const*>(bytes.data()));
    return count;
}

} // namespace jighandler
