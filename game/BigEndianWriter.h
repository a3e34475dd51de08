#pragma once

#include "core/OutputStream.h"

#include <cstdint>

namespace jigsaw {

// Writes the fields of a saved puzzle: integers stored most significant byte first, the form
// that BigEndianReader reads back.
//
// Threads: no state of its own; the stream belongs to one thread at a time.
class BigEndianWriter {
public:
    BigEndianWriter() = delete;

    // The low 8 bits of value.
    static void writeByte(io::OutputStream& out, int value);
    // The low 16 bits of value.
    static void writeShort(io::OutputStream& out, int value);
    static void writeInt(io::OutputStream& out, int32_t value);
};

} // namespace jigsaw
