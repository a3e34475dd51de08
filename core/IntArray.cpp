/*
 * Resizes by copying the first min(old, n) values into new zeroed storage, so 3 to 5 adds two
 * zeros.
 */
#include "core/IntArray.h"

#include <algorithm>

namespace lang {

void IntArray::setSize(int n) {
    if (n < 0)
        return;
    int* fresh = new int[size_t(n)]();
    std::copy_n(m_data, std::min(m_length, n), fresh);
    delete[] m_data;
    m_data = fresh;
    m_length = n;
}

} // namespace lang
