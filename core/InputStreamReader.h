#pragma once

#include "core/ClassDecl.h"
#include "core/InputStream.h"
#include "core/Reader.h"
#include "core/Ref.h"

namespace io {

// A reader over a byte stream. Holds one reference to the stream; closes and releases it when
// destroyed.
class InputStreamReader : public Reader {
public:
    TESS_CLASS(InputStreamReader, Reader);

    explicit InputStreamReader(InputStream* s);
    InputStreamReader(InputStreamReader const&) = delete;
    InputStreamReader& operator=(InputStreamReader const&) = delete;
    ~InputStreamReader() override;

    void close() override { m_stream->close(); }
    int read() override { return m_stream->read(); }
    int read(lang::ByteArray& a) override;
    int read(char* buf, int off, int len) override;
    bool ready() override { return true; }
    void reset() override { m_stream->reset(); }
    long skip(long n) override { return m_stream->skip(n); }

private:
    lang::Ref<InputStream> m_stream;
};

} // namespace io
