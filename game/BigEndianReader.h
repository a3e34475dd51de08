#pragma once

#include "core/InputStream.h"

#include <cstdint>

namespace jigsaw {

// Reads the fields of a saved puzzle: integers stored most significant byte first. Each reader
// throws a lang::Exception "File error" when the stream ends before the value is complete, so a
// caller never goes on with a value made up of the bytes that happened to be there.
//
// Threads: no state of its own; the stream belongs to one thread at a time.
class BigEndianReader {
public:
    BigEndianReader() = delete;

    // One unsigned byte, 0 to 255.
    static int readByte(io::InputStream& in);
    // Two bytes as a signed 16-bit value.
    static int16_t readShort(io::InputStream& in);
    // Four bytes as a signed 32-bit value.
    static int32_t readInt(io::InputStream& in);

private:
    // The next n bytes (n at most 4) as an unsigned number, first byte highest.
    static uint32_t readBytes(io::InputStream& in, int n);
};

} // namespace jigsaw
