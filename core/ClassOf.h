#pragma once

#include "core/Class.h"
#include "core/String.h"

namespace lang {

// The class object of T for the registry (see Class), named T::type(). It makes `new T()`, or
// what the given maker makes for a class without a default constructor. A class that has one
// defines it once, in its own source file, and declares it after the class in its header:
//
//     lang::ClassOf<Sprite> s_SpriteCLASS;                    // Sprite.cpp
//     extern lang::ClassOf<Sprite> s_SpriteCLASS;             // Sprite.h
//
// Threads: as Class.
template <class T>
class ClassOf final : public Class {
public:
    using Maker = T* (*)();

    ClassOf() : ClassOf([]() -> T* { return new T(); }) {}
    explicit ClassOf(Maker make) : Class(String(T::type())), m_make(make) {}

    Object* newInstance() override { return m_make(); }

private:
    Maker const m_make;
};

} // namespace lang
