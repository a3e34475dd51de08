#pragma once

#include "core/ClassDecl.h"
#include "core/String.h"

namespace util {
class Hashtable;
}

namespace lang {

// A class object: stands for one class of the program by its short name and makes new
// instances of it. Every class object enters itself into one process-wide table from name to
// class object, made by the first class object and deleted with the last. A class's own class
// object is a lang::ClassOf (core/ClassOf.h).
//
// Threads: class objects are statics, made during static initialisation and destroyed at exit
// on the main thread; the table is guarded by a lock of its own, made on first use.
class Class : public Object {
public:
    TESS_CLASS(Class, Object);

    explicit Class(String const& name);
    Class(Class const&) = delete;
    Class& operator=(Class const&) = delete;
    // Removes this class object's own entry (another class object of the same name keeps its
    // own); the table goes with the last entry.
    ~Class() override;

    // A new default instance of the class (one reference, the caller's).
    virtual Object* newInstance() = 0;
    String const& getName() const { return m_name; }

    // Name to class object; null while no class object exists. A plain pointer, so that it is
    // null before any static initialiser runs.
    static util::Hashtable* s_hshClasses;

private:
    String m_name;
};

} // namespace lang
