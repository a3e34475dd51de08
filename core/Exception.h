#pragma once

#include "core/ClassDecl.h"
#include "core/String.h"

namespace lang {

// The error that callers must see. Created with `new` (one reference), thrown as a pointer,
// caught as Exception* (or Object*, ObjectI*) and released by the catcher.
class Exception : public Object {
public:
    TESS_CLASS(Exception, Object);

    explicit Exception(String const& message) : m_message(message) {}
    explicit Exception(char const* message) : m_message(message) {}

    String toString() const override { return m_message; }
    String const& getMessage() const { return m_message; }

private:
    String m_message;
};

} // namespace lang
