#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace lang {

// A fixed-size array of bytes, owned and freed by the array. Not locked: the owner serialises
// access. Element access is not bounds-checked.
class ByteArray : public Object {
public:
    TESS_CLASS(ByteArray, Object);

    ByteArray() = default;
    explicit ByteArray(int n) { setSize(n); }
    ByteArray(ByteArray const&) = delete;
    ByteArray& operator=(ByteArray const&) = delete;
    ~ByteArray() override { delete[] m_data; }

    // New zeroed storage of n bytes keeping the first min(old, n); a negative n is refused.
    void setSize(int n);
    int length() const { return m_length; }
    unsigned char& operator[](int i) { return m_data[i]; }
    unsigned char const& operator[](int i) const { return m_data[i]; }
    operator unsigned char*() { return m_data; }
    operator unsigned char const*() const { return m_data; }

private:
    unsigned char* m_data = nullptr;
    int m_length = 0;
};

} // namespace lang
