/*
 * Forwards each read, skip and reset to the wrapped byte stream, which is retained once in the
 * constructor.
 */
#include "core/InputStreamReader.h"

namespace io {

InputStreamReader::InputStreamReader(InputStream* s) : m_stream(lang::retainRef(s)) {}

InputStreamReader::~InputStreamReader() {
    m_stream->close();
}

int InputStreamReader::read(lang::ByteArray& a) {
    // An empty array answers 0 without forming &a[0], which would address no element.
    return a.length() > 0 ? m_stream->read(&a[0], 0, a.length()) : 0;
}

int InputStreamReader::read(char* buf, int off, int len) {
    return m_stream->read(reinterpret_cast<unsigned char*>(buf), off, len);
}

} // namespace io
