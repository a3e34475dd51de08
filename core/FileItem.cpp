#include "core/FileItem.h"

#include "core/InputStream.h"

namespace lang {

bool FileItem::load(io::InputStream& archive) {
    if (m_data != nullptr)
        return true;
    if (m_size < 0 || m_offset < 0)
        return false;
    archive.setPos(m_offset);
    // One byte more than needed, so that an empty item is loaded too.
    unsigned char* data = new unsigned char[size_t(m_size) + 1];
    int filled = 0;
    while (filled < m_size) {
        int n = archive.read(data, filled, m_size - filled);
        if (n <= 0)
            break;
        filled += n;
    }
    if (filled < m_size) {
        delete[] data;
        return false;
    }
    m_data = data;
    return true;
}

} // namespace lang
