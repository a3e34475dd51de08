#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// A plain file opened for reading from a path that comes from outside (packs, pictures,
// sounds, modules, archives, the data file). Opening never waits: a pipe or a device of that
// name would block open() or read without end, so the file is opened without blocking and
// refused unless it is a regular file. Reads stop at the size the file had when it was opened,
// so a file that grows meanwhile is not followed.
//
// Threads: one thread at a time, never one that holds the canvas lock (asserted by every open,
// read and write in debug builds: host::BlockingCheck).
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile const&) = delete;
    RegularFile& operator=(RegularFile const&) = delete;

    // False when path names no readable regular file (missing, a folder, a pipe, a device).
    bool open(char const* path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The size at open.
    int64_t size() const { return m_size; }
    // What tells one content of the file from another without reading it: its size and its
    // modification and change times (nanoseconds) at open. A write in place moves the change
    // time even when the modification time is set back.
    struct Stamp {
        int64_t size = -1;
        int64_t modified = 0;
        int64_t changed = 0;
        bool operator==(Stamp const&) const = default;
    };
    Stamp stamp() const { return m_stamp; }
    // Up to n bytes from offset, never past size(): the count, 0 at the end, -1 on an error.
    long readAt(int64_t offset, void* buffer, size_t n);
    // Hands the descriptor on (the receiver closes it); this object is closed afterwards.
    int release();

    // The whole of the regular file at path when it holds at most `limit` bytes; false when
    // there is no such file, it is larger, or it cannot be read to its size at open.
    static bool readAll(char const* path, std::vector<unsigned char>& out, size_t limit);

    // Makes the file at path hold exactly the n bytes, or leaves it as it was: the bytes go to
    // a new file of a unique name in the same folder (created exclusively, so no file or link
    // planted there is opened), are flushed to disk, and the new file is then renamed over
    // path, which replaces a link at path instead of following it. Mode 0644. False, with
    // nothing left behind, when any step fails.
    static bool replaceAll(char const* path, void const* data, size_t n);

    // Removes the file at path, or a link there (never what it leads to); a folder stays.
    // False when nothing was removed.
    static bool remove(char const* path);

private:
    int m_fd = -1;
    int64_t m_size = 0;
    Stamp m_stamp;
};

} // namespace host
