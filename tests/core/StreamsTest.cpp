/*
 * Tests the byte streams and the line reader: FileInputStream opening files by name and folder and
 * moving within them, ByteArrayInputStream and ByteArrayOutputStream over memory, and
 * BufferedReader layered on an InputStreamReader. File tests run in the FileFolder fixture, which
 * makes a temporary folder the current one, so plain relative names resolve inside it. SetUp and
 * TearDown must stay paired to restore the old folder. Read, skip and setPos results are checked
 * as counts and signed distances as the position moves, stops at either end and reaches the end of
 * the data.
 */
#include "core/BufferedReader.h"
#include "core/ByteArrayInputStream.h"
#include "core/ByteArrayOutputStream.h"
#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "core/InputStreamReader.h"
#include "core/TRelease.h"

#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using lang::String;
using lang::TRelease;

namespace {

// A fresh folder made the current one for the test, with files written into it; the old
// current folder comes back at the end.
class FileFolder : public ::testing::Test {
protected:
    // current_path is process-wide, so the old folder is saved before switching and put back in
    // TearDown; otherwise later tests would resolve relative paths in a deleted folder.
    void SetUp() override {
        m_old = fs::current_path();
        fs::current_path(m_folder.path());
    }
    void TearDown() override { fs::current_path(m_old); }
    void write(std::string const& name, std::string const& bytes) { m_folder.write(name, bytes); }

    TempFolder m_folder;
    fs::path m_old;
};

// Reads one byte at a time until read returns -1, so each value is an unsigned byte 0..255 and -1
// never lands in the result.
std::vector<int> readAll(io::InputStream& s) {
    std::vector<int> bytes;
    for (int c = s.read(); c != -1; c = s.read())
        bytes.push_back(c);
    return bytes;
}

} // namespace

// An empty folder means the name alone. With a folder, a/x is found whether or not the folder ends
// in a slash, so exactly one separator joins them.
TEST_F(FileFolder, NameAndFolderJoinWithOneSeparator) {
    write("x", "top");
    write("a/x", "inner");
    struct Case {
        char const* name;
        char const* folder;
        char const* content;
    } const cases[] = {{"x", "", "top"},
                       {"x", "a", "inner"},
                       {"x", "a/", "inner"},
                       {"a/x", "", "inner"},
                       {"x", ".", "top"}};
    for (auto const& c : cases) {
        io::FileInputStream s{String(c.name), String(c.folder)};
        std::string text;
        for (int b = s.read(); b != -1; b = s.read())
            text += char(b);
        EXPECT_EQ(text, c.content) << c.name << " in " << c.folder;
    }
}

TEST_F(FileFolder, MissingFileThrowsErrorOpeningWithThePath) {
    // The message carries the path as joined from folder and name, so the second case reports a/y.
    EXPECT_EQ(thrownMessage([] { io::FileInputStream s("nothing-here"); }),
              "Error Opening nothing-here");
    EXPECT_EQ(thrownMessage([] {
                  io::FileInputStream s{String("y"), String("a")};
              }),
              "Error Opening a/y");
}

// Each name fails with the joined path in the message, even where a file would be found. x/..
// names a itself. x followed by a zero byte stops at a/x, which was written above, yet it still
// fails and reports only the part before the zero byte. A leading slash is joined after the folder
// rather than taken as absolute.
TEST_F(FileFolder, NamesThatWouldLeaveTheirFolderAreRefused) {
    write("secret", "s");
    write("a/x", "x");
    write("a/..b", "dots in a name are fine");
    String withNul("x");
    withNul.append('\0');
    withNul.append("/../secret");
    struct Case {
        String name;
        char const* message;
    } const cases[] = {
        {String(""), "Error Opening a/"},
        {String(".."), "Error Opening a/.."},
        {String("../secret"), "Error Opening a/../secret"},
        {String("x/../../secret"), "Error Opening a/x/../../secret"},
        {String("x/.."), "Error Opening a/x/.."},
        {String(withNul), "Error Opening a/x"},
        {String("/etc/passwd"), "Error Opening a//etc/passwd"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(thrownMessage([&] {
                      io::FileInputStream s{c.name, String("a")};
                  }),
                  c.message)
            << static_cast<char const*>(c.name);
    // Only a whole .. part is refused: ..b is an ordinary name, and its file starts with d.
    io::FileInputStream fine{String("..b"), String("a")};
    EXPECT_EQ(fine.read(), 'd');
}

TEST_F(FileFolder, FileBytesPositionsAndClose) {
    // The bytes 0, 127, 128 and 255 show that read returns them unsigned; four letters follow,
    // eight bytes in all.
    write("f", std::string("\x00\x7f\x80\xff", 4) + "tail");
    io::FileInputStream s("f");
    EXPECT_EQ(readAll(s), (std::vector<int>{0, 127, 128, 255, 't', 'a', 'i', 'l'}));
    EXPECT_EQ(s.read(), -1);
    s.reset();
    unsigned char buf[16] = {};
    // read(buf, 2, 3) stores from buf[2]. After reset, bytes 0..2 land in buf[2..4], so buf[4]
    // holds the 128 byte and the position becomes 3.
    EXPECT_EQ(s.read(buf, 2, 3), 3);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(buf[4], 128);
    EXPECT_EQ(s.skip(2), 2);   // at 5
    EXPECT_EQ(s.skip(100), 3); // stays at the end (8)
    // From 8, skip(-3) reaches 5, where the file holds a. The read leaves the position at 6, so
    // skip(-100) can only go back 6.
    EXPECT_EQ(s.skip(-3), -3);
    EXPECT_EQ(s.read(), 'a');
    EXPECT_EQ(s.skip(-100), -6); // stops at the start
    // setPos returns the signed distance moved, not the new position: from 0 to 3 gives 3, then
    // from 4 back to 1 gives -3.
    EXPECT_EQ(s.setPos(3), 3);
    EXPECT_EQ(s.read(), 255);
    EXPECT_EQ(s.setPos(1), -3);
    // From position 1, seven bytes remain. A read at the end returns 0, not -1.
    EXPECT_EQ(s.read(buf, 0, 16), 7);
    EXPECT_EQ(s.read(buf, 0, 16), 0);
    // close may be called twice. Afterwards every call reports the end: -1 from read, 0 bytes into
    // a buffer and 0 skipped.
    s.close();
    s.close();
    EXPECT_EQ(s.read(), -1);
    EXPECT_EQ(s.read(buf, 0, 4), 0);
    EXPECT_EQ(s.skip(1), 0);
}

// Only a regular file opens: a folder of that name fails like a missing file, not with a read
// error later.
TEST_F(FileFolder, AFolderIsRefusedAtOpen) {
    fs::create_directory(m_folder.path() / "folder.jig");
    EXPECT_EQ(thrownMessage([] { io::FileInputStream s("folder.jig"); }),
              "Error Opening folder.jig");
}

// A pipe waits for a writer and a device never ends: named like a pack or a picture, both are
// refused at once like a missing file.
TEST_F(FileFolder, PipesAndDevicesAreRefusedWithoutBlocking) {
    special_files::makeFifo((m_folder.path() / "pipe.jig").string());
    special_files::makeLink((m_folder.path() / "zero.png").string(), "/dev/zero");
    for (char const* name : {"pipe.jig", "zero.png"}) {
        std::string message;
        // The message is captured inside the lambda and compared once the call has returned.
        EXPECT_TRUE(special_files::finishesWithoutBlocking(
            {(m_folder.path() / "pipe.jig").string()},
            [&] { message = thrownMessage([&] { io::FileInputStream s(name); }); }))
            << name;
        EXPECT_EQ(message, std::string("Error Opening ") + name);
    }
}

TEST_F(FileFolder, ReadingStopsAtTheSizeAtOpen) {
    write("grows", "abc");
    io::FileInputStream s("grows");
    // Three bytes are appended after opening. Skip and read stop at the 3 bytes present at open,
    // and after reset a full read still gets only 3.
    std::ofstream("grows", std::ios::app) << "def";
    EXPECT_EQ(s.skip(10), 3);
    EXPECT_EQ(s.read(), -1);
    s.reset();
    unsigned char buf[8] = {};
    EXPECT_EQ(s.read(buf, 0, 8), 3);
    EXPECT_EQ(s.read(buf, 0, 8), 0);
}

TEST(ByteArrayInputStream, ReadsBytesAsUnsignedThenEnds) {
    // Bytes come back unsigned: 0xFF reads as 255, never as -1, so it cannot be taken for the end.
    unsigned char data[] = {0x00, 0x41, 0xFF};
    io::ByteArrayInputStream s(data, 3);
    EXPECT_EQ(readAll(s), (std::vector<int>{0, 0x41, 255}));
    s.reset();
    unsigned char buf[12] = {};
    // Only 3 bytes exist, so 3 go to buf[2..4] although 10 were asked for; the count is what was
    // copied.
    EXPECT_EQ(s.read(buf, 2, 10), 3);
    EXPECT_EQ(buf[4], 0xFF);
    EXPECT_EQ(s.read(buf, 0, 10), 0);
    EXPECT_EQ(s.read(), -1);
}

TEST(ByteArrayInputStream, SkipAndSetPosStayWithinTheBytes) {
    unsigned char data[] = {1, 2, 3};
    io::ByteArrayInputStream s(data, 3);
    // After this read the position is 1. skip(10) moves only the 2 bytes left. setPos(1) returns
    // -2, and reading byte 1 leaves the position at 2. setPos(-5) then stops at 0 with -2,
    // skip(-1) at the start moves 0, setPos(99) stops at 3, and skip(-2) comes back to 1, whose
    // byte is 2.
    s.read();
    EXPECT_EQ(s.skip(10), 2);
    EXPECT_EQ(s.setPos(1), -2);
    EXPECT_EQ(s.read(), 2);
    EXPECT_EQ(s.setPos(-5), -2);
    EXPECT_EQ(s.skip(-1), 0);
    EXPECT_EQ(s.setPos(99), 3);
    EXPECT_EQ(s.skip(-2), -2);
    EXPECT_EQ(s.read(), 2);
}

TEST(ByteArrayInputStream, HoldsItsKeeperUntilDestroyed) {
    // The keeper starts with one reference, the test's own. The stream holds a second one while it
    // exists and gives it back when destroyed; release then drops the first.
    auto* keeper = new lang::Object;
    unsigned char data[] = {7};
    {
        io::ByteArrayInputStream s(data, 1, keeper);
        EXPECT_EQ(keeper->refCount(), 2);
    }
    EXPECT_EQ(keeper->refCount(), 1);
    keeper->release();
}

TEST(ByteArrayOutputStream, BufferGrowsToExactlyWhatIsWritten) {
    // A requested size of 0 still gives a 100-byte buffer. It fills to exactly 100 before growing,
    // and the 101st byte grows it to 101, not by a larger step. write keeps only the low byte, so
    // 0x1234 stores 0x34.
    io::ByteArrayOutputStream small(0);
    EXPECT_EQ(small.buffer.length(), 100);
    for (int i = 0; i < 99; ++i)
        small.write(i);
    EXPECT_EQ(small.buffer.length(), 100);
    small.write(99);
    small.write(0x1234); // the low byte
    EXPECT_EQ(small.buffer.length(), 101);
    EXPECT_EQ(small.count, 101);
    EXPECT_EQ(small.buffer[98], 98);
    EXPECT_EQ(small.buffer[100], 0x34);

    // A 500-byte block written into a 100-byte buffer grows it to exactly 500 at once.
    io::ByteArrayOutputStream bulk(100);
    std::vector<unsigned char> block(500, 0xAB);
    bulk.write(block.data(), 500);
    EXPECT_EQ(bulk.buffer.length(), 500);
    EXPECT_EQ(bulk.count, 500);
    EXPECT_EQ(bulk.buffer[499], 0xAB);
}

TEST(ByteArrayOutputStream, StringsAndArraysAppendTheirBytesOnly) {
    // Strings add their bytes without a terminating zero, a ByteArray adds all its bytes including
    // its zero, and empty or null writes add nothing: 2 + 2 + 0 + 0 gives a count of 4.
    io::ByteArrayOutputStream s(4);
    s.writeString(String("ab"));
    lang::ByteArray a(2);
    a[0] = 'c';
    a[1] = 0;
    s.write(a);
    s.write(nullptr, 0);
    s.writeString(String(""));
    ASSERT_EQ(s.count, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(&s.buffer[0]), 4), std::string("abc\0", 4));
}

namespace {

// Collects lines until readLine returns the sEOF object itself. It is compared by address, so a
// real line whose text equals sEOF's single byte 1 is still kept as a line. The guard stops a
// reader that never ends.
std::vector<std::string> lines(std::string const& bytes) {
    io::ByteArrayInputStream s(reinterpret_cast<unsigned char const*>(bytes.data()),
                               int(bytes.size()));
    TRelease<io::Reader> inner(new io::InputStreamReader(&s));
    io::BufferedReader reader(inner);
    std::vector<std::string> result;
    for (int guard = 0; guard < 10000; ++guard) {
        String const& line = reader.readLine();
        if (&line == &io::BufferedReader::sEOF)
            break;
        result.emplace_back(static_cast<char const*>(line), size_t(line.length()));
    }
    return result;
}

} // namespace

TEST(BufferedReader, ReadLineSplitsAtCrCrLfAndLf) {
    using L = std::vector<std::string>;
    std::string const longLine(1023, 'x');
    // A final CR yields one more empty line. LF and CR LF each end one line, no bytes give no
    // lines, and text without a line end is still a line.
    struct Case {
        std::string bytes;
        L expected;
    } const cases[] = {
        {"a\r\nb\n\r", L{"a", "b", ""}},
        {"", L{}},
        {"last", L{"last"}},
        {"\n\n", L{"", ""}},
        {"a\rb", L{"a", "b"}},
        // the CR ends the first buffer fill; its LF arrives with the second
        {longLine + "\r\nz", L{longLine, "z"}},
        {longLine + "\rz", L{longLine, "z"}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(lines(c.bytes), c.expected) << c.bytes.size() << " bytes";
    // sEOF is a one-byte String holding byte 1.
    EXPECT_EQ(io::BufferedReader::sEOF.length(), 1);
    EXPECT_EQ(io::BufferedReader::sEOF.charAt(0), 1);
}

TEST(BufferedReader, ReadAndSkipCrossTheBuffer) {
    // Byte i is i % 251, so any position can be checked from its value.
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i % 251);
    io::ByteArrayInputStream s(reinterpret_cast<unsigned char const*>(bytes.data()),
                               int(bytes.size()));
    TRelease<io::Reader> inner(new io::InputStreamReader(&s));
    io::BufferedReader reader(inner);
    // read then skip(10) leaves the position at 11, and the next read moves it to 12.
    EXPECT_EQ(reader.read(), 0);
    EXPECT_EQ(reader.skip(10), 10); // inside the buffer
    EXPECT_EQ(reader.read(), 11);
    // Beyond the buffer: the distance counts the buffered bytes too.
    EXPECT_EQ(reader.skip(2000), 2000);
    // 12 + 2000 is 2012, which holds 2012 % 251, that is 4.
    EXPECT_EQ(reader.read(), 2012 % 251);
    char buf[2000];
    // After that read the position is 2013, so only 987 bytes remain, fewer than asked. reset then
    // goes back to byte 0.
    EXPECT_EQ(reader.read(buf, 0, 2000), 3000 - 2013);
    EXPECT_EQ(buf[0], char(2013 % 251));
    EXPECT_EQ(reader.read(), -1);
    reader.reset();
    EXPECT_EQ(reader.read(), 0);
}

TEST(Streams, ClassNamesAndTypeTests) {
    unsigned char data[1] = {0};
    io::ByteArrayInputStream in(data, 1);
    io::ByteArrayOutputStream out(1);
    EXPECT_STREQ(in.classname(), "ByteArrayInputStream");
    // typeof answers for the names in the class's own chain, InputStream and Object, but not for
    // OutputStream.
    EXPECT_TRUE(in.typeof("InputStream"));
    EXPECT_TRUE(in.typeof("Object"));
    EXPECT_FALSE(in.typeof("OutputStream"));
    EXPECT_STREQ(out.classname(), "ByteArrayOutputStream");
    EXPECT_TRUE(out.typeof("OutputStream"));
}
