/*
 * Appends bytes to the ByteArray buffer at count. makeRoom grows the buffer to exactly the size a
 * write needs, and setSize keeps the bytes already written.
 */
#include "core/ByteArrayOutputStream.h"

#include "core/Exception.h"

#include <climits>
#include <cstring>

namespace io {

ByteArrayOutputStream::ByteArrayOutputStream(int capacity)
    : buffer(capacity > 0 ? capacity : 100) {}

void ByteArrayOutputStream::makeRoom(int len) {
    // The comparison is written this way so that count + len is never computed when it would
    // overflow an int.
    if (len > INT_MAX - count)
        throw new lang::Exception("File error");
    if (count + len > buffer.length())
        buffer.setSize(count + len);
}

void ByteArrayOutputStream::write(int b) {
    makeRoom(1);
    buffer[count++] = (unsigned char)b;
}

void ByteArrayOutputStream::write(void const* data, int len) {
    if (len <= 0)
        return;
    makeRoom(len);
    std::memcpy(&buffer[count], data, size_t(len));
    count += len;
}

void ByteArrayOutputStream::write(lang::ByteArray& a) {
    if (a.length() > 0)
        write(&a[0], a.length());
}

void ByteArrayOutputStream::writeString(lang::String const& s) {
    write(static_cast<char const*>(s), s.length());
}

} // namespace io
