/*
 * Wraps one read-only descriptor together with the size and stamp taken at open, and clamps every
 * read to that size. readAll opens the file, checks the size against the limit and loops readAt
 * until the buffer is full. replaceAll writes a temporary file, syncs it and renames it over the
 * path. close and release reset the same three fields.
 */
#include "host/RegularFile.h"

#include "host/BlockingCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

RegularFile::~RegularFile() {
    close();
}

bool RegularFile::open(char const* path) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    // Any file already open is closed first, so a failed open leaves the object closed.
    close();
    if (path == nullptr || *path == 0)
        return false;
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for ever.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // The checks run on the descriptor rather than the path, so what is tested is exactly what was
    // opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return false;
    }
    // Back to blocking reads, which a regular file never makes wait anyway.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = int64_t(st.st_size);
    auto nanoseconds = [](struct timespec const& t) {
        return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_nsec);
    };
    // Times become nanoseconds: 2 s and 5 ns give 2000000005.
    m_stamp = Stamp{m_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    return true;
}

void RegularFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_stamp = Stamp();
}

long RegularFile::readAt(int64_t offset, void* buffer, size_t n) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    if (m_fd < 0 || offset < 0)
        return -1;
    if (offset >= m_size)
        return 0;
    // n is cut to what is left before the size at open. With size 100, offset 90 and n 50, at most
    // 10 bytes are read.
    if (uint64_t(n) > uint64_t(m_size - offset))
        n = size_t(m_size - offset);
    for (;;) {
        ssize_t got = pread(m_fd, buffer, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Only one pread is made; a short count is returned as it is, and readAll loops for the
        // rest.
        return long(got);
    }
}

int RegularFile::release() {
    int fd = m_fd;
    // Resetting m_fd keeps the destructor from closing the descriptor that was handed on.
    m_fd = -1;
    m_size = 0;
    m_stamp = Stamp();
    return fd;
}

bool RegularFile::readAll(char const* path, std::vector<unsigned char>& out, size_t limit) {
    out.clear();
    RegularFile file;
    if (!file.open(path) || uint64_t(file.size()) > uint64_t(limit))
        return false;
    out.resize(size_t(file.size()));
    size_t filled = 0;
    while (filled < out.size()) {
        long got = file.readAt(int64_t(filled), out.data() + filled, out.size() - filled);
        if (got <= 0) { // the file shrank or cannot be read
            out.clear();
            return false;
        }
        filled += size_t(got);
    }
    return true;
}

bool RegularFile::replaceAll(char const* path, void const* data, size_t n) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    if (path == nullptr || *path == 0 || (data == nullptr && n > 0))
        return false;
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The mode is set explicitly because mkostemp creates the file readable and writable by its
    // owner only.
    bool written = fchmod(fd, 0644) == 0;
    auto const* bytes = static_cast<unsigned char const*>(data);
    for (size_t done = 0; written && done < n;) {
        ssize_t put = write(fd, bytes + done, n - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            written = false;
        else
            done += size_t(put);
    }
    // The result of close counts too, since a write error can first show up there.
    written = written && fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), path) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

bool RegularFile::remove(char const* path) {
    // unlink removes a link itself and refuses a folder.
    return path != nullptr && unlink(path) == 0;
}

} // namespace host
