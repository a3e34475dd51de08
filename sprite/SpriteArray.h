#pragma once

#include "core/ClassDecl.h"
#include "core/ObjectArray.h"
#include "sprite/SpriteBase.h"

namespace sprite {

// The canvas's top-level sprite slots: a fixed array of sprite pointers with the rules of
// lang::ObjectArray (storing adds no reference, destroying releases none; whoever fills a slot
// hands its reference to the slot's owner). An empty slot is null. Slots are not
// bounds-checked.
class SpriteArray : public lang::ObjectArray {
public:
    TESS_CLASS(SpriteArray, ObjectArray);

    // One slot, read and written as a sprite pointer.
    class Slot {
    public:
        explicit Slot(lang::Object*& slot) : m_slot(slot) {}
        Slot& operator=(SpriteBase* sprite) {
            m_slot = sprite;
            return *this;
        }
        Slot& operator=(Slot const& other) { return *this = static_cast<SpriteBase*>(other); }
        operator SpriteBase*() const { return static_cast<SpriteBase*>(m_slot); }
        SpriteBase* operator->() const { return static_cast<SpriteBase*>(m_slot); }

    private:
        lang::Object*& m_slot;
    };

    SpriteArray() = default;
    explicit SpriteArray(int n) : ObjectArray(n) {}

    Slot operator[](int i) { return Slot(ObjectArray::operator[](i)); }
    SpriteBase* operator[](int i) const {
        return static_cast<SpriteBase*>(ObjectArray::operator[](i));
    }
};

} // namespace sprite
