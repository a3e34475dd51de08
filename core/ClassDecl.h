#pragma once

#include "core/Object.h"

#include <type_traits>

// Says what a class is, in one line at the top of its body:
//
//     class NewFontSprite : public AnimateSprite {
//     public:
//         TESS_CLASS(NewFontSprite, AnimateSprite);
//
// The class gets `static char const* type()`, its name as the first argument is written (the
// name the registry and `classname()` report), `classname()` answering that name, and
// `typeof(name)`, true for that name, for every name the base answers and for the name of each
// interface listed after the base (`TESS_CLASS(Thread, Object, Runnable)`; an interface has a
// `type()` of its own). The access after it is public.
#define TESS_CLASS(Name, Base, ...)                                                                \
public:                                                                                            \
    static char const* type() {                                                                    \
        return #Name;                                                                              \
    }                                                                                              \
    char const* classname() const override {                                                       \
        return type();                                                                             \
    }                                                                                              \
    bool typeof(char const* name) const override {                                                 \
        return isName(name, type()) || Base::typeof(name) || isInterfaceName<__VA_ARGS__>(name);   \
    }                                                                                              \
    static_assert(std::is_base_of_v<::lang::Object, Base>, "the base of " #Name " is an Object")
