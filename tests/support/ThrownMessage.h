#pragma once

#include "core/Exception.h"
#include "core/TRelease.h"

#include <functional>
#include <string>

// The message of the lang::Exception that f throws (released here), or "" when it throws none.
inline std::string thrownMessage(std::function<void()> const& f) {
    try {
        f();
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        return std::string(static_cast<char const*>(e->getMessage()));
    }
    return "";
}
