#pragma once

#include "core/ByteArray.h"
#include "core/ClassDecl.h"

namespace io {

// A source of characters (bytes). Not locked: one thread uses a reader at a time.
class Reader : public lang::Object {
public:
    TESS_CLASS(Reader, Object);

    virtual void close() = 0;
    // The next byte, 0 to 255, or -1 at the end.
    virtual int read() = 0;
    // Fills the whole array as far as the input goes; answers the count.
    virtual int read(lang::ByteArray& a) = 0;
    virtual int read(char* buf, int off, int len) = 0;
    virtual bool ready() = 0;
    virtual void reset() = 0;
    virtual long skip(long n) = 0;
};

} // namespace io
