#pragma once

#include <cstddef>
#include <utility>

namespace lang {

// An owning reference to a counted object (lang::Object or one of its interfaces).
//
// Ownership: a Ref holds exactly one reference of its own. It gets it either by adopting the
// reference that a new object's creator holds (`Ref<T>::adopt(new T)`) or by adding one to a
// borrowed pointer (`Ref<T>::retain(p)`); it gives it back on `reset`, on reassignment and on
// destruction, and hands it on explicitly with `detach`. Copies add a reference, moves carry
// it. There is no constructor from a raw pointer: each place says which of the two it means.
//
// Threads: a Ref is a plain value; the count it touches is atomic, the Ref itself is not.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}

    // Takes over the one reference that the caller holds on p (null allowed).
    [[nodiscard]] static Ref adopt(T* p) {
        Ref r;
        r.m_p = p;
        return r;
    }
    // Adds a reference of its own to a pointer that the caller only borrows (null allowed).
    [[nodiscard]] static Ref retain(T* p) {
        if (p)
            p->addRef();
        return adopt(p);
    }

    Ref(Ref const& other) : m_p(other.m_p) {
        if (m_p)
            m_p->addRef();
    }
    Ref(Ref&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    template <class U>
    Ref(Ref<U> const& other) : m_p(other.get()) {
        if (m_p)
            m_p->addRef();
    }
    template <class U>
    Ref(Ref<U>&& other) noexcept : m_p(other.detach()) {}

    ~Ref() { reset(); }

    Ref& operator=(Ref other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Gives the reference back. The pointer is cleared first, so a destructor that reaches
    // this Ref again sees it empty.
    void reset() {
        T* old = m_p;
        m_p = nullptr;
        if (old)
            old->release();
    }

    // Hands the reference on: the caller now owns it, and this Ref is empty.
    [[nodiscard]] T* detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }

private:
    T* m_p = nullptr;
};

// Deducing forms: `auto r = adoptRef(new Image(...));`, `m_owner = retainRef(owner);`.
template <class T>
[[nodiscard]] Ref<T> adoptRef(T* p) {
    return Ref<T>::adopt(p);
}
template <class T>
[[nodiscard]] Ref<T> retainRef(T* p) {
    return Ref<T>::retain(p);
}

} // namespace lang
