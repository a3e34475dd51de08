#pragma once

#include "core/ClassDecl.h"
#include "core/InputStream.h"
#include "core/Ref.h"
#include "core/String.h"

namespace io {

// Bytes in memory, read in place without a copy.
//
// Ownership: the bytes belong to the caller, who keeps them alive while the stream reads;
// or to a keeper object (a resource item), of which the stream holds one reference until it
// is destroyed.
class ByteArrayInputStream : public InputStream {
public:
    TESS_CLASS(ByteArrayInputStream, InputStream);

    ByteArrayInputStream(unsigned char const* data, int size);
    // Reads bytes that belong to keeper, adding a reference to keeper (null: none).
    ByteArrayInputStream(unsigned char const* data, int size, lang::Object* keeper);
    // Reads a private copy of the resource store's item `name` (a leading "+" is dropped),
    // held until the stream goes. Without a store, or when the item is missing, it is empty.
    explicit ByteArrayInputStream(lang::String const& name);
    ByteArrayInputStream(ByteArrayInputStream const&) = delete;
    ByteArrayInputStream& operator=(ByteArrayInputStream const&) = delete;

    int read() override;
    int read(unsigned char* buf, int off, int len) override;
    // Position and distance stay within 0 to size.
    long skip(long n) override;
    long setPos(long pos) override;
    void reset() override { m_position = 0; }
    void close() override {}

    int size() const { return m_size; }
    int position() const { return m_position; }

private:
    long moveTo(long long target);

    unsigned char const* m_data;
    int m_size;
    int m_position = 0;
    lang::Ref<lang::Object> m_keeper;
};

} // namespace io
