/*
 * Writes integers most significant byte first by splitting each value into bytes and writing them
 * in one call.
 */
#include "game/BigEndianWriter.h"

namespace jigsaw {

void BigEndianWriter::writeByte(io::OutputStream& out, int value) {
    unsigned char byte = uint8_t(value);
    out.write(&byte, 1);
}

void BigEndianWriter::writeShort(io::OutputStream& out, int value) {
    // Negative values are kept as their two's-complement low bits: -1 is written as 0xFF 0xFF.
    uint16_t v = uint16_t(value);
    unsigned char bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
    out.write(bytes, 2);
}

void BigEndianWriter::writeInt(io::OutputStream& out, int32_t value) {
    uint32_t v = uint32_t(value);
    unsigned char bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.write(bytes, 4);
}

} // namespace jigsaw
