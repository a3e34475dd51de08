#pragma once

#include "core/ByteArray.h"
#include "core/String.h"

#include <cstdint>
#include <string>
#include <utility>

namespace window {
class Image;
}

namespace jighandler {

// The magic at the start of a puzzle pack file and the tags of its chunks. Files may write
// them in any letter case.
inline constexpr char JIGCOMP_MAGIC_KEY[] = "JIGC";
inline constexpr char JIGCOMP_VER[] = "JVER";
inline constexpr char JIGCOMP_DISP_NAME[] = "DNAM";
inline constexpr char JIGCOMP_DESCRIPTION[] = "DESC";
inline constexpr char JIGCOMP_IMAGE_URL[] = "IURL";
inline constexpr char JIGCOMP_PACK_ID[] = "PKID";
inline constexpr char JIGCOMP_PACK_NAME[] = "PKNM";
inline constexpr char JIGCOMP_DESKTOP_PICTURE[] = "DPIC";
inline constexpr char JIGCOMP_THUMBNAIL[] = "THMB";
inline constexpr char JIGCOMP_IMAGE[] = "PIMG";

// The header of one puzzle pack file (".jig"): its texts and flags, and where its thumbnail and
// picture lie, so that they can be read later without walking the chunks again.
//
// A pack file is the magic, a header version and then chunks in any order, each a tag, a data
// length and the data; every integer is 32-bit little-endian. From format version 5 on, bytes 4
// to 7 of the stored picture are combined by exclusive-or with bytes 0 to 3 of the pack
// identity (shorter identities count as padded with zero bytes).
//
// A plain record held by value, used by one thread at a time. Its fields are read directly.
class JigInfo {
public:
    static constexpr int32_t kMinVersion = 3;
    static constexpr int32_t kFirstKeyedVersion = 5;
    static constexpr int32_t kMaxChunkSize = 0x200000;
    // Positions in a pack are at most this: a file whose chunks reach further is not a pack.
    static constexpr int64_t kMaxPackSize = 0x7FFFFFFF;

    JigInfo() = default;
    ~JigInfo() = default;

    // Reads the header of the file at path into the fields, which start from their initial
    // values. True when the file is a complete puzzle pack, the data of every chunk lying whole
    // within the file; the end of the file, or stray bytes shorter than a tag and a length after
    // the last chunk, ends the walk. A file that cannot be opened throws
    // the stream's lang::Exception ("Error Opening " and the path).
    bool ReadInfo(lang::String const& path);

    // After a successful ReadInfo of the same path: the thumbnail decoded (GIF, PNG or JPEG).
    // The caller owns the image's one reference. A thumbnail that does not decode, or whose
    // size the image readers refuse (more than PictureBudget::kMaxThumbnailSide a side), gives
    // an image without pixels.
    window::Image* ReadThumb(lang::String const& path) const;

    // After a successful ReadInfo of the same path: the picture's JPEG bytes, as they were
    // before they were stored. Bytes that the file lacks (it was cut short since) stay zero.
    void ReadJPEG(lang::String const& path, lang::ByteArray& bytes);
    // The same bytes decoded; the caller owns the image.
    window::Image* ReadJPEG(lang::String const& path);

    // A JigInfo of its own reads the header; a file that is not a pack throws a lang::Exception
    // "Error Reading JIG Info". Then the matching ReadJPEG.
    static void GetJPEG(lang::String const& path, lang::ByteArray& bytes);
    static window::Image* GetJPEG(lang::String const& path);

    int32_t version = 0;
    lang::String name;
    lang::String description;
    lang::String imageLink; // kept; nothing reads it
    lang::String packID;
    lang::String packName;      // the pack identity when the file names no pack
    uint8_t desktopPicture = 0; // nonzero: the picture may become the desktop picture
    int32_t thumbSize = -1;
    int64_t thumbOffset = -1; // of the first data byte, from the start of the file
    int32_t pictureSize = -1;
    int64_t pictureOffset = -1;
    // From format version 5 on: pack identity bytes 0 to 3 as one word, byte 0 highest. Only
    // whether it is zero counts.
    uint32_t pictureKey = 0;
    // After ReadInfo answered false: why the file is not a pack, in words for a log line.
    std::string problem;

private:
    bool fail(std::string why) {
        problem = std::move(why);
        return false;
    }
    // The checks after the walk, given the set of chunks seen: every required chunk is there;
    // the pack name and the picture key get their values.
    bool finish(unsigned seen);
    // Reads size bytes at offset of the file into bytes, which is resized and zero-filled first.
    static void readSpan(lang::String const& path, int64_t offset, int32_t size,
                         lang::ByteArray& bytes);
    // Undoes the combination of picture bytes 4 to 7 with the pack identity.
    void restorePicture(lang::ByteArray& bytes) const;
};

} // namespace jighandler
