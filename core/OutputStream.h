#pragma once

#include "core/ByteArray.h"
#include "core/ClassDecl.h"
#include "core/String.h"

namespace io {

// A sink of bytes. Not locked: one thread uses a stream at a time.
class OutputStream : public lang::Object {
public:
    TESS_CLASS(OutputStream, Object);

    virtual void close() = 0;
    virtual void flush() = 0;
    virtual void write(lang::ByteArray& a) = 0;
    virtual void write(void const* data, int len) = 0;
    // The string's bytes, without a NUL or a length prefix.
    virtual void writeString(lang::String const& s) = 0;
    // The low byte of b.
    virtual void write(int b) = 0;
};

} // namespace io
