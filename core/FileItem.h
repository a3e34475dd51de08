#pragma once

#include "core/ClassDecl.h"
#include "core/ResourceItem.h"

namespace io {
class InputStream;
}

namespace lang {

// An item of a resource archive: its size and offset in the archive, and its bytes once
// loaded.
//
// Threads: loaded under the monitor of the archive that holds it; a loaded item is only read.
class FileItem : public ResourceItem {
public:
    TESS_CLASS(FileItem, ResourceItem);

    FileItem(int size, int offset) : m_size(size), m_offset(offset) {}
    FileItem(FileItem const&) = delete;
    FileItem& operator=(FileItem const&) = delete;
    ~FileItem() override { delete[] m_data; }

    // Null until loaded.
    unsigned char const* getData() const override { return m_data; }
    int getSize() const override { return m_size; }
    int getOffset() const { return m_offset; }
    bool isLoaded() const { return m_data != nullptr; }

    // A new unloaded item with the same size and offset (one reference, the caller's).
    FileItem* copyItem() const { return new FileItem(m_size, m_offset); }
    // Reads the item's bytes from the archive's stream; false when the stream holds fewer.
    bool load(io::InputStream& archive);

private:
    unsigned char* m_data = nullptr;
    int m_size;
    int m_offset;
};

} // namespace lang
