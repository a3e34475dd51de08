/*
 * Builds big-endian integers by shifting in one byte per read, and throws when the stream ends
 * first.
 */
#include "game/BigEndianReader.h"

#include "core/Exception.h"

namespace jigsaw {

uint32_t BigEndianReader::readBytes(io::InputStream& in, int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        int byte = in.read();
        if (byte < 0)
            throw new lang::Exception("File error");
        // Example: bytes 0x12 then 0x34 give 0x1234.
        value = (value << 8) | uint32_t(byte & 0xFF);
    }
    return value;
}

int BigEndianReader::readByte(io::InputStream& in) {
    return int(readBytes(in, 1));
}

int16_t BigEndianReader::readShort(io::InputStream& in) {
    // Going through uint16_t first makes 0xFFFF read as -1 and not 65535.
    return int16_t(uint16_t(readBytes(in, 2)));
}

int32_t BigEndianReader::readInt(io::InputStream& in) {
    return int32_t(readBytes(in, 4));
}

} // namespace jigsaw
