/*
 * Checks that RegularFile opens only regular files and never blocks on a FIFO, and that the sound
 * and module loaders refuse the same names. It also checks that reads stop at the size seen at
 * open, and that a file's stamp follows its size and modification time. readAll must honour its
 * byte limit. replaceAll must write a whole new file in place of any existing entry, link
 * included, and leave no temporary file on failure.
 */
#include "host/RegularFile.h"
#include "host/MusicModule.h"
#include "host/SoundFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Names a hostile pack or resources folder could hold: none of them is a regular file, and
// none may block or feed bytes without end.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A FIFO named like a sound, a link to /dev/zero named like a picture, and a folder named
        // like a pack.
        special_files::makeFifo(m_folder.path("pipe.wav"));
        special_files::makeLink(m_folder.path("zero.png"), "/dev/zero");
        std::filesystem::create_directory(m_folder.path("folder.jig"));
    }
    std::vector<std::string> specials() const {
        // A missing name joins the three special entries, so a file that is not there must be
        // refused in the same way.
        return {m_folder.path("pipe.wav"), m_folder.path("zero.png"), m_folder.path("folder.jig"),
                m_folder.path("missing.mod")};
    }
    std::vector<std::string> fifos() const { return {m_folder.path("pipe.wav")}; }

    TempFolder m_folder;
};

TEST_F(SpecialFiles, AreRefusedWithoutBlocking) {
    for (std::string const& path : specials()) {
        // Each path runs on its own, so a blocking case names the path that blocked.
        bool unblocked = special_files::finishesWithoutBlocking(fifos(), [&] {
            host::RegularFile file;
            EXPECT_FALSE(file.open(path.c_str())) << path;
            std::vector<unsigned char> bytes;
            // The limit is 1 << 20 = 1048576 bytes; /dev/zero would pass any limit, so the read
            // must be refused before it starts, not cut short.
            EXPECT_FALSE(host::RegularFile::readAll(path.c_str(), bytes, 1 << 20)) << path;
            // A failed read must leave the vector empty, not part filled.
            EXPECT_TRUE(bytes.empty()) << path;
            EXPECT_EQ(host::SoundFile::open(path.c_str()), nullptr) << path;
            EXPECT_EQ(host::MusicModule::load(path.c_str(), 44100), nullptr) << path;
        });
        EXPECT_TRUE(unblocked) << path;
    }
}

TEST(RegularFile, ReadsStopAtTheSizeAtOpen) {
    TempFolder folder;
    std::string path = folder.write("grows.bin", "abcd").string();
    host::RegularFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    // Four bytes are appended after open; the file still reports the 4 it had when opened.
    std::ofstream(path, std::ios::app) << "efgh";
    char buffer[16] = {};
    EXPECT_EQ(file.size(), 4);
    // readAt returns the count read, 4 of a 16-byte buffer; the zeroed buffer ends the string
    // after abcd.
    EXPECT_EQ(file.readAt(0, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "abcd");
    // An offset at the size reads 0 bytes, and a negative offset gives -1.
    EXPECT_EQ(file.readAt(4, buffer, sizeof buffer), 0);
    EXPECT_EQ(file.readAt(-1, buffer, sizeof buffer), -1);
}

// The stamp of a file stays while the file does, and moves with its size or its modification
// time.
TEST(RegularFile, TheStampChangesWithTheFile) {
    TempFolder folder;
    std::string const path = folder.write("pack.jig", "abcd").string();
    // Each call opens the file anew, so the stamp reflects the file as it is at that moment.
    auto stampOf = [&] {
        host::RegularFile file;
        EXPECT_TRUE(file.open(path.c_str()));
        return file.stamp();
    };
    host::RegularFile::Stamp const first = stampOf();
    EXPECT_EQ(first.size, 4);
    // Two opens of an unchanged file must give equal stamps.
    EXPECT_EQ(stampOf(), first) << "untouched";
    // The same size, written a second later.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "wxyz";
    // With the size unchanged, only the later modification time can make the second stamp differ.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(1));
    host::RegularFile::Stamp const second = stampOf();
    EXPECT_EQ(second.size, 4);
    EXPECT_NE(second, first);
    std::ofstream(path, std::ios::binary | std::ios::app) << "!";
    // One appended byte raises the size from 4 to 5.
    EXPECT_EQ(stampOf().size, 5);
    host::RegularFile closed;
    // A RegularFile with nothing opened gives a default Stamp.
    EXPECT_EQ(closed.stamp(), host::RegularFile::Stamp()) << "no file, no stamp";
}

TEST(RegularFile, ReadAllKeepsToItsLimit) {
    TempFolder folder;
    std::string path = folder.write("five.bin", "12345").string();
    std::vector<unsigned char> bytes;
    // A limit of 4 is below the 5-byte size, so the read fails and leaves nothing.
    EXPECT_FALSE(host::RegularFile::readAll(path.c_str(), bytes, 4));
    EXPECT_TRUE(bytes.empty());
    // A limit equal to the size is enough.
    ASSERT_TRUE(host::RegularFile::readAll(path.c_str(), bytes, 5));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
    std::string empty = folder.write("empty.bin", "").string();
    // An empty file reads as success; bytes held "12345" before, so readAll must also clear what
    // it was given.
    EXPECT_TRUE(host::RegularFile::readAll(empty.c_str(), bytes, 5));
    EXPECT_TRUE(bytes.empty());
}

// Reads a file's bytes whole in binary mode, so the embedded NUL below survives.
std::string contents(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RegularFile, ReplaceAllWritesAWholeNewFileOrNothing) {
    TempFolder folder;
    // The embedded NUL gives a length of 5, so the write must go by size, not by string end.
    std::string const bytes("ab\0cd", 5);
    // A new name, then an old file of other contents.
    std::string fresh = folder.path("fresh.jpeg");
    ASSERT_TRUE(host::RegularFile::replaceAll(fresh.c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(contents(fresh), bytes);
    std::string old = folder.write("old.jpeg", "a much longer old picture").string();
    // The old file is 25 bytes long, and after replacement only the 5 new bytes remain, with
    // nothing from the old tail.
    ASSERT_TRUE(host::RegularFile::replaceAll(old.c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(contents(old), bytes);
    // A replaced file ends up with mode 0644.
    EXPECT_EQ(std::filesystem::status(old).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));

    // A planted link is replaced, not followed: its target keeps its bytes.
    std::string target = folder.write("target.txt", "keep me").string();
    std::string link = folder.path("link.jpeg");
    special_files::makeLink(link, target);
    ASSERT_TRUE(host::RegularFile::replaceAll(link.c_str(), bytes.data(), bytes.size()));
    // The link entry itself becomes a regular file holding the bytes.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contents(link), bytes);
    EXPECT_EQ(contents(target), "keep me");

    // A folder in the way, or a missing folder: false, and nothing is left behind.
    std::filesystem::create_directory(folder.path("taken.jpeg"));
    // A directory holding the name, and a name whose parent folder does not exist.
    for (std::string const& path :
         {folder.path("taken.jpeg"), folder.path("missing/picture.jpeg")}) {
        EXPECT_FALSE(host::RegularFile::replaceAll(path.c_str(), bytes.data(), bytes.size()))
            << path;
    }
    // An empty path also fails.
    EXPECT_FALSE(host::RegularFile::replaceAll("", bytes.data(), bytes.size()));
    int entries = 0;
    for (auto const& e : std::filesystem::directory_iterator(folder.path())) {
        (void)e;
        ++entries;
    }
    // Five entries remain, so a failed replace leaves no temporary file behind.
    EXPECT_EQ(entries, 5) << "fresh, old, target, link and the folder; no temporary file";
}

} // namespace
