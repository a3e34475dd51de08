#pragma once

#include "core/Object.h"

namespace lang {

// An item of the resource store: a run of bytes that stays valid while the item lives.
// An item is handed out with one reference, which its user releases.
class ResourceItem : public Object {
public:
    virtual unsigned char const* getData() const = 0;
    virtual int getSize() const = 0;

    bool typeof(char const* name) const override {
        return isName(name, "ResourceItem") || Object::typeof(name);
    }
    char const* classname() const override { return "ResourceItem"; }
};

} // namespace lang
