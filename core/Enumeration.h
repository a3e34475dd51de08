#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace util {

// A one-pass walk over a set of objects.
class Enumeration : public lang::Object {
public:
    TESS_CLASS(Enumeration, Object);

    virtual bool hasMoreElements() = 0;
    // The next object, without a reference of its own: the enumeration keeps it alive.
    virtual lang::Object* nextElement() = 0;
};

} // namespace util
