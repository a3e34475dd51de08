/*
 * Makes a temporary file and unlinks its name at once, so only the descriptor keeps it; each
 * text() call reads it again from the start.
 */
#include "tests/support/CapturedErrors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace tess_test {

CapturedErrors::CapturedErrors() {
    char const* folder = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path.
    std::string pattern = std::string(folder != nullptr && folder[0] == '/' ? folder : "/tmp") +
                          "/tess-errors.XXXXXX";
    m_fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd >= 0)
        unlink(pattern.c_str());
}

CapturedErrors::~CapturedErrors() {
    if (m_fd >= 0)
        close(m_fd);
}

std::string CapturedErrors::text() const {
    std::string out;
    if (m_fd < 0)
        return out;
    char buffer[4096];
    // pread keeps the file offset that the writing program's writes move.
    for (off_t at = 0;;) {
        ssize_t const n = pread(m_fd, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
        at += n;
    }
    return out;
}

} // namespace tess_test
