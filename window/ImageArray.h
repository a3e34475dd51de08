#pragma once

#include "core/ClassDecl.h"
#include "core/ObjectArray.h"
#include "window/Image.h"

namespace window {

// A fixed array of image pointers with the rules of lang::ObjectArray: storing an image adds
// no reference and destroying the array releases none. Slots are not bounds-checked.
class ImageArray : public lang::ObjectArray {
public:
    TESS_CLASS(ImageArray, ObjectArray);

    // One slot, read and written as an image pointer.
    class Slot {
    public:
        explicit Slot(lang::Object*& slot) : m_slot(slot) {}
        Slot& operator=(Image* image) {
            m_slot = image;
            return *this;
        }
        Slot& operator=(Slot const& other) { return *this = static_cast<Image*>(other); }
        operator Image*() const { return static_cast<Image*>(m_slot); }
        Image* operator->() const { return static_cast<Image*>(m_slot); }

    private:
        lang::Object*& m_slot;
    };

    explicit ImageArray(int n) : ObjectArray(n) {}

    Slot operator[](int i) { return Slot(ObjectArray::operator[](i)); }
    Image* operator[](int i) const { return static_cast<Image*>(ObjectArray::operator[](i)); }
};

} // namespace window
