/*
 * Reads straight from m_data, with m_position ranging from 0 to m_size. The named-resource
 * constructor points m_data into a resource item and keeps that item in m_keeper, so the bytes
 * live as long as the stream. Every move of the position goes through moveTo, which clamps it.
 */
#include "core/ByteArrayInputStream.h"

#include "core/ResourceFile.h"
#include "core/ResourceItem.h"

#include <algorithm>
#include <cstring>

namespace io {

ByteArrayInputStream::ByteArrayInputStream(unsigned char const* data, int size)
    : ByteArrayInputStream(data, size, nullptr) {}

ByteArrayInputStream::ByteArrayInputStream(unsigned char const* data, int size,
                                           lang::Object* keeper)
    : m_data(data), m_size(data ? std::max(size, 0) : 0), m_keeper(lang::retainRef(keeper)) {}

ByteArrayInputStream::ByteArrayInputStream(lang::String const& name)
    : ByteArrayInputStream(nullptr, 0, nullptr) {
    lang::ResourceFile* store = lang::getResourceFile();
    if (store == nullptr)
        return;
    lang::String itemName = name.startsWith("+") ? name.substring(1) : name;
    auto item = lang::adoptRef(store->getResource(itemName, 0));
    if (!item)
        return;
    m_data = item->getData();
    m_size = m_data ? std::max(item->getSize(), 0) : 0;
    m_keeper = std::move(item);
}

int ByteArrayInputStream::read() {
    if (m_position >= m_size)
        return -1;
    return m_data[m_position++];
}

int ByteArrayInputStream::read(unsigned char* buf, int off, int len) {
    int count = std::min(len, m_size - m_position);
    // The count is 0 or less at the end or when len is 0 or less; the answer is then 0, not -1.
    if (count <= 0)
        return 0;
    std::memcpy(buf + off, m_data + m_position, size_t(count));
    m_position += count;
    return count;
}

long ByteArrayInputStream::moveTo(long long target) {
    int old = m_position;
    // Example: with size 10, position 4 and target 15, the position becomes 10 and the answer is
    // 6.
    m_position = int(std::clamp<long long>(target, 0, m_size));
    return long(m_position) - old;
}

long ByteArrayInputStream::skip(long n) {
    // Clamping n to plus or minus the size first keeps the sum small. Example: skip(-20) at 4 with
    // size 10 targets -6, lands on 0 and answers -4.
    return moveTo(std::clamp<long long>(n, -m_size, m_size) + m_position);
}

long ByteArrayInputStream::setPos(long pos) {
    return moveTo(pos);
}

} // namespace io
