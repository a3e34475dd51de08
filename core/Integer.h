#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace lang {

// A boxed signed 32-bit value, equal to any other Integer of the same value.
class Integer : public Object {
public:
    TESS_CLASS(Integer, Object);

    explicit Integer(int value = 0) : m_value(value) {}

    int intValue() const { return m_value; }
    int hashValue() const override { return m_value; }
    bool equals(Object& other) const override {
        if (!other.typeof(type()))
            return false;
        return static_cast<Integer&>(other).m_value == m_value;
    }
    String toString() const override;

private:
    int m_value;
};

} // namespace lang
