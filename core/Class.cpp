#include "core/Class.h"

#include "core/Hashtable.h"
#include "core/Lock.h"
#include "core/Vector.h"

namespace lang {

util::Hashtable* Class::s_hshClasses = nullptr;

namespace {

// Guards the making, filling and deleting of the table. Made on first use: class objects are
// statics of other files, built in an order of the linker's choosing.
Object& registryLock() {
    static Object* lock = new Object; // lives until exit
    return *lock;
}

} // namespace

Class::Class(String const& name) : m_name(name) {
    Lock lock(registryLock());
    if (s_hshClasses == nullptr)
        s_hshClasses = new util::Hashtable;
    s_hshClasses->put(m_name, this);
}

Class::~Class() {
    Lock lock(registryLock());
    if (s_hshClasses == nullptr)
        return;
    // The table finds the newest entry of a name first. Take entries of this name off until
    // this object's own, then put the others back.
    util::Vector others(0); // holds a reference to each while it is out of the table
    for (;;) {
        Object* found = s_hshClasses->get(m_name);
        if (found == nullptr)
            break;
        if (found == this) {
            s_hshClasses->remove(&m_name);
            break;
        }
        others.addElement(found);
        s_hshClasses->remove(&m_name);
    }
    for (int i = others.size() - 1; i >= 0; --i)
        s_hshClasses->put(m_name, others.elementAtUnsafe(i));
    if (s_hshClasses->size() == 0) {
        s_hshClasses->release();
        s_hshClasses = nullptr;
    }
}

} // namespace lang
