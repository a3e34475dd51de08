/*
 * Keeps one picture checksum per pack path, keyed by the file's stamp. of takes the stamp and
 * answers from the table while it still matches. Otherwise it reads the picture with the lock let
 * go, checksums the bytes and records them.
 */
#include "game/PictureChecksums.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/TRelease.h"
#include "game/JigInfo.h"
#include "game/SavedPuzzle.h"

namespace jigsaw {

std::optional<uint32_t> PictureChecksums::of(lang::String const& path,
                                             jighandler::JigInfo& header) {
    std::string const name(static_cast<char const*>(path));
    host::RegularFile file;
    // A file that will not open gives no answer and no entry.
    if (!file.open(name.c_str()))
        return std::nullopt;
    host::RegularFile::Stamp const stamp = file.stamp();
    file.close();
    {
        std::lock_guard hold(m_lock);
        auto const it = m_known.find(name);
        if (it != m_known.end() && it->second.stamp == stamp)
            return it->second.checksum;
    }
    lang::ByteArray picture;
    try {
        header.ReadJPEG(path, picture);
    } catch (lang::Exception* e) {
        // The exception is released as held leaves scope; nothing is recorded, so the next call
        // reads again.
        lang::TRelease<lang::Exception> held(e);
        return std::nullopt;
    }
    uint32_t const checksum = SavedPuzzle::checksumOf(static_cast<unsigned char const*>(picture),
                                                      size_t(picture.length()));
    // Kept under the stamp taken before the read: a file rewritten meanwhile has another one by
    // the next scan, and is read again then.
    std::lock_guard hold(m_lock);
    // Only successful reads are counted.
    ++m_reads;
    m_known[name] = Known{stamp, checksum};
    return checksum;
}

int PictureChecksums::pictureReads() const {
    std::lock_guard hold(m_lock);
    return m_reads;
}

} // namespace jigsaw
