#pragma once

#include "core/ClassDecl.h"
#include "core/OutputStream.h"

namespace io {

// Bytes written into memory. The written bytes are the first `count` bytes of `buffer`, which
// the user reads directly; the buffer may be longer than `count`. It grows to exactly the size
// needed at each write that does not fit, so a writer that knows the final size passes it to
// the constructor.
class ByteArrayOutputStream : public OutputStream {
public:
    TESS_CLASS(ByteArrayOutputStream, OutputStream);

    // A buffer of capacity bytes, or 100 when capacity is 0 (or less).
    explicit ByteArrayOutputStream(int capacity = 0);

    void close() override {}
    void flush() override {}
    void write(lang::ByteArray& a) override;
    void write(void const* data, int len) override;
    void writeString(lang::String const& s) override;
    void write(int b) override;

    lang::ByteArray buffer;
    int count = 0;

private:
    // Makes the buffer hold at least count + len bytes; refuses a size beyond 32 bits.
    void makeRoom(int len);
};

} // namespace io
