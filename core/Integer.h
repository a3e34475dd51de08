#pragma once

#include "core/Object.h"

namespace lang {

// A boxed signed 32-bit value, equal to any other Integer of the same value.
class Integer : public Object {
public:
    explicit Integer(int value = 0) : m_value(value) {}

    int intValue() const { return m_value; }
    int hashValue() const override { return m_value; }
    bool equals(Object& other) const override {
        if (!other.typeof(type()))
            return false;
        return static_cast<Integer&>(other).m_value == m_value;
    }
    String toString() const override;

    bool typeof(char const* name) const override {
        return isName(name, "Integer") || Object::typeof(name);
    }
    char const* classname() const override { return "Integer"; }
    static char const* type() { return "Integer"; }

private:
    int m_value;
};

} // namespace lang
