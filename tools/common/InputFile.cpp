/*
 * Reads a whole file into memory after checking that it is a regular file within a size limit.
 * Each failure throws std::runtime_error with the path and the reason.
 */
#include "tools/common/InputFile.h"

#include "host/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace tools {

std::vector<uint8_t> InputFile::read(std::string const& path, size_t limit) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    // stat follows links, so a link to a regular file is accepted, while a folder, a pipe or a
    // device is refused.
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("cannot read " + path + ": not a regular file");
    host::RegularFile file;
    if (!file.open(path.c_str()))
        throw std::runtime_error("cannot read " + path + ": not a readable regular file");
    // The limit is reported in whole MB, rounded down: a limit of 16 << 20 shows as "16 MB".
    if (uint64_t(file.size()) > uint64_t(limit))
        throw std::runtime_error("cannot read " + path + ": larger than " +
                                 std::to_string(limit >> 20) + " MB");
    std::vector<uint8_t> bytes(size_t(file.size()));
    // readAt may return fewer bytes than asked, so the loop continues from the offset reached
    // until the size found at open is filled.
    for (size_t filled = 0; filled < bytes.size();) {
        long got = file.readAt(int64_t(filled), bytes.data() + filled, bytes.size() - filled);
        // A zero or negative result before the buffer is full means the file ended early or the
        // read failed. Both count as the file having changed.
        if (got <= 0)
            throw std::runtime_error("cannot read " + path + ": it changed while being read");
        filled += size_t(got);
    }
    return bytes;
}

} // namespace tools
