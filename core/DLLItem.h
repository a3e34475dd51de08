#pragma once

#include "core/ClassDecl.h"
#include "core/ResourceItem.h"

namespace lang {

// An item of the application's own named resources: a copy of the resource's bytes, owned
// by the item, so that two items of one name never share them.
class DLLItem : public ResourceItem {
public:
    TESS_CLASS(DLLItem, ResourceItem);

    // Adopts data, an array of size bytes made with new[].
    DLLItem(unsigned char* data, int size) : m_data(data), m_size(size) {}
    DLLItem(DLLItem const&) = delete;
    DLLItem& operator=(DLLItem const&) = delete;
    ~DLLItem() override { delete[] m_data; }

    unsigned char const* getData() const override { return m_data; }
    int getSize() const override { return m_size; }

private:
    unsigned char* m_data;
    int m_size;
};

} // namespace lang
