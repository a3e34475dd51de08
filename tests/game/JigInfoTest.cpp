/*
 * Tests how jig pack files are read. Each test builds a file in memory from an eight-byte header
 * (magic, then a little-endian version) followed by chunks. Each chunk is a four-byte tag, a
 * little-endian length and the data. The file goes into a temporary folder and is read back
 * through JigInfo::ReadInfo, ReadJPEG or GetJPEG, or through the low-level reading functions.
 * ReadInfo's answer and fields are checked against the rules for chunk order, letter case,
 * repeats, unknown and required chunks, versions and truncation. The picture tests check that
 * version 5 restores bytes 4 to 7 from the pack identity.
 */
#include "game/JigInfo.h"
#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "core/TRelease.h"
#include "game/JigReading.h"
#include "tools/makepack/PackWriter.h"

#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using jighandler::JigInfo;
using lang::String;

namespace {

using Bytes = std::string;

// Writes the low 32 bits little-endian, so -1 gives four 0xFF bytes and 0x80000000 gives 00 00 00
// 80, letting tests declare lengths a reader must refuse.
Bytes le32(int64_t value) {
    Bytes b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[size_t(i)] = char(uint32_t(value) >> (8 * i));
    return b;
}

// A chunk whose length field matches its data.
Bytes chunk(Bytes const& tag, Bytes const& data) {
    return tag + le32(int64_t(data.size())) + data;
}

// A chunk whose length field may differ from the data that follows, for lying, cut or out-of-range
// lengths.
Bytes chunk(Bytes const& tag, int64_t declaredLength, Bytes const& data) {
    return tag + le32(declaredLength) + data;
}

// The magic is four bytes and the version four, so the first chunk starts at offset 8.
Bytes header(int version = 5, Bytes const& magic = "JIGC") {
    return magic + le32(version);
}

// A JPEG-looking picture whose bytes are all different, so that any change shows.
Bytes const kPicture = "\xFF\xD8\xFF\xE0"
                       "abcdefghijklmnop";
// The thumbnail's bytes are plain text, so tests can find them in the file by offset and size.
Bytes const kThumb = "thumbnail bytes";

// The required chunks of a pack, named by their tags.
struct Required {
    // The header says version 5, but ReadInfo reports the JVER value, 4, as the pack's version.
    Bytes version = chunk("JVER", le32(4));
    Bytes name = chunk("DNAM", "Sunset");
    Bytes description = chunk("DESC", "Over the bay");
    // With no PKNM chunk, the pack name falls back to this identity.
    Bytes packID = chunk("PKID", "PK01");
    Bytes thumb = chunk("THMB", kThumb);
    Bytes picture = chunk("PIMG", kPicture);

    // The canonical order; tests that need another order build it from the single fields.
    Bytes all() const { return version + name + description + packID + thumb + picture; }
};

Bytes bytesOf(lang::ByteArray const& a) {
    return Bytes(reinterpret_cast<char const*>(static_cast<unsigned char const*>(a)),
                 size_t(a.length()));
}

// Copies by the String's length, so bytes after a zero would be kept.
std::string text(String const& s) {
    return std::string(static_cast<char const*>(s), size_t(s.length()));
}

// A fresh folder for the files of one test.
class PackFiles : public ::testing::Test {
protected:
    // Every call writes p.jig unless told otherwise, so a later write replaces the file at the
    // same path. The cut-short picture test relies on that.
    String write(Bytes const& bytes, std::string const& name = "p.jig") {
        return String(m_folder.write(name, bytes).c_str());
    }

    // ReadInfo of the bytes written to a file.
    bool read(Bytes const& bytes, JigInfo& info) { return info.ReadInfo(write(bytes)); }

    // What lies in the file at offset, size bytes long.
    Bytes at(Bytes const& file, int64_t offset, int32_t size) {
        // Offsets in JigInfo count from the start of the file, header included.
        return file.substr(size_t(offset), size_t(size));
    }

    TempFolder m_folder;
};

TEST_F(PackFiles, RequiredChunksInAnyOrderRead) {
    Required r;
    std::array<Bytes, 6> chunks = {r.version, r.name, r.description, r.packID, r.thumb, r.picture};
    // next_permutation visits every order only when it starts from the sorted one: 6! = 720.
    std::sort(chunks.begin(), chunks.end());
    int orders = 0;
    do {
        Bytes file = header();
        for (Bytes const& c : chunks)
            file += c;
        JigInfo info;
        ASSERT_TRUE(read(file, info)) << "order " << orders;
        EXPECT_EQ(info.version, 4);
        EXPECT_EQ(text(info.name), "Sunset");
        EXPECT_EQ(text(info.description), "Over the bay");
        EXPECT_EQ(text(info.packID), "PK01");
        EXPECT_EQ(text(info.packName), "PK01");
        // With no DPIC chunk, the desktop permission is 0.
        EXPECT_EQ(info.desktopPicture, 0);
        EXPECT_EQ(at(file, info.thumbOffset, info.thumbSize), kThumb);
        EXPECT_EQ(at(file, info.pictureOffset, info.pictureSize), kPicture);
        ++orders;
    } while (std::next_permutation(chunks.begin(), chunks.end()));
    EXPECT_EQ(orders, 720);
}

TEST_F(PackFiles, ThumbnailRightAfterTheHeaderIsAtSixteen) {
    Required r;
    JigInfo info;
    ASSERT_TRUE(
        read(header() + r.thumb + r.version + r.name + r.description + r.packID + r.picture, info));
    // 8 header bytes plus the THMB tag and length, 4 + 4, put its data at 16.
    EXPECT_EQ(info.thumbOffset, 16);
    EXPECT_EQ(info.thumbSize, int32_t(kThumb.size()));
}

TEST_F(PackFiles, PackNameBeforeOrAfterTheIdentity) {
    Required r;
    Bytes name = chunk("PKNM", "Coasts");
    // The identity's fallback does not replace a PKNM that came before it.
    for (Bytes const& file : {header() + name + r.all(), header() + r.all() + name}) {
        JigInfo info;
        ASSERT_TRUE(read(file, info));
        EXPECT_EQ(text(info.packName), "Coasts");
        EXPECT_EQ(text(info.packID), "PK01");
    }
}

// Magic and tags match whatever their case, mixed case like "DeSc" included.
TEST_F(PackFiles, LowerCaseMagicAndTagsReadLikeCapitals) {
    Required r;
    Bytes upper = header() + r.all() + chunk("PKNM", "Coasts") + chunk("DPIC", le32(1)) +
                  chunk("IURL", "http://example.org/");
    Bytes lower = header(5, "jigc") + chunk("jver", le32(4)) + chunk("dnam", "Sunset") +
                  chunk("DeSc", "Over the bay") + chunk("pkid", "PK01") + chunk("thmb", kThumb) +
                  chunk("pimg", kPicture) + chunk("pknm", "Coasts") + chunk("dpic", le32(1)) +
                  chunk("iurl", "http://example.org/");
    JigInfo a, b;
    ASSERT_TRUE(read(upper, a));
    ASSERT_TRUE(read(lower, b));
    EXPECT_EQ(text(b.name), text(a.name));
    EXPECT_EQ(text(b.description), text(a.description));
    EXPECT_EQ(text(b.imageLink), "http://example.org/");
    EXPECT_EQ(text(b.packName), "Coasts");
    EXPECT_EQ(b.desktopPicture, 1);
    EXPECT_EQ(b.thumbOffset, a.thumbOffset);
    EXPECT_EQ(b.pictureOffset, a.pictureOffset);
}

TEST_F(PackFiles, UnknownChunksAreSkippedUpToTheLengthLimit) {
    Required r;
    struct Case {
        int64_t length;
        bool reads;
    } const cases[] = {{0, true},
                       {1, true},
                       {JigInfo::kMaxChunkSize, true},
                       {JigInfo::kMaxChunkSize + 1, false},
                       {-1, false},
                       {int64_t(0x80000000), false}};
    for (Case const& c : cases) {
        // The data is clamped to between 0 and kMaxChunkSize bytes, so the -1 and 0x80000000 cases
        // write none. Those cases are refused for their declared length, not for the bytes that
        // follow.
        Bytes data(size_t(std::clamp<int64_t>(c.length, 0, JigInfo::kMaxChunkSize)), 'x');
        Bytes file = header() + r.version + r.name + chunk("XTRA", c.length, data) + r.description +
                     r.packID + r.thumb + r.picture;
        JigInfo info;
        EXPECT_EQ(read(file, info), c.reads) << c.length;
        if (c.reads) {
            EXPECT_EQ(text(info.description), "Over the bay") << c.length;
            EXPECT_EQ(at(file, info.pictureOffset, info.pictureSize), kPicture) << c.length;
        }
    }
}

TEST_F(PackFiles, TextEndsAtAZeroByteAndTheNextChunkFollows) {
    Required r;
    JigInfo info;
    // The name stops at the zero byte, "Ab", but the walk still skips all 6 declared bytes, so
    // DESC is read next.
    ASSERT_TRUE(read(header() + r.version + chunk("DNAM", Bytes("Ab\0xyz", 6)) + r.description +
                         r.packID + r.thumb + r.picture,
                     info));
    EXPECT_EQ(text(info.name), "Ab");
    EXPECT_EQ(text(info.description), "Over the bay");
}

TEST_F(PackFiles, TheLastOfARepeatedChunkWins) {
    Required r;
    JigInfo info;
    Bytes thumb2 = "second thumbnail";
    // The later DNAM and THMB replace the earlier values; the thumbnail offset points at the
    // second one's data.
    Bytes file =
        header() + chunk("DNAM", "First") + r.all() + chunk("DNAM", "Last") + chunk("THMB", thumb2);
    ASSERT_TRUE(read(file, info));
    EXPECT_EQ(text(info.name), "Last");
    EXPECT_EQ(at(file, info.thumbOffset, info.thumbSize), thumb2);
}

TEST_F(PackFiles, EveryRequiredChunkMustBeThere) {
    Required r;
    Bytes const pieces[] = {r.version, r.name, r.description, r.packID, r.thumb, r.picture};
    for (size_t missing = 0; missing < 6; ++missing) {
        // PKNM and DPIC are present but optional; they make up for no required chunk.
        Bytes file = header() + chunk("PKNM", "Coasts") + chunk("DPIC", le32(1));
        for (size_t i = 0; i < 6; ++i)
            if (i != missing)
                file += pieces[i];
        JigInfo info;
        EXPECT_FALSE(read(file, info)) << "without chunk " << missing;
    }
}

// The magic must be JIGC in some case, and a header version of 3 or more is accepted. A JVER value
// below 3 refuses the file whether it comes first or last. Files with no chunks at all fail
// because the required ones are missing.
TEST_F(PackFiles, MagicAndVersionsDecide) {
    Required r;
    struct Case {
        char const* what;
        Bytes file;
        bool reads;
    } const cases[] = {
        {"wrong magic", header(5, "JIGD") + r.all(), false},
        {"magic cut by a zero byte", header(5, Bytes("JIG\0", 4)) + r.all(), false},
        {"header version 2", header(2) + r.all(), false},
        {"header version 3", header(3) + r.all(), true},
        {"version chunk 2", header() + r.all() + chunk("JVER", le32(2)), false},
        {"version chunk 2 first", header() + chunk("JVER", le32(2)) + r.all(), false},
        {"version chunk 3", header() + r.all() + chunk("JVER", le32(3)), true},
        {"empty file", "", false},
        {"magic only", "JIGC", false},
        {"header only", header(), false},
    };
    for (Case const& c : cases) {
        JigInfo info;
        EXPECT_EQ(read(c.file, info), c.reads) << c.what;
    }
}

TEST_F(PackFiles, OnlyTheLowByteOfTheDesktopPictureCounts) {
    Required r;
    struct Case {
        int64_t value;
        int permission;
    } const cases[] = {{0, 0}, {1, 1}, {0x100, 0}, {0x1FF, 255}, {-1, 255}};
    for (Case const& c : cases) {
        JigInfo info;
        ASSERT_TRUE(read(header() + chunk("DPIC", le32(c.value)) + r.all(), info));
        EXPECT_EQ(info.desktopPicture, c.permission) << c.value;
    }
}

TEST_F(PackFiles, FourByteValuesTakeFourBytesWhateverTheirLength) {
    Required r;
    // The bytes after the four of each value are read as the next chunk.
    for (Bytes tag : {"JVER", "DPIC"}) {
        // Whatever length JVER or DPIC declares, exactly four bytes are read as its value. The
        // JVER 5 and DPIC 1 chunks that follow are found, and set the results, only if the walk
        // resumes right after those four.
        for (int64_t length : {0, 2, 8, 100}) {
            Bytes file = header() + r.name + r.description + r.packID + r.thumb + r.picture +
                         chunk(tag, length, le32(5)) + chunk("JVER", le32(5)) +
                         chunk("DPIC", le32(1));
            JigInfo info;
            ASSERT_TRUE(read(file, info)) << tag << " " << length;
            EXPECT_EQ(info.version, 5);
            EXPECT_EQ(info.desktopPicture, 1);
        }
    }
}

TEST_F(PackFiles, ReadingAgainStartsFromTheInitialValues) {
    Required r;
    JigInfo info;
    ASSERT_TRUE(read(header() + r.all() + chunk("DPIC", le32(1)) + chunk("PKNM", "Coasts") +
                         chunk("IURL", "link"),
                     info));
    // A second read on the same object starts over: the desktop permission returns to 0, the pack
    // name falls back to the identity and the link is empty.
    ASSERT_TRUE(read(header() + r.all(), info));
    EXPECT_EQ(info.desktopPicture, 0);
    EXPECT_EQ(text(info.packName), "PK01");
    EXPECT_EQ(text(info.imageLink), "");
}

// Files cut short: the end of the file ends the walk between chunks, also when stray bytes after
// the last chunk (a tag or a length cut short) stand there, as the format's own rule reads it. A
// four-byte value or a chunk's data cut by it is a chunk outside the file, and such a file is not
// a pack (played, it would show the missing bytes as a grey band, and be saved so).
TEST_F(PackFiles, FilesCutShort) {
    using namespace std::string_literals; // the bytes hold zeros
    Required r;
    // Every chunk but the picture, so each case below cuts the file at a known point of the
    // picture or of what follows it.
    Bytes complete = header() + r.version + r.name + r.description + r.packID + r.thumb;
    Bytes picture = r.picture;
    struct Case {
        char const* what;
        Bytes file;
        bool reads;
    } const cases[] = {
        {"a whole pack", complete + picture, true},
        {"inside the magic", "JIG", false},
        {"inside the header version", "JIGC\x05\x00"s, false},
        {"after a whole pack, one stray tag byte", complete + picture + "P", true},
        {"after a whole pack, inside a tag", complete + picture + "PK", true},
        {"after a whole pack, three stray zero bytes", complete + picture + Bytes(3, '\0'), true},
        {"after a whole pack, a tag without its length", complete + picture + "PKNM", true},
        {"after a whole pack, inside a length", complete + picture + "PKNM\x01\x00"s, true},
        {"after a whole pack, inside the length of a known chunk",
         complete + picture + "PIMG\x14\x00\x00"s, true},
        {"after a whole pack, a tag and a length without their data",
         complete + picture + "PKNM\x01\x00\x00\x00"s, false},
        {"inside the picture's tag", complete + "PIM", false},
        {"inside the picture's length", complete + "PIMG\x14", false},
        {"inside the picture's data", complete + picture.substr(0, 12), false},
        {"one byte short of the picture's end", complete + picture.substr(0, picture.size() - 1),
         false},
        {"right after the picture's length", complete + picture.substr(0, 8), false},
        {"inside the thumbnail's data",
         header() + r.version + r.name + r.description + r.packID + r.picture +
             r.thumb.substr(0, 10),
         false},
        {"inside the version value",
         header() + r.name + r.description + r.packID + r.thumb + r.picture +
             "JVER\x04\x00\x00\x00\x05\x00"s,
         false},
        {"inside a text", complete + picture + "DESC\x10\x00\x00\x00short"s, false},
        {"inside an unknown chunk", complete + picture + chunk("XTRA", 16, "short"), false},
        {"inside a second version value", complete + picture + "JVER\x04\x00\x00\x00\x01\x00"s,
         false},
    };
    // Stray bytes after the last whole chunk end the walk as the end of the file. A length read
    // whole whose data the file lacks refuses the file, as does a four-byte value cut short.
    for (Case const& c : cases) {
        JigInfo info;
        EXPECT_EQ(read(c.file, info), c.reads) << c.what;
    }
}

// A pack cut short after its header was read: the picture is read as far as it goes, the rest
// zero-filled, never past the file.
TEST_F(PackFiles, APictureCutShortSinceTheHeaderWasReadIsZeroFilled) {
    Required r;
    Bytes whole = header() + r.version + r.name + r.description + r.packID + r.thumb + r.picture;
    String path = write(whole);
    JigInfo info;
    ASSERT_TRUE(info.ReadInfo(path));
    EXPECT_EQ(info.pictureSize, int32_t(kPicture.size()));
    // The file is rewritten at the same path, keeping only the first 10 of the picture's 20 bytes.
    // ReadJPEG still uses the offset and size from the first read.
    write(whole.substr(0, whole.size() - kPicture.size() + 10));
    lang::ByteArray bytes;
    info.ReadJPEG(path, bytes);
    // The 10 bytes that remain are returned and the missing 10 are zeros, so the result keeps
    // pictureSize, 20 bytes.
    EXPECT_EQ(bytesOf(bytes), kPicture.substr(0, 10) + Bytes(kPicture.size() - 10, '\0'));
}

// Format version 5 stores picture bytes 4 to 7 combined with the pack identity's bytes 0 to 3,
// the identity being its text up to the first zero byte, padded with zero bytes.
TEST_F(PackFiles, PictureRestoreByVersionAndIdentity) {
    Bytes const picture = "\xFF\xD8\xFF\xE0\x10\x20\x30\x40tail";
    // Pads the key with zero bytes to four and XORs it into picture bytes 4 to 7, as the pack
    // stores them.
    auto combined = [&](Bytes key) {
        key.resize(4, '\0');
        Bytes stored = picture;
        for (size_t i = 4; i < 8; ++i)
            stored[i] = char(stored[i] ^ key[i - 4]);
        return stored;
    };
    Bytes const other = combined("WXYZ");
    struct Case {
        char const* what;
        int version;
        Bytes packID;
        uint32_t key;
        Bytes stored;
        Bytes restored;
    } const cases[] = {
        {"version 4 keeps the bytes", 4, "WXYZ", 0, other, other},
        {"version 5", 5, "WXYZ", 0x5758595A, other, picture},
        {"version 5, longer identity", 5, "ABCDEFG", 0x41424344, combined("ABCD"), picture},
        {"version 5, identity shorter than four", 5, "AB", 0x41420000, combined("AB"), picture},
        {"version 5, zero byte inside the identity", 5, Bytes("AB\0CD", 5), 0x41420000,
         combined("AB"), picture},
        {"version 5, identity of four zero bytes", 5, Bytes("\0\0\0\0", 4), 0, other, other},
        {"version 5, identity starting with a zero byte", 5, Bytes("\0BCD", 4), 0, other, other},
        {"version 5, empty identity", 5, "", 0, other, other},
        {"version 6", 6, "WXYZ", 0x5758595A, other, picture},
    };
    Required r;
    for (Case const& c : cases) {
        Bytes file = header() + chunk("JVER", le32(c.version)) + r.name + r.description +
                     chunk("PKID", c.packID) + r.thumb + chunk("PIMG", c.stored);
        String path = write(file);
        JigInfo info;
        ASSERT_TRUE(info.ReadInfo(path)) << c.what;
        EXPECT_EQ(info.pictureKey, c.key) << c.what;
        lang::ByteArray bytes;
        info.ReadJPEG(path, bytes);
        EXPECT_EQ(bytesOf(bytes), c.restored) << c.what;
        JigInfo::GetJPEG(path, bytes);
        EXPECT_EQ(bytesOf(bytes), c.restored) << c.what;
        // The restore touches only the picture; the thumbnail reads back as written.
        EXPECT_EQ(at(file, info.thumbOffset, info.thumbSize), kThumb) << c.what;
    }
}

TEST_F(PackFiles, VersionFiveChangesExactlyPictureBytesFourToSeven) {
    Bytes stored(64, '\0');
    // Stored bytes are 0, 7, 14, and so on, all different, so a change at any position shows.
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = char(i * 7);
    Required r;
    String path = write(header() + chunk("JVER", le32(5)) + r.name + r.description +
                        chunk("PKID", "\x01\x02\x04\x80") + r.thumb + chunk("PIMG", stored));
    lang::ByteArray bytes;
    JigInfo::GetJPEG(path, bytes);
    Bytes got = bytesOf(bytes);
    ASSERT_EQ(got.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        // The identity 01 02 04 80 is the XOR mask of bytes 4 to 7 in turn: stored byte 4 is 28
        // (0x1C) and comes back 0x1D. Every other byte is unchanged.
        uint8_t mask = i == 4 ? 0x01 : i == 5 ? 0x02 : i == 6 ? 0x04 : i == 7 ? 0x80 : 0;
        EXPECT_EQ(uint8_t(got[i]), uint8_t(stored[i] ^ mask)) << "byte " << i;
    }
}

TEST_F(PackFiles, PicturesShorterThanEightBytesAreRestoredWhereBytesExist) {
    Required r;
    for (size_t size : {0, 3, 4, 5, 7, 8}) {
        Bytes picture = Bytes("\x11\x22\x33\x44\x55\x66\x77\x88", 8).substr(0, size);
        Bytes stored = picture;
        // Only bytes that exist are restored: a 5-byte picture has only byte 4 combined with 'K',
        // and pictures of 4 bytes or fewer come back as stored.
        for (size_t i = 4; i < size; ++i)
            stored[i] = char(stored[i] ^ "KEYS"[i - 4]);
        String path = write(header() + chunk("JVER", le32(5)) + r.name + r.description +
                            chunk("PKID", "KEYS") + r.thumb + chunk("PIMG", stored));
        lang::ByteArray bytes;
        JigInfo::GetJPEG(path, bytes);
        EXPECT_EQ(bytesOf(bytes), picture) << size;
    }
}

TEST_F(PackFiles, GetJPEGRefusesWhatIsNotAPack) {
    String notAPack = write("JIGC nothing");
    lang::ByteArray bytes;
    // A file that opens but is no pack fails with the reading message. A file that does not exist
    // fails with the opening message and its path, from GetJPEG and ReadInfo alike.
    EXPECT_EQ(thrownMessage([&] { JigInfo::GetJPEG(notAPack, bytes); }), "Error Reading JIG Info");
    String missing((m_folder.path() / "missing.jig").c_str());
    EXPECT_EQ(thrownMessage([&] { JigInfo::GetJPEG(missing, bytes); }),
              "Error Opening " + text(missing));
    JigInfo info;
    EXPECT_EQ(thrownMessage([&] { info.ReadInfo(missing); }), "Error Opening " + text(missing));
}

// A file whose chunks reach past the largest position a pack may have is refused; the sparse
// file costs no disk space.
TEST_F(PackFiles, AFileTooLargeToBeAPackIsRefused) {
    Required r;
    auto sparsePack = [&](int bigChunks) {
        fs::path path = m_folder.path() / ("big" + std::to_string(bigChunks) + ".jig");
        // pwrite at chosen offsets followed by ftruncate gives a file of the full length that only
        // holds the header and the chunk heads.
        int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        Bytes start = header() + r.all();
        EXPECT_EQ(pwrite(fd, start.data(), start.size(), 0), ssize_t(start.size()));
        off_t at = off_t(start.size());
        for (int i = 0; i < bigChunks; ++i) {
            Bytes head = "XTRA" + le32(JigInfo::kMaxChunkSize);
            EXPECT_EQ(pwrite(fd, head.data(), head.size(), at), 8);
            // Each unknown chunk occupies its 8-byte head plus the largest allowed length.
            at += 8 + JigInfo::kMaxChunkSize;
        }
        EXPECT_EQ(ftruncate(fd, at), 0);
        close(fd);
        return String(path.c_str());
    };
    JigInfo info;
    // 1023 chunks end just below 2^31 bytes, 1024 beyond it.
    EXPECT_TRUE(info.ReadInfo(sparsePack(1023)));
    EXPECT_FALSE(info.ReadInfo(sparsePack(1024)));
}

TEST_F(PackFiles, PacksMadeByTheToolReadBack) {
    makepack::PackContents c;
    c.name = "Caf\xE9";
    c.description = "A long description";
    c.packID = "NATURE";
    c.packName = "Nature \x80";
    c.hasPackName = true;
    c.desktopPicture = true;
    c.thumbnail.assign(kThumb.begin(), kThumb.end());
    c.picture.assign(kPicture.begin(), kPicture.end());
    for (int version : {4, 5}) {
        c.version = version;
        std::vector<uint8_t> data = makepack::PackWriter::bytes(c);
        String path = write(Bytes(data.begin(), data.end()));
        JigInfo info;
        ASSERT_TRUE(info.ReadInfo(path));
        EXPECT_EQ(info.version, version);
        EXPECT_EQ(text(info.name), "Caf\xE9");
        EXPECT_EQ(text(info.packName), "Nature \x80");
        EXPECT_EQ(info.desktopPicture, 1);
        // For version 5 the key is the big-endian bytes of "NATU", the identity's first four:
        // 0x4E415455. Version 4 has no key. GetJPEG gives back the original picture for both.
        EXPECT_EQ(info.pictureKey, version == 5 ? 0x4E415455u : 0u);
        lang::ByteArray bytes;
        JigInfo::GetJPEG(path, bytes);
        EXPECT_EQ(bytesOf(bytes), kPicture);
    }
}

// The reading functions answer how many bytes they read.
TEST_F(PackFiles, ReadingFunctionsCountTheBytesTheyRead) {
    // The file holds a tag with a zero byte, the ints -2 and 5, five bytes of text, then two texts
    // with a length prefix. The last prefix declares 1000 bytes where only 6 follow.
    String path = write(Bytes("AB\0D", 4) + le32(-2) + le32(5) + "hello" + le32(3) + "xyz" +
                        le32(1000) + "tail" + "EN");
    io::FileInputStream in(path);
    String tag;
    // The tag stops at the zero byte, "AB", but all four bytes are consumed.
    EXPECT_EQ(jighandler::ReadFourCC(in, tag), 4);
    EXPECT_EQ(text(tag), "AB");
    int i = 0;
    EXPECT_EQ(jighandler::ReadInt(in, i), 4);
    EXPECT_EQ(i, -2);
    long l = 0;
    EXPECT_EQ(jighandler::ReadLong(in, l), 4);
    EXPECT_EQ(l, 5);
    String s;
    EXPECT_EQ(jighandler::ReadString(in, s, 5), 5);
    EXPECT_EQ(text(s), "hello");
    // A length of -1 reads a four-byte length from the file first: 4 + 3 = 7 bytes for "xyz".
    EXPECT_EQ(jighandler::ReadString(in, s, -1), 7);
    EXPECT_EQ(text(s), "xyz");
    // A declared length far beyond the file reads what is there.
    EXPECT_EQ(jighandler::ReadString(in, s, -1), 4 + 6);
    EXPECT_EQ(text(s), "tailEN");
    // At the end of the file, the tag is empty and the int 0, and each function answers 0 bytes
    // read.
    EXPECT_EQ(jighandler::ReadFourCC(in, tag), 0);
    EXPECT_EQ(text(tag), "");
    EXPECT_EQ(jighandler::ReadInt(in, i), 0);
    EXPECT_EQ(i, 0);
}

TEST_F(PackFiles, ShortFieldsGiveDefinedValues) {
    String path = write("XY");
    io::FileInputStream in(path);
    int i = 77;
    // Of a four-byte int only 2 bytes exist. The call answers 2 and sets the value to 0, not to
    // what it held before.
    EXPECT_EQ(jighandler::ReadInt(in, i), 2);
    EXPECT_EQ(i, 0);
    // Rewinds so that each function reads the same two bytes from the start.
    in.reset();
    String tag;
    EXPECT_EQ(jighandler::ReadFourCC(in, tag), 2);
    EXPECT_EQ(text(tag), "XY");
    in.reset();
    String s("old");
    // The largest int length reads only what the file holds, 2 bytes.
    EXPECT_EQ(jighandler::ReadString(in, s, 2147483647), 2);
    EXPECT_EQ(text(s), "XY");
}

} // namespace
