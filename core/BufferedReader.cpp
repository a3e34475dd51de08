/*
 * Puts a 1024-byte buffer in front of a source reader. fill goes to the source only once
 * m_position has reached m_count, and every read, readLine and skip takes buffered bytes first.
 * readLine builds m_line through read(), so a CR at the buffer's end causes a refill to look for
 * its LF.
 */
#include "core/BufferedReader.h"

#include <algorithm>
#include <cstring>

namespace io {

lang::String const BufferedReader::sEOF("\x01");

BufferedReader::BufferedReader(Reader* r) : m_reader(lang::retainRef(r)) {}

BufferedReader::~BufferedReader() {
    m_reader->close();
}

bool BufferedReader::fill() {
    if (m_position < m_count)
        return true;
    int got = m_reader->read(m_buffer, 0, kBufferSize);
    m_position = 0;
    // A negative answer from the source is stored as 0, so fill reports the end and m_count never
    // falls below m_position.
    m_count = std::max(got, 0);
    return m_count > 0;
}

int BufferedReader::read() {
    if (!fill())
        return -1;
    // The cast keeps byte 0xFF as 255, so it is not mistaken for the -1 that marks the end.
    return (unsigned char)m_buffer[m_position++];
}

int BufferedReader::read(char* buf, int off, int len) {
    int done = 0;
    while (done < len && fill()) {
        int n = std::min(len - done, m_count - m_position);
        std::memcpy(buf + off + done, m_buffer + m_position, size_t(n));
        m_position += n;
        done += n;
    }
    return done;
}

int BufferedReader::read(lang::ByteArray& a) {
    return a.length() > 0 ? read(reinterpret_cast<char*>(&a[0]), 0, a.length()) : 0;
}

lang::String const& BufferedReader::readLine() {
    m_line.truncate(0);
    for (int c = read(); c != -1; c = read()) {
        if (c == '\n')
            return m_line;
        if (c == '\r') {
            // The LF is peeked and taken directly from the buffer, so CR LF ends one line, while a
            // lone CR leaves the next byte unread.
            if (fill() && m_buffer[m_position] == '\n')
                ++m_position;
            return m_line;
        }
        m_line.append(char(c));
    }
    return m_line.length() > 0 ? m_line : sEOF;
}

long BufferedReader::skip(long n) {
    long left = m_count - m_position;
    if (n <= left) {
        m_position += int(n);
        return n;
    }
    m_position = m_count = 0;
    // With 100 bytes buffered, skip(300) drops the buffer, asks the source for 200 and answers 100
    // plus what the source skipped.
    return left + m_reader->skip(n - left);
}

void BufferedReader::reset() {
    m_position = m_count = 0;
    m_reader->reset();
}

} // namespace io
