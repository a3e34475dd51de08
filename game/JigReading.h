#pragma once

#include "core/FileInputStream.h"
#include "core/String.h"

namespace jighandler {

// Readers of the fields of a puzzle pack file, whose integers are 32-bit little-endian. Each
// answers the number of bytes it read: 0 at the end of the file, and fewer than it wanted when
// the file ends inside the field.

// Up to 4 bytes; `tag` becomes their text up to the first zero byte.
int ReadFourCC(io::FileInputStream& in, lang::String& tag);

// 4 bytes as a signed 32-bit value; `value` is 0 when the file ends inside them.
int ReadLong(io::FileInputStream& in, long& value);
int ReadInt(io::FileInputStream& in, int& value);

// `length` bytes; `text` becomes them up to the first zero byte. A length of -1 reads a 4-byte
// length first (with ReadInt), and those 4 bytes count in the answer. Memory grows only with
// the bytes that actually arrive, so a huge length in a short file costs nothing.
int ReadString(io::FileInputStream& in, lang::String& text, long length);

} // namespace jighandler
