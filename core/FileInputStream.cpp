/*
 * Opens a regular file through host::RegularFile, hands its descriptor to a C stream, and reads
 * only up to the size recorded at open. Every read is bounded by left() and every move by moveTo's
 * clamp, so bytes added to the file later are never seen. After close the stream is null: reads
 * answer -1 or 0 and moves answer 0.
 */
#include "core/FileInputStream.h"

#include "core/Exception.h"
#include "host/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace io {
namespace {

lang::Exception* openingError(char const* path) {
    return new lang::Exception(lang::String("Error Opening ") + path);
}

// A name that would reach outside its folder, or no file at all.
bool isUnsafeName(lang::String const& name) {
    // The String converts to its text; a strlen shorter than length() means a NUL byte inside.
    char const* text = name;
    if (name.length() == 0 || std::strlen(text) != size_t(name.length()))
        return true; // empty, or a NUL byte inside
    if (text[0] == '/')
        return true;
    // Walks the slash-separated parts; in "a/../b" the second part has length 2 and is "..", so
    // the name is refused, while the empty part of "a//b" passes.
    for (char const* part = text; *part;) {
        char const* end = std::strchr(part, '/');
        size_t len = end ? size_t(end - part) : std::strlen(part);
        if (len == 2 && part[0] == '.' && part[1] == '.')
            return true;
        part += end ? len + 1 : len;
    }
    return false;
}

} // namespace

FileInputStream::FileInputStream(char const* path) {
    open(path ? path : "");
}

FileInputStream::FileInputStream(lang::String const& path) {
    // An embedded NUL would open a shorter path than the one given.
    if (std::strlen(path) != size_t(path.length()))
        throw openingError(path);
    open(path);
}

FileInputStream::FileInputStream(lang::String const& name, lang::String const& folder) {
    // Reserves room for the slash and the terminator; the name is checked only after the path is
    // built, so the error names the full path.
    lang::String path(folder, folder.length() + name.length() + 2);
    if (path.length() > 0 && !path.endsWith("/"))
        path.append('/');
    path.append(name);
    if (isUnsafeName(name))
        throw openingError(path);
    open(path);
}

FileInputStream::~FileInputStream() {
    close();
}

void FileInputStream::open(char const* path) {
    host::RegularFile file;
    if (!file.open(path))
        throw openingError(path);
    m_size = file.size();
    // The descriptor passes from the RegularFile to the C stream; when fdopen fails it is closed
    // here instead.
    int fd = file.release();
    m_file = fdopen(fd, "rb");
    if (!m_file) {
        ::close(fd);
        throw openingError(path);
    }
}

long long FileInputStream::left() const {
    long long here = ftello(m_file);
    // A failed position reading counts as nothing left.
    return here < 0 ? 0 : std::max<long long>(m_size - here, 0);
}

int FileInputStream::read() {
    if (!m_file || left() == 0)
        return -1;
    int c = std::fgetc(m_file);
    if (c == EOF && std::ferror(m_file))
        throw new lang::Exception("File error");
    return c == EOF ? -1 : c;
}

int FileInputStream::read(unsigned char* buf, int off, int len) {
    if (!m_file || len <= 0)
        return 0;
    len = int(std::min<long long>(len, left()));
    if (len == 0)
        return 0;
    size_t got = std::fread(buf + off, 1, size_t(len), m_file);
    if (got == 0 && std::ferror(m_file))
        throw new lang::Exception("File error");
    return int(got);
}

long FileInputStream::moveTo(bool fromHere, long amount) {
    if (!m_file)
        return 0;
    long long here = ftello(m_file);
    if (here < 0)
        return 0;
    // A position already past the size at open counts as the end. Example: here 40, size 100, skip
    // -60 clamps to -40, moves to 0 and answers -40.
    long long size = std::max<long long>(m_size, here);
    // Clamped before adding, so that no distance can overflow.
    long long target =
        std::clamp<long long>(amount, fromHere ? -here : 0, fromHere ? size - here : size);
    if (fromHere)
        target += here;
    if (fseeko(m_file, off_t(target), SEEK_SET) != 0)
        return 0;
    return long(target - here);
}

long FileInputStream::skip(long n) {
    return moveTo(true, n);
}

long FileInputStream::setPos(long pos) {
    return moveTo(false, pos);
}

void FileInputStream::reset() {
    if (m_file)
        std::rewind(m_file);
}

void FileInputStream::close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

} // namespace io
