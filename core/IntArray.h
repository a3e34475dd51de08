#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace lang {

// A fixed-size array of signed 32-bit values, owned and freed by the array. Not locked: the
// owner serialises access. Element access is not bounds-checked.
class IntArray : public Object {
public:
    TESS_CLASS(IntArray, Object);

    IntArray() = default;
    explicit IntArray(int n) { setSize(n); }
    IntArray(IntArray const&) = delete;
    IntArray& operator=(IntArray const&) = delete;
    ~IntArray() override { delete[] m_data; }

    // New zeroed storage of n elements keeping the first min(old, n); a negative n is refused.
    void setSize(int n);
    int length() const { return m_length; }
    int& operator[](int i) { return m_data[i]; }
    int const& operator[](int i) const { return m_data[i]; }

private:
    int* m_data = nullptr;
    int m_length = 0;
};

} // namespace lang
