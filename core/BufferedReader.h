#pragma once

#include "core/ClassDecl.h"
#include "core/Reader.h"
#include "core/Ref.h"
#include "core/String.h"

namespace io {

// A reader that reads its source 1024 bytes at a time and splits it into lines. Holds one
// reference to the source; closes and releases it when destroyed.
class BufferedReader : public Reader {
public:
    TESS_CLASS(BufferedReader, Reader);

    explicit BufferedReader(Reader* r);
    BufferedReader(BufferedReader const&) = delete;
    BufferedReader& operator=(BufferedReader const&) = delete;
    ~BufferedReader() override;

    int read() override;
    int read(lang::ByteArray& a) override;
    int read(char* buf, int off, int len) override;
    // The next line without its end (CR, CR LF or LF), possibly empty; at the end of input the
    // last unended line, then sEOF. The answer is the reader's own line, overwritten by the
    // next call.
    lang::String const& readLine();
    long skip(long n) override;
    bool ready() override { return m_reader->ready(); }
    // Drops the buffer and resets the source.
    void reset() override;
    void close() override { m_reader->close(); }

    // The answer of readLine at the end of input: the single byte 0x01.
    static lang::String const sEOF;

private:
    static constexpr int kBufferSize = 1024;
    // Refills the buffer when it is used up; false at the end of input.
    bool fill();

    lang::String m_line;
    lang::Ref<Reader> m_reader;
    int m_count = 0;
    int m_position = 0;
    char m_buffer[kBufferSize];
};

} // namespace io
