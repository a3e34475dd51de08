#pragma once

#include "core/String.h"
#include "host/RegularFile.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace jighandler {
class JigInfo;
}

namespace jigsaw {

// The checksum of each pack's picture (SavedPuzzle::checksumOf of its JPEG bytes), read once per
// pack file: while the file keeps its stamp (size, modification and change times) the checksum
// is answered from memory, and a file rewritten since is read again. The gallery compares it
// with the checksum a saved record keeps on every scan of a category, which would otherwise read
// the whole picture of every such pack on every visit.
//
// Threads: any; m_lock guards the table and the count, and is never held while the disk is
// read. Like every read of the disk, never under the canvas lock.
class PictureChecksums {
public:
    // The checksum of the picture of the pack at path, whose header was read into header; none
    // when the pack or its picture cannot be read (nothing is kept then, and the next call
    // tries again).
    std::optional<uint32_t> of(lang::String const& path, jighandler::JigInfo& header);
    // How many pictures were read so far.
    int pictureReads() const;

private:
    struct Known {
        host::RegularFile::Stamp stamp;
        uint32_t checksum = 0;
    };
    mutable std::mutex m_lock;
    std::map<std::string, Known> m_known; // m_lock
    int m_reads = 0;                      // m_lock
};

} // namespace jigsaw
