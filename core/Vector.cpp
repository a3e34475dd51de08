/*
 * Keeps a reference-counted array of object pointers whose elements occupy slots start to start +
 * count - 1. Every public operation takes the vector's monitor through lang::Lock and checks its
 * index. It then makes room with grow (reallocation, elements moved to slot 0) or moveToFront
 * (compaction), and shifts whichever side of the index is shorter, moving start to use the front
 * gap. Slots are cleared and the count set before any removed element is released, so releases see
 * a consistent vector.
 */
#include "core/Vector.h"

#include "core/Exception.h"
#include "core/Lock.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace util {
namespace {

[[noreturn]] void fail(char const* message) {
    throw new lang::Exception(message);
}

void releaseEach(std::vector<lang::Object*> const& objects) {
    for (lang::Object* o : objects)
        if (o)
            o->release();
}

} // namespace

// A capacity of 0 or less leaves no slots; the first addElement then grows to one slot, since 0 *
// 3 / 2 adds nothing and 0 + 1 is taken.
Vector::Vector(int capacity) {
    if (capacity > 0) {
        m_slots = new lang::Object*[size_t(capacity)]();
        m_capacity = capacity;
    }
}

Vector::~Vector() {
    for (int i = 0; i < count(); ++i)
        if (lang::Object* o = m_slots[m_start + i])
            o->release();
    delete[] m_slots;
}

void Vector::grow(int n) {
    // The product is 64-bit so capacity * 3 / 2 cannot overflow; e.g. capacity 10 with n 1 gives
    // 15, while capacity 10 with n 20 gives 30.
    int64_t wanted = int64_t(m_capacity) * 3 / 2;
    if (wanted - m_capacity < n)
        wanted = int64_t(m_capacity) + n;
    int capacity = int(std::min<int64_t>(wanted, INT32_MAX));
    lang::Object** fresh = new lang::Object*[size_t(capacity)]();
    std::copy_n(m_slots + m_start, count(), fresh);
    delete[] m_slots;
    m_slots = fresh;
    m_capacity = capacity;
    m_start = 0;
}

void Vector::moveToFront() {
    if (m_start == 0)
        return;
    int n = count();
    std::copy(m_slots + m_start, m_slots + m_start + n, m_slots);
    // Clears only old slots that were not overwritten: start 3 with count 2 copies slots 3-4 to
    // 0-1 and clears 3-4; start 1 with count 4 clears only slot 4.
    std::fill(m_slots + std::max(n, m_start), m_slots + m_start + n, nullptr);
    m_start = 0;
}

lang::Object* Vector::elementAt(int i) {
    lang::Lock lock(*this, 1);
    if (i < 0 || i >= count())
        fail("Index out of range");
    return m_slots[m_start + i];
}

void Vector::addElement(lang::Object* o) {
    lang::Lock lock(*this, 1);
    int n = count();
    if (m_capacity < n + 1)
        grow(1);
    else if (m_start + n + 1 > m_capacity)
        moveToFront();
    m_slots[m_start + n] = o;
    if (o)
        o->addRef();
    setCount(n + 1);
}

void Vector::insertElementAt(lang::Object* o, int i) {
    lang::Lock lock(*this, 1);
    int n = count();
    if (i < 0 || i > n)
        fail("Index out of bounds");
    if (n == m_capacity)
        grow(1);
    // Without a grow, m_start + n >= m_capacity implies a front gap, so --m_start stays in range;
    // e.g. count 5, start 2, i 1 moves element 0 down to slot 1.
    if ((i < n - i && m_start > 0) || m_start + n >= m_capacity) {
        // The gap in front takes the shorter side, elements 0 to i - 1, one slot down.
        --m_start;
        std::copy(m_slots + m_start + 1, m_slots + m_start + 1 + i, m_slots + m_start);
    } else if (i < n) {
        lang::Object** from = m_slots + m_start + i;
        std::copy_backward(from, m_slots + m_start + n, m_slots + m_start + n + 1);
    }
    m_slots[m_start + i] = o;
    if (o)
        o->addRef();
    setCount(n + 1);
}

void Vector::removeElementAt(int i) {
    lang::Lock lock(*this, 1);
    int n = count();
    if (i < 0 || i >= n)
        fail("Index out of range");
    // Close the gap first, release last: the element's destructor then sees a sound vector.
    lang::Object* removed = m_slots[m_start + i];
    if (i == 0) {
        m_slots[m_start++] = nullptr;
    } else if (i >= n - i - 1) {
        std::copy(m_slots + m_start + i + 1, m_slots + m_start + n, m_slots + m_start + i);
        m_slots[m_start + n - 1] = nullptr;
    } else {
        std::copy_backward(m_slots + m_start, m_slots + m_start + i, m_slots + m_start + i + 1);
        m_slots[m_start++] = nullptr;
    }
    setCount(n - 1);
    if (removed)
        removed->release();
}

void Vector::setElementAt(lang::Object* o, int i) {
    lang::Lock lock(*this, 1);
    // Element INT32_MAX would need a count past the largest int.
    if (i < 0 || i == INT32_MAX)
        fail("Index out of range");
    if (i >= m_capacity)
        grow(i - m_capacity + 1);
    if (m_start + i >= m_capacity)
        moveToFront();
    // The new reference is taken before the old element is released, so storing the element
    // already at i keeps it alive.
    if (o)
        o->addRef();
    int n = count();
    lang::Object* replaced = i < n ? m_slots[m_start + i] : nullptr;
    m_slots[m_start + i] = o;
    if (i >= n)
        setCount(i + 1);
    if (replaced)
        replaced->release();
}

int Vector::indexOf(lang::Object& o) {
    lang::Lock lock(*this, 1);
    for (int i = 0; i < count(); ++i) {
        lang::Object* element = m_slots[m_start + i];
        if (element && element->equals(o))
            return i;
    }
    return -1;
}

int Vector::indexOf(lang::Object* o) {
    return o ? indexOf(*o) : -1;
}

bool Vector::contains(lang::Object* o) {
    return indexOf(o) >= 0;
}

bool Vector::removeElement(lang::Object& o) {
    lang::Lock lock(*this, 1);
    // The monitor is recursive, so holding it across indexOf and removeElementAt keeps the found
    // index valid.
    int i = indexOf(o);
    if (i < 0)
        return false;
    removeElementAt(i);
    return true;
}

bool Vector::removeElement(lang::Object* o) {
    return o ? removeElement(*o) : false;
}

void Vector::removeAllElements() {
    lang::Lock lock(*this, 1);
    int n = count();
    std::vector<lang::Object*> removed(m_slots + m_start, m_slots + m_start + n);
    std::fill_n(m_slots + m_start, n, nullptr);
    setCount(0);
    m_start = 0;
    releaseEach(removed); // still under the monitor, after the vector is consistent
}

void Vector::setSize(int n) {
    lang::Lock lock(*this, 1);
    int old = count();
    if (n < 0)
        return;
    if (n < old) {
        std::vector<lang::Object*> removed(m_slots + m_start + n, m_slots + m_start + old);
        std::fill(m_slots + m_start + n, m_slots + m_start + old, nullptr);
        setCount(n);
        releaseEach(removed);
    } else if (m_capacity < n) {
        grow(n - m_capacity);
    }
}

} // namespace util
