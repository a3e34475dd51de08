#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace io {

// A source of bytes. Every reader of a file format in the program takes one. Streams are not
// locked: one thread uses a stream at a time.
class InputStream : public lang::Object {
public:
    TESS_CLASS(InputStream, Object);

    // The next byte, 0 to 255, or -1 at the end.
    virtual int read() = 0;
    virtual void close() = 0;
    // Up to len bytes to buf + off; answers the count, less than len (or 0) at the end.
    virtual int read(unsigned char* buf, int off, int len) = 0;
    // Back to the first byte.
    virtual void reset() = 0;
    // Moves by n bytes; answers the distance actually moved.
    virtual long skip(long n) = 0;
    // Moves to byte pos from the start; answers the new position minus the old one.
    virtual long setPos(long pos);
};

} // namespace io
