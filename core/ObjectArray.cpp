/*
 * Resizes and copies the pointer array under its own monitor, never touching any reference count.
 */
#include "core/ObjectArray.h"

#include "core/Lock.h"

#include <algorithm>

namespace lang {

void ObjectArray::setSize(int n) {
    Lock lock(*this, 1);
    if (n < 0 || n == m_length)
        return;
    Object** fresh = new Object*[size_t(n)]();
    std::copy_n(m_slots, std::min(m_length, n), fresh);
    delete[] m_slots;
    m_slots = fresh;
    m_length = n;
}

ObjectArray& ObjectArray::operator=(ObjectArray& other) {
    if (&other == this)
        return *this;
    Lock lock(*this, 1);
    setSize(other.length());
    // setSize has just given this array the other's length, so exactly m_length pointers are
    // copied over.
    std::copy_n(other.m_slots, m_length, m_slots);
    return *this;
}

} // namespace lang
