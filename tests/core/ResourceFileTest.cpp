/*
 * Tests resource loading. ResourceFile opens either an archive (plain .res, or zlib-packed .zin,
 * both parsed by ResourceFileHeader) or, for names such as Jigsaw.dll, the system store of named
 * files and strings.txt. Archives are built in memory by ArchiveWriter and written into a
 * TempFolder that ScopedResourceStore uses as the resources folder. Items come back as
 * ResourceItem references held in TRelease, and a flag chooses between a private copy and the item
 * shared through the file's table. The tests cover lookup, strings, chaining through
 * setResourceDLL, malformed archives, containment of names and reads from several threads.
 */
#include "core/ResourceFile.h"
#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/FileItem.h"
#include "core/ResourceFileHeader.h"
#include "core/ResourceItem.h"
#include "core/String.h"
#include "core/TRelease.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "tools/resarchive/ArchiveWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using lang::ResourceFile;
using lang::ResourceFileHeader;
using lang::ResourceItem;
using lang::String;
using lang::TRelease;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string const& s) {
    return Bytes(s.begin(), s.end());
}

std::string textOf(ResourceItem* item) {
    return std::string(reinterpret_cast<char const*>(item->getData()), size_t(item->getSize()));
}

// Writes v little-endian, so 0x01020304 at offset 4 becomes bytes 04 03 02 01. The buffer must
// already hold at least at + 4 bytes.
void putLittle(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// The packed form of any bytes, as the archive tool packs a plain archive.
Bytes packedOf(Bytes const& plain) {
    // compressBound sizes the buffer for the worst case, and compress writes the real packed size
    // back into size, which then trims the buffer. The 12-byte header is three little-endian
    // words: 0, the plain size and the packed size.
    uLongf size = compressBound(uLong(plain.size()));
    Bytes out(12 + size);
    compress(out.data() + 12, &size, plain.data(), uLong(plain.size()));
    out.resize(12 + size);
    putLittle(out, 0, 0);
    putLittle(out, 4, uint32_t(plain.size()));
    putLittle(out, 8, uint32_t(size));
    return out;
}

// The archive that most tests read.
ArchiveWriter sampleArchive() {
    // Strings 5 and 1009 have text, 7 is empty and 6 is absent. The items cover quoted text, an
    // item with no bytes and a 3000-byte block.
    ArchiveWriter a;
    a.addString(5, "abcde");
    a.addString(1009, "pieces");
    a.addString(7, "");
    a.addItem("datfile", bytesOf("\"img/a.png\" 1 2 3"));
    a.addItem("empty", {});
    a.addItem("logo", Bytes(3000, 0xAB));
    return a;
}

// Runs a test with a resources folder of its own and an empty resource store, and leaves the
// store empty.
class ResourceStoreTest : public ::testing::Test {
protected:
    void writeArchive(std::string const& name, ArchiveWriter const& a) {
        // The length check keeps substr in range, so a name that is exactly ".zin" counts as
        // plain.
        bool packed = name.size() > 4 && name.substr(name.size() - 4) == ".zin";
        Bytes bytes = packed ? a.packed() : a.plain();
        folder.write(name, std::string(bytes.begin(), bytes.end()));
    }
    void writeNamed(std::string const& type, std::string const& name, std::string const& bytes) {
        // Named resources live at named/<type>/<name> under the resources folder.
        folder.write("named/" + type + "/" + name, bytes);
    }

    TempFolder folder;
    // It is declared after folder, so the folder exists when the store is pointed at it and is
    // still there when the store is torn down first.
    ScopedResourceStore store{folder.path().string()};
};

} // namespace

TEST_F(ResourceStoreTest, PrivateItemsAreCopiesUntilOneIsShared) {
    writeArchive("game.res", sampleArchive());
    ResourceFile file(String("game.res"));
    // Flag 0 asks for a private copy. Two calls give distinct items with distinct buffers, each
    // holding a single reference.
    TRelease<ResourceItem> first(file.getResource(String("datfile"), 0));
    TRelease<ResourceItem> second(file.getResource(String("datfile"), 0));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->getData(), second->getData());
    EXPECT_EQ(textOf(first), "\"img/a.png\" 1 2 3");
    EXPECT_EQ(textOf(second), textOf(first));
    EXPECT_EQ(first->refCount(), 1);

    // Flag 1 loads the item into the table and shares it. After that, even flag 0 returns the
    // shared item.
    TRelease<ResourceItem> shared(file.getResource(String("datfile"), 1));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->refCount(), 2); // the table keeps it loaded
    TRelease<ResourceItem> laterPrivate(file.getResource(String("datfile"), 0));
    TRelease<ResourceItem> laterShared(file.getResource(String("datfile"), 1));
    EXPECT_EQ(laterPrivate.get(), shared.get());
    EXPECT_EQ(laterShared.get(), shared.get());
    // Archive items are FileItems, while system-store items are DLLItems, as a later test checks;
    // both are ResourceItems.
    EXPECT_TRUE(first->typeof("FileItem"));
    EXPECT_TRUE(first->typeof("ResourceItem"));
    EXPECT_EQ(file.getResource(String("missing"), 1), nullptr);
    EXPECT_EQ(file.getResource(String("Datfile"), 1), nullptr); // case counts
}

TEST_F(ResourceStoreTest, APackedArchiveAnswersExactlyLikeItsPlainArchive) {
    ArchiveWriter a = sampleArchive();
    writeArchive("game.res", a);
    writeArchive("game.zin", a);
    ResourceFile plain(String("game.res"));
    ResourceFile packed(String("game.zin"));
    // Each name is requested with both flags. "nothing" checks that both forms also agree on a
    // missing item.
    for (char const* name : {"datfile", "empty", "logo", "nothing"}) {
        for (unsigned char shared : {0, 1}) {
            TRelease<ResourceItem> p(plain.getResource(String(name), shared));
            TRelease<ResourceItem> z(packed.getResource(String(name), shared));
            ASSERT_EQ(p.get() == nullptr, z.get() == nullptr) << name;
            if (p) {
                EXPECT_EQ(textOf(p), textOf(z)) << name;
            }
        }
    }
    // Ids 6 and 0 are absent, so both forms must agree on the empty answer too.
    for (unsigned id : {5u, 7u, 1009u, 6u, 0u}) {
        EXPECT_TRUE(plain.getString(id).equals(packed.getString(id))) << id;
    }
    EXPECT_TRUE(packed.getString(1009).equals("pieces"));
}

TEST_F(ResourceStoreTest, ArchiveStringsByNumber) {
    writeArchive("game.res", sampleArchive());
    ResourceFile file(String("game.res"));
    EXPECT_TRUE(file.getString(5).equals("abcde"));
    EXPECT_EQ(file.getString(5).length(), 5);
    // An empty string and an absent id both give an empty string.
    EXPECT_TRUE(file.getString(7).equals(""));
    EXPECT_TRUE(file.getString(6).equals(""));
}

TEST(ResourceArchiveStrings, EntriesThatAreEmptyOrRunPastTheTableAnswerNothing) {
    // Entries: id 1 with length 0, id 2 "ab", id 3 claiming 200 bytes.
    Bytes table = {0, 0, 0, 1, 0, 0, 0, 0, 2, 3, 'a', 'b', 0, 0, 0, 0, 3, 200, 'x', 'y'};
    // The archive is two words, then the table, then an item count of 0. The second word is the
    // table's byte length, filled in next.
    Bytes archive = {0, 0, 0, 0, 0, 0, 0, 0};
    putLittle(archive, 4, uint32_t(table.size()));
    archive.insert(archive.end(), table.begin(), table.end());
    archive.insert(archive.end(), {0, 0, 0, 0});
    // The header parses bytes in memory: false marks them as plain, and "mem" is the name that
    // error messages use.
    ResourceFileHeader header(archive.data(), int(archive.size()), false, String("mem"));
    EXPECT_TRUE(header.getString(1).equals(""));
    EXPECT_TRUE(header.getString(2).equals("ab"));
    EXPECT_TRUE(header.getString(3).equals(""));
}

TEST(ResourceArchiveItems, WhenANameIsGivenTwiceTheFirstEntryCounts) {
    ArchiveWriter a;
    a.addItem("a", bytesOf("first"));
    a.addItem("b", bytesOf("second"));
    Bytes bytes = a.plain();
    // No strings: the entries start at 12, each a length, a 1-byte name, offset and size.
    ASSERT_EQ(bytes[22], 1);
    ASSERT_EQ(bytes[23], 'b');
    // The offset is derived as 12 + 1 + 1 + 4 + 4 = 22. Renaming "b" to "a" puts the same name in
    // the table twice, and the lookup must return the first entry's bytes.
    bytes[23] = 'a';
    TRelease<ResourceFileHeader> header(
        new ResourceFileHeader(bytes.data(), int(bytes.size()), false, String("mem")));
    TRelease<ResourceItem> item(header->getResource(String("a"), 1));
    ASSERT_TRUE(item);
    EXPECT_EQ(textOf(item), "first");
}

TEST(ResourceArchiveItems, MalformedArchivesAreRefusedWithAClearError) {
    Bytes good = sampleArchive().plain();
    Bytes goodPacked = sampleArchive().packed();
    // The first item entry starts after the words and the table: 8 + S + 4.
    size_t const entry = 8 + (good[4] | good[5] << 8) + 4;
    size_t const nameLength = good[entry];
    // Each entry is a length byte followed by the name, then the offset word, then the size word 4
    // bytes later. For the first item, "datfile", the offset sits at entry + 8.
    size_t const offsetAt = entry + 1 + nameLength;
    struct Case {
        char const* name;
        Bytes bytes;
        bool packed;
    };
    // Both helpers take the bytes by value, so each case gets its own altered copy of good.
    auto patched = [](Bytes b, size_t at, uint32_t v) {
        putLittle(b, at, v);
        return b;
    };
    auto cut = [](Bytes b, size_t n) {
        b.resize(n);
        return b;
    };
    // Each case breaks one rule of the parser. Words read as signed are refused when negative.
    // Offsets, counts and entries must lie inside the data, and offset plus size must not pass
    // 2^31. Packed data must have a whole header, consistent sizes and data that inflates into a
    // valid archive.
    std::vector<Case> const cases = {
        {"empty", {}, false},
        {"shorter than its three words", cut(good, 11), false},
        {"negative string table", patched(good, 4, 0x80000000u), false},
        {"string table beyond the end", patched(good, 4, uint32_t(good.size())), false},
        {"negative item count", patched(good, 8 + (good[4] | good[5] << 8), 0xFFFFFFFFu), false},
        {"item count beyond the end", patched(good, 8 + (good[4] | good[5] << 8), 1000000), false},
        {"entries cut short", cut(good, offsetAt + 2), false},
        {"item beyond the end", patched(good, offsetAt, uint32_t(good.size())), false},
        {"negative offset", patched(good, offsetAt, 0xFFFFFFF0u), false},
        {"negative size", patched(good, offsetAt + 4, 0x80000000u), false},
        {"offset plus size past 2^31",
         patched(patched(good, offsetAt, 0x7FFFFFFFu), offsetAt + 4, 0x7FFFFFFFu), false},
        {"packed: header cut short", cut(goodPacked, 10), true},
        {"packed: more packed bytes than the file has",
         patched(goodPacked, 8, uint32_t(goodPacked.size())), true},
        {"packed: negative packed size", patched(goodPacked, 8, 0xFFFFFFFFu), true},
        {"packed: plain size too small to hold an archive", patched(goodPacked, 4, 4), true},
        {"packed: plain size that zlib cannot reach", patched(goodPacked, 4, 0x7FFFFFFFu), true},
        {"packed: plain size smaller than the data", patched(goodPacked, 4, 20), true},
        {"packed: data that does not inflate", patched(goodPacked, 14, 0xDEADBEEFu), true},
        {"packed: plain archive inside is broken", packedOf(cut(good, 11)), true},
        // Refused before 256 MB are allocated for it, though zlib could reach that size.
        {"packed: plain size above 256 MB",
         [] {
             Bytes b(12 + 300000, 0);
             // (256u << 20) + 1 is 268435457, one byte over 256 MB and the smallest plain size the
             // limit must refuse.
             putLittle(b, 4, (256u << 20) + 1);
             putLittle(b, 8, 300000);
             return b;
         }(),
         true},
    };
    for (Case const& c : cases) {
        // Constructing the header is enough to trigger validation, and every case must throw the
        // same message ending in the source name.
        std::string message = thrownMessage([&] {
            ResourceFileHeader header(c.bytes.data(), int(c.bytes.size()), c.packed, String("mem"));
        });
        EXPECT_EQ(message, "Corrupt resource archive mem") << c.name;
    }
}

TEST_F(ResourceStoreTest, OpeningFailuresNameThePath) {
    std::string const path = folder.path().string() + "/missing.res";
    // Open failures report the full path, built from the resources folder and the name.
    EXPECT_EQ(thrownMessage([] { ResourceFile f(String("missing.res")); }),
              "Error Opening " + path);
    EXPECT_EQ(thrownMessage([] { lang::setResourceDLL(String("missing.zin")); }),
              "Error Opening " + folder.path().string() + "/missing.zin");
    // A failed setResourceDLL leaves no current resource file.
    EXPECT_EQ(lang::getResourceFile(), nullptr);
    // A folder with an archive's name is not a regular file and must fail with the same message.
    mkdir((folder.path() / "folder.res").c_str(), 0700);
    EXPECT_EQ(thrownMessage([] { ResourceFile f(String("folder.res")); }),
              "Error Opening " + folder.path().string() + "/folder.res");
    writeArchive("game.res", sampleArchive());
    String withNul("game.resx");
    withNul.setCharAt(8, 0); // "game.res" and a NUL byte
    // Empty names, ".." components and absolute paths are refused before the folder is used, so
    // the message repeats the name as given, with no folder prefix.
    for (char const* name : {"", "../game.res", "/etc/passwd", "sub/../../game.res"})
        EXPECT_EQ(thrownMessage([&] { ResourceFile f{String(name)}; }),
                  std::string("Error Opening ") + name);
    // Cut at the NUL, this name would read as "game.res", which exists; it must throw some error
    // instead of opening that archive.
    EXPECT_NE(thrownMessage([&] { ResourceFile f(withNul); }), "");
    folder.write("broken.zin", "not an archive at all");
    // A readable file that is not an archive opens but fails parsing, so the corruption message
    // with the full path is expected.
    EXPECT_EQ(thrownMessage([] { ResourceFile f(String("broken.zin")); }),
              "Corrupt resource archive " + folder.path().string() + "/broken.zin");
}

// A pipe or a device named like an archive is refused at once: opening it must not wait for a
// writer, nor read without end.
TEST_F(ResourceStoreTest, SpecialFilesNamedLikeArchivesAreRefusedWithoutBlocking) {
    std::string const root = folder.path().string();
    special_files::makeFifo(root + "/pipe.zin");
    special_files::makeLink(root + "/zero.res", "/dev/zero");
    for (char const* name : {"pipe.zin", "zero.res"}) {
        std::string message;
        EXPECT_TRUE(special_files::finishesWithoutBlocking({root + "/pipe.zin"}, [&] {
            message = thrownMessage([&] { ResourceFile f{String(name)}; });
        })) << name;
        // Both names must fail at the open step with the opening message, not block or fail later
        // while reading or parsing.
        EXPECT_EQ(message, "Error Opening " + root + "/" + name);
    }
}

TEST_F(ResourceStoreTest,
       WithoutAResourcesFolderAnArchiveFailsClearlyAndNamedResourcesFindNothing) {
    // An empty value leaves no resources folder to use.
    setenv("TESSALOON_RESOURCES", "", 1); // and no folder beside the test program
    // Archives fail and name the missing folder, but the system store still opens and simply
    // answers nothing.
    EXPECT_EQ(thrownMessage([] { ResourceFile f(String("Jigsaw.res")); }),
              "Error Opening Jigsaw.res (no resources folder)");
    ResourceFile dll(String("Jigsaw.dll"));
    EXPECT_EQ(dll.getResource(String("strings.txt"), 1), nullptr);
    EXPECT_TRUE(dll.getString(1002).equals(""));
}

TEST_F(ResourceStoreTest, SystemResourcesReadNamedFilesOfTypeFileThenFmod) {
    writeNamed("FILE", "datfile", "data file");
    writeNamed("FMOD", "music.xm", "module");
    writeNamed("FILE", "both", "from FILE");
    writeNamed("FMOD", "both", "from FMOD");
    writeNamed("FILE", "empty", "");
    // An upper-case extension still selects the system store.
    ResourceFile dll(String("Jigsaw.DLL"));
    EXPECT_TRUE(dll.isSystemResources());
    struct Case {
        char const* name;
        char const* bytes; // null: no item
    };
    Case const cases[] = {
        {"datfile", "data file"}, {"music.xm", "module"}, {"both", "from FILE"}, {"empty", ""},
        {"unknown", nullptr},
    };
    for (Case const& c : cases) {
        TRelease<ResourceItem> item(dll.getResource(String(c.name), 1));
        ASSERT_EQ(item.get() != nullptr, c.bytes != nullptr) << c.name;
        if (item) {
            EXPECT_EQ(textOf(item), std::string(c.bytes)) << c.name;
            EXPECT_TRUE(item->typeof("DLLItem"));
            EXPECT_TRUE(item->typeof("ResourceItem"));
        }
    }
}

TEST_F(ResourceStoreTest, TwoItemsOfOneSystemResourceKeepTheirOwnBytes) {
    writeNamed("FILE", "datfile", "data file");
    ResourceFile dll(String("Jigsaw.dll"));
    TRelease<ResourceItem> first(dll.getResource(String("datfile"), 1));
    TRelease<ResourceItem> second(dll.getResource(String("datfile"), 1));
    ASSERT_TRUE(first && second);
    // Dropping the first item must not affect the bytes the second one reads.
    first = nullptr;
    EXPECT_EQ(textOf(second), "data file");
}

TEST_F(ResourceStoreTest, NamesNeverLeaveTheirFolder) {
    folder.write("strings.txt", "1\tsecret\n");
    folder.write("named/secret", "secret");
    writeNamed("FILE", "ok", "ok");
    mkdir((folder.path() / "named/FILE/folder").c_str(), 0700);
    mkfifo((folder.path() / "named/FILE/pipe").c_str(), 0600);
    ResourceFile dll(String("Jigsaw.dll"));
    String withNul("okx");
    withNul.setCharAt(2, 0);
    // The store refuses empty and dot names, any name with a slash, an absolute path, an embedded
    // NUL, a 256-character name, a folder and a pipe. Only a plain single-component name of a
    // regular file opens.
    String const names[] = {
        String(""),
        String("."),
        String(".."),
        String("../secret"),
        String("../../strings.txt"),
        String("a/ok"),
        String("/etc/passwd"),
        withNul,
        String(std::string(256, 'o').c_str()),
        String("folder"),
        String("pipe"),
    };
    for (String const& name : names)
        EXPECT_EQ(dll.getResource(name, 1), nullptr) << static_cast<char const*>(name);
    TRelease<ResourceItem> ok(dll.getResource(String("ok"), 1));
    // The plain name still opens, so the refusals above come from the names, not from a broken
    // store.
    EXPECT_TRUE(ok);
}

TEST_F(ResourceStoreTest, SystemStringsComeFromTheStringsFileAsWindows1252) {
    // The strings file is UTF-8 with an optional byte-order mark, one entry per line: a number, a
    // tab, then the text, ending in CR LF or LF.
    folder.write("strings.txt", "\xEF\xBB\xBF"
                                "1002\tTessaloon\r\n"
                                "101\t`bPuzzle:`/b \n"
                                "50\tCaf\xC3\xA9 \xE2\x82\xAC\n"
                                "51\tbad \xC3\n"
                                "52\tGreek \xCE\xB1\n"
                                "1002\tsecond\n"
                                "no tab\n"
                                "x9\tnot a number\n"
                                "\n"
                                "53\t\n"
                                "54\tlast line without an end");
    ResourceFile dll(String("Jigsaw.dll"));
    struct Case {
        unsigned id;
        char const* text;
    };
    // The first line for an id wins, so 1002 keeps "Tessaloon", and trailing spaces are kept.
    // Invalid UTF-8 (51), a character outside Windows-1252 (52) or empty text (53) gives an empty
    // string. A final line with no newline still counts, and lines without a tab or with a
    // non-numeric id are skipped, so 9 is not found.
    Case const cases[] = {
        {1002, "Tessaloon"},
        {101, "`bPuzzle:`/b "},
        {50, "Caf\xE9 \x80"},
        {51, ""},
        {52, ""},
        {53, ""},
        {54, "last line without an end"},
        {9, ""},
    };
    for (Case const& c : cases)
        EXPECT_TRUE(dll.getString(c.id).equals(c.text)) << c.id;
}

TEST_F(ResourceStoreTest, TheChainIsFollowedOnlyPastSystemResources) {
    ArchiveWriter a;
    a.addString(1, "from the archive");
    a.addItem("inArchive", bytesOf("archive"));
    a.addItem("both", bytesOf("archive"));
    writeArchive("game.res", a);
    writeNamed("FILE", "inSystem", "system");
    writeNamed("FILE", "both", "system");
    folder.write("strings.txt", "2\tfrom the system\n");

    auto found = [](char const* name) -> std::string {
        TRelease<ResourceItem> item(lang::getResourceFile()->getResource(String(name), 1));
        return item ? textOf(item) : "null";
    };
    // The file set first stays the head that answers, and later files are chained behind it. Only
    // a system store passes a missing name down the chain, and strings are answered by the head
    // alone, as the two orders below show.
    lang::setResourceDLL(String("game.res"));
    lang::setResourceDLL(String("Jigsaw.dll"));
    EXPECT_EQ(found("inArchive"), "archive");
    EXPECT_EQ(found("inSystem"), "null"); // an archive's answer is final
    EXPECT_EQ(found("both"), "archive");
    EXPECT_TRUE(String::getResourceString(1u).equals("from the archive"));
    EXPECT_TRUE(String::getResourceString(2u).equals("")); // strings never follow the chain

    // Starts a fresh chain, set in the opposite order.
    lang::resetResourceFilesForTesting();
    lang::setResourceDLL(String("Jigsaw.dll"));
    lang::setResourceDLL(String("game.res"));
    EXPECT_EQ(found("inArchive"), "archive");
    EXPECT_EQ(found("inSystem"), "system");
    EXPECT_EQ(found("both"), "system");
    EXPECT_EQ(found("neither"), "null");
    EXPECT_TRUE(String::getResourceString(2u).equals("from the system"));
    EXPECT_TRUE(String::getResourceString(1u).equals(""));
}

TEST_F(ResourceStoreTest, NamedResourceStringsDropTheirNulAndBecomeWindows1252) {
    struct Case {
        char const* name;
        std::string bytes;
        std::string text;
    };
    // A trailing NUL is dropped if present, and valid UTF-8 is converted. Bytes that are not valid
    // UTF-8, such as a lone Latin-1 é or a cut sequence, or characters outside Windows-1252 give
    // an empty string.
    Case const cases[] = {
        {"ascii", std::string("abcde\0", 6), "abcde"},
        {"utf8", std::string("caf\xC3\xA9\0", 6), "caf\xE9"},
        {"euro", std::string("\xE2\x82\xAC\0", 4), "\x80"},
        {"noNul", "abc", "abc"},
        {"utf8NoNul", "caf\xC3\xA9", "caf\xE9"},
        {"onlyNul", std::string("\0", 1), ""},
        {"empty", "", ""},
        {"invalid", std::string("caf\xC3\0", 5), ""},
        {"latin1Bytes", std::string("caf\xE9\0", 5), ""},
        {"greek", std::string("\xCE\xB1\0", 3), ""},
    };
    for (Case const& c : cases)
        writeNamed("FILE", c.name, c.bytes);
    EXPECT_TRUE(String::getResourceString(String("ascii")).equals("")); // no store yet
    lang::setResourceDLL(String("Jigsaw.dll"));
    for (Case const& c : cases) {
        String text = String::getResourceString(String(c.name));
        // The string is built with the String's own length, so the comparison covers every byte it
        // holds.
        EXPECT_EQ(std::string(text, size_t(text.length())), c.text) << c.name;
    }
    EXPECT_TRUE(String::getResourceString(String("missing")).equals(""));
}

TEST_F(ResourceStoreTest, ArchiveTextItemsReadTheSameWay) {
    ArchiveWriter a;
    // Archive items go through the same NUL dropping and UTF-8 conversion as named files.
    a.addItem("IDS_DECIMAL_SEPARATOR", bytesOf(std::string(",\0", 2)));
    a.addItem("title", bytesOf(std::string("Caf\xC3\xA9\0", 6)));
    writeArchive("game.zin", a);
    lang::setResourceDLL(String("game.zin"));
    EXPECT_TRUE(String::getResourceString(String("IDS_DECIMAL_SEPARATOR")).equals(","));
    EXPECT_TRUE(String::getResourceString(String("title")).equals("Caf\xE9"));
}

TEST_F(ResourceStoreTest, ThreadsShareOneArchive) {
    writeArchive("game.zin", sampleArchive());
    ResourceFile file(String("game.zin"));
    std::vector<std::thread> threads;
    // Each thread counts only into its own slot, so the counters need no locking.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Threads alternate between private and shared requests on one packed archive, so
                // copies and the shared table entry are made at the same time. Each result must
                // still be the full 3000 bytes of 0xAB.
                TRelease<ResourceItem> item(file.getResource(String("logo"), (i + t) % 2));
                if (!item || item->getSize() != 3000 || item->getData()[2999] != 0xAB)
                    ++bad[size_t(t)];
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

TEST_F(ResourceStoreTest, AStreamOverAStoreItemReadsItsOwnCopyAndIsEmptyWithoutOne) {
    writeNamed("FILE", "datfile", "\"img/a.png\" 1");
    std::string read;
    auto readAll = [&read](io::ByteArrayInputStream& in) {
        read.clear();
        // read() returns a negative value at the end of the stream.
        for (int b = in.read(); b >= 0; b = in.read())
            read += char(b);
        return read;
    };
    {
        // With no store selected, a "+" name gives an empty stream instead of an error.
        io::ByteArrayInputStream noStore(String("+datfile"));
        EXPECT_EQ(readAll(noStore), "");
    }
    lang::setResourceDLL(String("Jigsaw.dll"));
    struct Case {
        char const* name;
        char const* bytes;
    };
    // Names with or without the leading "+" read the same item. A missing name, or one that leaves
    // the folder, reads as empty.
    Case const cases[] = {{"+datfile", "\"img/a.png\" 1"},
                          {"datfile", "\"img/a.png\" 1"},
                          {"+missing", ""},
                          {"+../datfile", ""}};
    for (Case const& c : cases) {
        io::ByteArrayInputStream in{String(c.name)};
        EXPECT_EQ(readAll(in), c.bytes) << c.name;
    }
    // The stream keeps its item alive after the store is gone.
    io::ByteArrayInputStream held{String("+datfile")};
    lang::resetResourceFilesForTesting();
    EXPECT_EQ(readAll(held), "\"img/a.png\" 1");
}
