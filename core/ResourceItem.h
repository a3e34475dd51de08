#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace lang {

// An item of the resource store: a run of bytes that stays valid while the item lives.
// An item is handed out with one reference, which its user releases.
class ResourceItem : public Object {
public:
    TESS_CLASS(ResourceItem, Object);

    virtual unsigned char const* getData() const = 0;
    virtual int getSize() const = 0;
};

} // namespace lang
