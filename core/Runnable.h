#pragma once

#include "core/Object.h"

namespace lang {

// What a thread runs. A class that is both an Object and a Runnable derives from Object
// first; the shared ObjectI base makes Object's implementation answer for both.
class Runnable : public virtual ObjectI {
public:
    virtual bool typeof(char const* name) const = 0;
    virtual char const* classname() const = 0;
    virtual void run() = 0;
    // The name that the typeof of a class implementing it answers too.
    static char const* type() { return "Runnable"; }

protected:
    ~Runnable() = default;
};

} // namespace lang
