#pragma once

#include "core/Object.h"

namespace util {

// A one-pass walk over a set of objects.
class Enumeration : public lang::Object {
public:
    virtual bool hasMoreElements() = 0;
    // The next object, without a reference of its own: the enumeration keeps it alive.
    virtual lang::Object* nextElement() = 0;

    bool typeof(char const* name) const override {
        return isName(name, "Enumeration") || Object::typeof(name);
    }
    char const* classname() const override { return "Enumeration"; }
};

} // namespace util
