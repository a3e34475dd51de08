/*
 * Serialises PackContents into the game's chunked pack format and proves each file by reading it
 * back with the game's own reader. bytes lays out the magic, the header version and tagged chunks,
 * each a four-byte tag, a little-endian 32-bit length and the data. Version 5 combines part of the
 * picture with the pack identity. write sends those bytes to a temporary output and runs verifyAs
 * on the temporary path, naming the final path in messages. It commits only when every check
 * passes, so an exception leaves the output uncommitted.
 */
#include "tools/makepack/PackWriter.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/TRelease.h"
#include "game/JigInfo.h"
#include "tools/common/OutputFile.h"
#include "window/Image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace makepack {
namespace {

// Little-endian, lowest byte first: 0x01020304 appends 04 03 02 01.
void appendInt(std::vector<uint8_t>& out, int32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(uint32_t(value) >> shift));
}

void appendChunk(std::vector<uint8_t>& out, char const* tag, uint8_t const* data, size_t size,
                 char const* what) {
    // The check runs before anything is appended, so a refused chunk adds no bytes to out.
    if (size > PackWriter::kMaxChunkSize) {
        std::string message = std::string(what) + " is " + std::to_string(size) +
                              " bytes, more than the " + std::to_string(PackWriter::kMaxChunkSize) +
                              " bytes that the game reads from one chunk";
        if (std::strcmp(tag, jighandler::JIGCOMP_IMAGE) == 0)
            message += "; re-encode the picture smaller first";
        throw std::runtime_error(message);
    }
    // The tag is taken as exactly four bytes, with no terminator.
    out.insert(out.end(), tag, tag + 4);
    appendInt(out, int32_t(size));
    out.insert(out.end(), data, data + size);
}

void appendText(std::vector<uint8_t>& out, char const* tag, std::string const& text,
                char const* what) {
    appendChunk(out, tag, reinterpret_cast<uint8_t const*>(text.data()), text.size(), what);
}

void appendValue(std::vector<uint8_t>& out, char const* tag, int32_t value) {
    uint8_t data[4];
    for (int i = 0; i < 4; ++i)
        data[i] = uint8_t(uint32_t(value) >> (8 * i));
    // The tag itself names the chunk in any size message, though four bytes stay far below the
    // limit.
    appendChunk(out, tag, data, 4, tag);
}

// The text as the game reads it: up to the first zero byte.
std::string asRead(std::string const& text) {
    // With no zero byte, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

// From version 5 on, picture bytes 4 to 7 are stored combined with bytes 0 to 3 of the pack
// identity as the game reads it, padded with zero bytes to four.
std::vector<uint8_t> storedPicture(PackContents const& contents) {
    // Works on a copy, so contents.picture keeps the bytes that verifyAs expects the game to give
    // back.
    std::vector<uint8_t> stored = contents.picture;
    if (contents.version >= 5) {
        std::string key = asRead(contents.packID);
        // Short identities are padded: "ab" becomes a, b, 0, 0, so picture bytes 6 and 7 are
        // combined with zero and stay as they were. Only the first four bytes of a longer identity
        // are used.
        key.resize(std::max<size_t>(key.size(), 4), '\0');
        // The bound on stored.size() leaves a picture shorter than eight bytes partly or wholly
        // unchanged.
        for (size_t i = 4; i < 8 && i < stored.size(); ++i)
            stored[i] ^= uint8_t(key[i - 4]);
    }
    return stored;
}

void expect(bool ok, std::string const& shown, char const* what) {
    if (!ok)
        throw std::runtime_error(shown + " reads back wrong: " + what);
}

bool same(lang::String const& read, std::string const& written) {
    // Compares with the written text cut at its first zero byte, as the game reads it, by length
    // and then byte for byte.
    std::string expected = asRead(written);
    return size_t(read.length()) == expected.size() &&
           std::memcmp(static_cast<char const*>(read), expected.data(), expected.size()) == 0;
}

// The message of a lang::Exception, which is released.
std::string messageOf(lang::Exception* e) {
    // TRelease takes ownership, so the exception is released when this returns, after its message
    // has been copied.
    lang::TRelease<lang::Exception> held(e);
    return std::string(static_cast<char const*>(e->getMessage()));
}

} // namespace

std::vector<uint8_t> PackWriter::bytes(PackContents const& contents) {
    // Checked first, so no bytes are built for any other version.
    if (contents.version != 4 && contents.version != 5)
        throw std::runtime_error("the format version must be 4 or 5, not " +
                                 std::to_string(contents.version));
    // The header is the four magic bytes followed by the version as a plain integer; the JVER
    // chunk then repeats the version.
    std::vector<uint8_t> out(jighandler::JIGCOMP_MAGIC_KEY, jighandler::JIGCOMP_MAGIC_KEY + 4);
    appendInt(out, contents.version);
    appendValue(out, jighandler::JIGCOMP_VER, contents.version);
    appendText(out, jighandler::JIGCOMP_DISP_NAME, contents.name, "the display name");
    appendText(out, jighandler::JIGCOMP_DESCRIPTION, contents.description, "the description");
    appendText(out, jighandler::JIGCOMP_PACK_ID, contents.packID, "the pack identity");
    if (contents.hasPackName)
        appendText(out, jighandler::JIGCOMP_PACK_NAME, contents.packName, "the pack name");
    appendValue(out, jighandler::JIGCOMP_DESKTOP_PICTURE, contents.desktopPicture ? 1 : 0);
    appendChunk(out, jighandler::JIGCOMP_THUMBNAIL, contents.thumbnail.data(),
                contents.thumbnail.size(), "the thumbnail");
    // The size limit applies to the stored picture, which has the same length as contents.picture.
    std::vector<uint8_t> picture = storedPicture(contents);
    appendChunk(out, jighandler::JIGCOMP_IMAGE, picture.data(), picture.size(),
                "the picture as a baseline JPEG");
    return out;
}

void PackWriter::verify(std::string const& path, PackContents const& contents) {
    verifyAs(path, path, contents);
}

void PackWriter::verifyAs(std::string const& path, std::string const& shown,
                          PackContents const& contents) {
    jighandler::JigInfo info;
    lang::ByteArray picture;
    bool thumbDecodes = false, pictureDecodes = false;
    // The game's reader reports failures by throwing lang::Exception pointers. They are turned
    // into std::runtime_error here, so callers see one error type.
    try {
        expect(info.ReadInfo(path.c_str()), shown, "the game does not take it for a pack");
        // The bytes the game recovers are compared at the end with contents.picture, the bytes
        // before the version 5 combination.
        jighandler::JigInfo::GetJPEG(path.c_str(), picture);
        lang::TRelease<window::Image> thumb(info.ReadThumb(path.c_str()));
        lang::TRelease<window::Image> image(info.ReadJPEG(path.c_str()));
        thumbDecodes = thumb->valid();
        pictureDecodes = image->valid();
    } catch (lang::Exception* e) {
        throw std::runtime_error(messageOf(e));
    }
    expect(thumbDecodes, shown, "the game does not decode the thumbnail");
    expect(pictureDecodes, shown, "the game does not decode the picture");
    expect(info.version == contents.version, shown, "format version");
    expect(same(info.name, contents.name), shown, "display name");
    expect(same(info.description, contents.description), shown, "description");
    expect(same(info.packID, contents.packID), shown, "pack identity");
    // Without a pack name, the game is expected to report the identity in its place.
    expect(same(info.packName, contents.hasPackName ? contents.packName : contents.packID), shown,
           "pack name");
    expect((info.desktopPicture != 0) == contents.desktopPicture, shown, "desktop picture");
    // Only the thumbnail's size is compared, while the picture is compared byte for byte.
    expect(size_t(info.thumbSize) == contents.thumbnail.size(), shown, "thumbnail size");
    expect(size_t(picture.length()) == contents.picture.size() &&
               std::equal(contents.picture.begin(), contents.picture.end(),
                          static_cast<unsigned char const*>(picture)),
           shown, "the picture's JPEG bytes differ from the original");
}

void PackWriter::write(std::string const& path, PackContents const& contents) {
    tools::OutputFile output(path, {});
    write(output, contents);
}

void PackWriter::write(tools::OutputFile& output, PackContents const& contents) {
    // Order matters. The bytes go to the temporary file and are verified there, and only then does
    // commit give the file its name. Any throw before commit skips it.
    output.write(bytes(contents));
    verifyAs(output.temporary(), output.path(), contents);
    output.commit();
}

} // namespace makepack
