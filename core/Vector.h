#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

#include <atomic>

namespace util {

// A growable array of object references with a free gap at the front, so that removing and
// inserting near the head moves little. Element i lives in slot start + i; every other slot is
// null. Each element slot holds one reference to its object (null may be stored).
//
// Threads: any thread may call any operation. Every element operation runs under the
// vector's own monitor (taken without a reference), which guards count, capacity, start and
// the slots; operations call each other under it, the monitor being recursive. size() and
// elementAtUnsafe() take no lock: a caller that iterates with them holds the monitor (sync)
// itself or owns the vector alone. Elements are released with the monitor held, so an
// element's destructor must not wait for another thread that needs this vector. Pointers
// handed out carry no reference: the caller keeps the element alive while it uses it.
// Errors are heap lang::Exceptions, thrown with the monitor released.
class Vector : public lang::Object {
public:
    TESS_CLASS(Vector, Object);

    // A negative capacity counts as 0.
    explicit Vector(int capacity = 10);
    Vector(Vector const&) = delete;
    Vector& operator=(Vector const&) = delete;
    ~Vector() override;

    int size() const { return m_count.load(std::memory_order_relaxed); }
    // No lock, no bounds check: for a caller that holds the monitor or owns the vector alone.
    lang::Object* elementAtUnsafe(int i) const { return m_slots[m_start + i]; }

    // Throws "Index out of range" unless 0 <= i < size().
    lang::Object* elementAt(int i);
    lang::Object* firstElement() { return elementAt(0); }
    void addElement(lang::Object* o);
    // Inserts before element i, 0 <= i <= size(); throws "Index out of bounds" otherwise.
    void insertElementAt(lang::Object* o, int i);
    // Throws "Index out of range" unless 0 <= i < size().
    void removeElementAt(int i);
    // Stores o as element i; beyond the end the vector grows and the elements in between are
    // null. Throws "Index out of range" for a negative i.
    void setElementAt(lang::Object* o, int i);
    // The first element that is not null and whose equals accepts o; -1 if none (or o is null).
    int indexOf(lang::Object& o);
    int indexOf(lang::Object* o);
    bool contains(lang::Object* o);
    bool removeElement(lang::Object& o);
    bool removeElement(lang::Object* o);
    void removeAllElements();
    // Below size(): drops the elements from n on. Otherwise only makes room for n elements.
    // A negative n is refused.
    void setSize(int n);

    // Slots allocated and the slot of element 0, for tests and assertions.
    int capacity() const { return m_capacity; }
    int start() const { return m_start; }

private:
    // Reallocates with capacity * 3 / 2 slots, or capacity + n when that adds fewer than n;
    // the elements move to the front.
    void grow(int n);
    // Moves the elements down to slot 0 and clears the slots behind them.
    void moveToFront();
    void setCount(int n) { m_count.store(n, std::memory_order_relaxed); }
    int count() const { return m_count.load(std::memory_order_relaxed); }

    // Atomic only so that size() may be read without the monitor; changed under it.
    std::atomic<int> m_count{0};
    int m_capacity = 0;
    int m_start = 0;
    // Plain pointers, not Refs: slots are moved in blocks, and released under the monitor.
    lang::Object** m_slots = nullptr;
};

} // namespace util
