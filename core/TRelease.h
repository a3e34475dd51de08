#pragma once

namespace lang {

// Adopts one reference (without adding one) and releases it at the end of the scope.
template <class T>
class TRelease {
public:
    explicit TRelease(T* p = nullptr) : m_p(p) {}
    ~TRelease() {
        if (m_p)
            m_p->release();
    }
    TRelease(TRelease const&) = delete;
    TRelease& operator=(TRelease const&) = delete;

    // Releases what is held, then adopts p.
    TRelease& operator=(T* p) {
        T* old = m_p;
        m_p = p;
        if (old)
            old->release();
        return *this;
    }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }
    T* get() const { return m_p; }

private:
    T* m_p;
};

} // namespace lang
