/*
 * Tests the resource archive writer, the strings-file reader that fills it, and the command-line
 * tool built from both. The writer's plain() layout is pinned down byte for byte. packed() is
 * checked as a 12-byte header (a zero word, the plain size, the compressed size) followed by a
 * zlib stream that inflates back to plain(). The add methods must throw ArchiveWriter::Error on
 * input the format cannot hold. StringsFile::read and the program are each judged against a writer
 * filled by direct calls, so any layout change shows up in the byte-for-byte test alone.
 */
#include "host/Process.h"
#include "tests/support/TempFolder.h"
#include "tools/resarchive/ArchiveWriter.h"
#include "tools/resarchive/StringsFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string const& s) {
    return Bytes(s.begin(), s.end());
}

// An unopened file gives no characters to the iterators, so a missing target yields an empty
// vector and fails the comparison instead of throwing.
Bytes readAll(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a 32-bit little-endian word at byte offset `at`; the caller keeps at + 3 inside b, e.g.
// bytes 11, 0, 0, 0 give 11.
uint32_t little(Bytes const& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The items go in out of name order, so the expected layout, which lists "a" before "b", shows the
// writer ordering items by name.
ArchiveWriter sample() {
    ArchiveWriter a;
    a.addString(0x01020304, "abcde");
    a.addItem("b", bytesOf("xy"));
    a.addItem("a", bytesOf("q"));
    return a;
}

} // namespace

// Offsets follow from the sizes: 4 unused + 4 for S + 11 for the one string + 4 for N is 23, and
// two 10-byte entries bring the first data byte to 43. S counts 4 id bytes, 1 length byte and 6
// text bytes including the NUL.
TEST(ArchiveWriter, WritesThePlainLayoutByteForByte) {
    // clang-format off
    Bytes const expected = {
        0, 0, 0, 0,                                // unused
        11, 0, 0, 0,                               // S
        1, 2, 3, 4, 6, 'a', 'b', 'c', 'd', 'e', 0, // id big-endian, length with NUL, text
        2, 0, 0, 0,                                // N
        1, 'a', 43, 0, 0, 0, 1, 0, 0, 0,           // "a" at 43, 1 byte
        1, 'b', 44, 0, 0, 0, 2, 0, 0, 0,           // "b" at 44, 2 bytes
        'q', 'x', 'y',
    };
    // clang-format on
    EXPECT_EQ(sample().plain(), expected);
}

TEST(ArchiveWriter, AnEmptyArchiveHasAnEmptyTableAndNoItems) {
    // The unused word, S = 0 and N = 0, each four zero bytes.
    EXPECT_EQ(ArchiveWriter().plain(), Bytes(12, 0));
}

TEST(ArchiveWriter, PacksThePlainArchiveWithZlib) {
    ArchiveWriter a = sample();
    Bytes plain = a.plain();
    Bytes packed = a.packed();
    ASSERT_GE(packed.size(), 12u);
    EXPECT_EQ(little(packed, 0), 0u);
    EXPECT_EQ(little(packed, 4), plain.size());
    EXPECT_EQ(little(packed, 8), packed.size() - 12);
    // uncompress needs a buffer at least as large as the plain output; length goes in as the
    // capacity and comes back as the inflated size.
    Bytes inflated(plain.size());
    uLongf length = uLongf(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &length, packed.data() + 12, uLong(packed.size() - 12)),
              Z_OK);
    EXPECT_EQ(inflated, plain);
}

// The length byte counts the NUL, so 254 characters fit and 255 do not; names may take 255 bytes
// but not 256 and not zero. Id 1 and the 255-character name are added first, so the "again" and
// repeated-name calls fail as duplicates.
TEST(ArchiveWriter, RefusesWhatTheFormatCannotHold) {
    ArchiveWriter a;
    a.addString(1, std::string(254, 'x'));
    a.addItem(std::string(255, 'n'), {});
    EXPECT_THROW(a.addString(2, std::string(255, 'x')), ArchiveWriter::Error);
    EXPECT_THROW(a.addString(3, std::string("a\0b", 3)), ArchiveWriter::Error);
    EXPECT_THROW(a.addString(1, "again"), ArchiveWriter::Error);
    EXPECT_THROW(a.addItem(std::string(256, 'n'), {}), ArchiveWriter::Error);
    EXPECT_THROW(a.addItem("", {}), ArchiveWriter::Error);
    EXPECT_THROW(a.addItem(std::string(255, 'n'), {}), ArchiveWriter::Error);
}

// The byte-order mark is skipped, a CRLF ending and an empty line are accepted, and UTF-8 text
// arrives as the single Windows-1252 bytes that the direct calls pass.
TEST(StringsFile, ReadsUtf8LinesIntoWindows1252) {
    ArchiveWriter fromFile;
    StringsFile::read("\xEF\xBB\xBF"
                      "1002\tTessaloon\r\n\n101\tCaf\xC3\xA9 \xE2\x82\xAC\n102\t`l",
                      fromFile);
    ArchiveWriter direct;
    direct.addString(1002, "Tessaloon");
    direct.addString(101, "Caf\xE9 \x80");
    direct.addString(102, "`l");
    EXPECT_EQ(fromFile.plain(), direct.plain());
}

TEST(StringsFile, NamesTheLineOfEveryMistake) {
    struct Case {
        char const* contents;
        char const* message;
    };
    Case const cases[] = {
        {"1\tok\nno tab here\n", "line 2: no tab"},
        {"x1\ttext\n", "line 1: the id \"x1\""},
        {"\ttext\n", "line 1: the id \"\""},
        {"4294967296\ttext\n", "line 1: the id"},
        {"-1\ttext\n", "line 1: the id"},
        {"1\tcaf\xC3\n", "line 1: the text is not UTF-8"},
        {"1\t\xCE\xB1\n", "line 1: the text is not UTF-8"},
        {"1\ta\n\n1\tb\n", "line 3: string 1 is given twice"},
    };
    for (Case const& c : cases) {
        ArchiveWriter a;
        try {
            StringsFile::read(c.contents, a);
            // Reached only when read() returned without throwing.
            ADD_FAILURE() << "accepted: " << c.contents;
        } catch (ArchiveWriter::Error const& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " lacks " << c.message;
        }
    }
}

// Files below the items folder become items named by their path relative to it, with "/" between
// folders and UTF-8 file names stored in Windows-1252. The same inputs are run twice, and the
// ".zin" target must hold packed() while ".res" holds plain().
TEST(ResArchiveProgram, WritesPlainAndPackedArchivesFromAFolderAndAStringsFile) {
    TempFolder dir;
    dir.write("items/datfile", "data");
    dir.write("items/img/Caf\xC3\xA9.png", "png");
    auto strings = dir.write("strings.txt", "1002\tTessaloon\n");
    ArchiveWriter expected;
    expected.addString(1002, "Tessaloon");
    expected.addItem("datfile", bytesOf("data"));
    expected.addItem("img/Caf\xE9.png", bytesOf("png"));

    std::string out;
    for (std::string name : {"game.res", "game.zin"}) {
        auto target = dir.path() / name;
        ASSERT_TRUE(host::Process::run({TESS_RESARCHIVE, "--items", (dir.path() / "items").string(),
                                        "--strings", strings.string(), target.string()},
                                       out, 30000))
            << name;
        EXPECT_EQ(readAll(target), name == "game.zin" ? expected.packed() : expected.plain())
            << name;
    }
}

// A strings line that is not UTF-8 must make the program fail and leave no output file; running
// with no arguments at all must fail too.
TEST(ResArchiveProgram, FailsOnABadStringsFileAndWritesNothing) {
    TempFolder dir;
    auto strings = dir.write("strings.txt", "1\t\xFF\n");
    std::string out;
    EXPECT_FALSE(host::Process::run(
        {TESS_RESARCHIVE, "--strings", strings.string(), (dir.path() / "x.res").string()}, out,
        30000));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.res"));
    EXPECT_FALSE(host::Process::run({TESS_RESARCHIVE}, out, 30000));
}
