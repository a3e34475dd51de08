#pragma once

#include "core/ByteArray.h"

namespace io {

// A source of characters (bytes). Not locked: one thread uses a reader at a time.
class Reader : public lang::Object {
public:
    virtual void close() = 0;
    // The next byte, 0 to 255, or -1 at the end.
    virtual int read() = 0;
    // Fills the whole array as far as the input goes; answers the count.
    virtual int read(lang::ByteArray& a) = 0;
    virtual int read(char* buf, int off, int len) = 0;
    virtual bool ready() = 0;
    virtual void reset() = 0;
    virtual long skip(long n) = 0;

    bool typeof(char const* name) const override {
        return isName(name, "Reader") || Object::typeof(name);
    }
    char const* classname() const override { return "Reader"; }
};

} // namespace io
