#include "game/JigInfo.h"

#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "game/JigReading.h"
#include "window/Image.h"
#include "window/PictureBudget.h"

#include <algorithm>

namespace jighandler {
namespace {

// The chunks that the header keeps, by bit in the set of chunks seen.
enum Chunk : unsigned {
    kVersion = 1u << 0,
    kName = 1u << 1,
    kDescription = 1u << 2,
    kImageLink = 1u << 3,
    kPackID = 1u << 4,
    kPackName = 1u << 5,
    kDesktopPicture = 1u << 6,
    kThumbnail = 1u << 7,
    kPicture = 1u << 8,
    kOther = 1u << 9,
};

constexpr unsigned kRequired = kVersion | kName | kDescription | kPackID | kThumbnail | kPicture;

struct TagName {
    char const* tag;
    Chunk chunk;
};

constexpr TagName kTags[] = {
    {JIGCOMP_VER, kVersion},
    {JIGCOMP_DISP_NAME, kName},
    {JIGCOMP_DESCRIPTION, kDescription},
    {JIGCOMP_IMAGE_URL, kImageLink},
    {JIGCOMP_PACK_ID, kPackID},
    {JIGCOMP_PACK_NAME, kPackName},
    {JIGCOMP_DESKTOP_PICTURE, kDesktopPicture},
    {JIGCOMP_THUMBNAIL, kThumbnail},
    {JIGCOMP_IMAGE, kPicture},
};

// Tags compare without regard to letter case, as the program's strings compare.
bool sameTag(lang::String const& tag, char const* name) {
    return tag.compareTo(lang::String(name, static_cast<unsigned char>(1))) == 0;
}

Chunk chunkOf(lang::String const& tag) {
    for (TagName const& t : kTags)
        if (sameTag(tag, t.tag))
            return t.chunk;
    return kOther;
}

// What reading one chunk's data came to.
enum class Step { kNext, kFail, kOldVersion };

// Reads the data of one chunk into info and advances offset past what was read or skipped.
Step readChunk(JigInfo& info, io::FileInputStream& in, Chunk chunk, int length, int64_t& offset) {
    long consumed = 0;
    int value;
    switch (chunk) {
    case kVersion:
    case kDesktopPicture:
        // Four bytes whatever the length field says; the next tag follows them.
        if (ReadInt(in, value) < 4)
            return Step::kFail;
        consumed = 4;
        if (chunk == kDesktopPicture)
            info.desktopPicture = uint8_t(value & 0xFF);
        else if ((info.version = value) < JigInfo::kMinVersion)
            return Step::kOldVersion;
        break;
    case kName:
        consumed = ReadString(in, info.name, length);
        break;
    case kDescription:
        consumed = ReadString(in, info.description, length);
        break;
    case kImageLink:
        consumed = ReadString(in, info.imageLink, length);
        break;
    case kPackID:
        consumed = ReadString(in, info.packID, length);
        break;
    case kPackName:
        consumed = ReadString(in, info.packName, length);
        break;
    case kThumbnail:
        info.thumbSize = length;
        info.thumbOffset = offset;
        consumed = in.skip(length);
        break;
    case kPicture:
        info.pictureSize = length;
        info.pictureOffset = offset;
        consumed = in.skip(length);
        break;
    case kOther:
        consumed = in.skip(length);
        break;
    }
    offset += consumed;
    // A chunk that the end of the file cuts short would be played and saved with the missing
    // bytes as zeros: such a file is not a pack.
    if (chunk != kVersion && chunk != kDesktopPicture && consumed < length)
        return Step::kFail;
    return Step::kNext;
}

} // namespace

bool JigInfo::ReadInfo(lang::String const& path) {
    *this = JigInfo();
    io::FileInputStream in(path);
    lang::String tag;
    ReadFourCC(in, tag);
    if (!sameTag(tag, JIGCOMP_MAGIC_KEY))
        return fail("it does not begin as a puzzle pack does");
    int headerVersion;
    if (ReadInt(in, headerVersion) < 4)
        return fail("it ends inside its header");
    if (headerVersion < kMinVersion)
        return fail("its header version is older than 3");

    // The position in the file: every byte read or skipped so far.
    int64_t offset = 8;
    unsigned seen = 0;
    for (;;) {
        // The end of the file between chunks ends the walk, even inside a tag or a length:
        // stray bytes after the last chunk are no chunk. Only a chunk's data must lie whole
        // within the file.
        int length;
        if (ReadFourCC(in, tag) < 4 || ReadInt(in, length) < 4)
            break;
        if (length < 0 || length > kMaxChunkSize)
            return fail("a chunk's length is outside 0 to 2097152 bytes");
        offset += 8;
        Chunk chunk = chunkOf(tag);
        Step const step = readChunk(*this, in, chunk, length, offset);
        if (step == Step::kOldVersion)
            return fail("its format version is older than 3");
        if (step == Step::kFail)
            return fail("a chunk runs past the end of the file");
        seen |= chunk;
        if (offset > kMaxPackSize)
            return fail("it is larger than a pack may be");
    }
    return finish(seen);
}

bool JigInfo::finish(unsigned seen) {
    if ((seen & kRequired) != kRequired) {
        for (TagName const& t : kTags)
            if ((t.chunk & kRequired) && !(seen & t.chunk))
                return fail(std::string("it has no ") + t.tag + " chunk");
    }
    if (!(seen & kPackName))
        packName = packID;
    if (version >= kFirstKeyedVersion) {
        for (int i = 0; i < 4; ++i)
            pictureKey = pictureKey << 8 | uint8_t(packID.charAt(i));
    }
    return true;
}

void JigInfo::readSpan(lang::String const& path, int64_t offset, int32_t size,
                       lang::ByteArray& bytes) {
    bytes.setSize(0);
    bytes.setSize(std::max(size, 0));
    io::FileInputStream in(path);
    if (offset < 0 || in.skip(long(offset)) != offset)
        return;
    for (int got = 0; got < bytes.length();) {
        int n = in.read(bytes, got, bytes.length() - got);
        if (n <= 0)
            break;
        got += n;
    }
}

void JigInfo::restorePicture(lang::ByteArray& bytes) const {
    if (pictureKey == 0)
        return;
    for (int i = 4; i < 8 && i < bytes.length(); ++i)
        bytes[i] ^= uint8_t(packID.charAt(i - 4));
}

// The thumbnail is decoded within a budget of its own: the gallery decodes one per pack it
// lists, so a pack's thumbnail may not cost what a puzzle picture may.
window::Image* JigInfo::ReadThumb(lang::String const& path) const {
    lang::ByteArray bytes;
    readSpan(path, thumbOffset, thumbSize, bytes);
    window::PictureBudget thumbnails(window::PictureBudget::kMaxThumbnailSide);
    return new window::Image(bytes, bytes.length());
}

void JigInfo::ReadJPEG(lang::String const& path, lang::ByteArray& bytes) {
    readSpan(path, pictureOffset, pictureSize, bytes);
    restorePicture(bytes);
}

window::Image* JigInfo::ReadJPEG(lang::String const& path) {
    lang::ByteArray bytes;
    ReadJPEG(path, bytes);
    return new window::Image(bytes, bytes.length());
}

void JigInfo::GetJPEG(lang::String const& path, lang::ByteArray& bytes) {
    JigInfo info;
    if (!info.ReadInfo(path))
        throw new lang::Exception("Error Reading JIG Info");
    info.ReadJPEG(path, bytes);
}

window::Image* JigInfo::GetJPEG(lang::String const& path) {
    JigInfo info;
    if (!info.ReadInfo(path))
        throw new lang::Exception("Error Reading JIG Info");
    return info.ReadJPEG(path);
}

} // namespace jighandler
