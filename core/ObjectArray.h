#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace lang {

// A fixed-size array of object pointers. It counts no references: storing, resizing,
// assigning and destroying never add or release one. Whoever fills it decides who holds the
// references (the program's lists adopt the creator's and their owner releases each element).
// setSize and assignment lock the array's monitor; element access is not locked or checked.
class ObjectArray : public Object {
public:
    TESS_CLASS(ObjectArray, Object);

    ObjectArray() = default;
    explicit ObjectArray(int n) { setSize(n); }
    ObjectArray(ObjectArray const&) = delete;
    ~ObjectArray() override { delete[] m_slots; }

    // Nothing when n is the length; else new null slots keeping the first min(old, n)
    // pointers (a shrink drops the tail without releasing it). A negative n is refused.
    void setSize(int n);
    ObjectArray& operator=(ObjectArray& other);
    int length() const { return m_length; }
    Object*& operator[](int i) { return m_slots[i]; }
    Object* const& operator[](int i) const { return m_slots[i]; }

private:
    Object** m_slots = nullptr;
    int m_length = 0;
};

} // namespace lang
