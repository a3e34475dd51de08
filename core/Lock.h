#pragma once

#include "core/Object.h"

namespace lang {

// Holds an object's monitor for the scope, and a reference to it unless noRef is set (the
// containers and the library's own classes lock themselves without one).
class Lock {
public:
    explicit Lock(Object& o) : Lock(o, 0) {}
    explicit Lock(Object* o) : Lock(*o, 0) {}
    Lock(Object& o, unsigned char noRef) : m_object(&o), m_noRef(noRef) {
        if (!m_noRef)
            m_object->addRef();
        m_object->sync();
    }
    ~Lock() {
        m_object->unsync();
        if (!m_noRef)
            m_object->release();
    }
    Lock(Lock const&) = delete;
    Lock& operator=(Lock const&) = delete;

private:
    Object* m_object; // counted only without noRef, so a plain pointer rather than a Ref
    unsigned char m_noRef;
};

} // namespace lang
