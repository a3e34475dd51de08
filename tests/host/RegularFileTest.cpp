#include "host/RegularFile.h"
#include "host/MusicModule.h"
#include "host/SoundFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Names a hostile pack or resources folder could hold: none of them is a regular file, and
// none may block or feed bytes without end.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        special_files::makeFifo(m_folder.path("pipe.wav"));
        special_files::makeLink(m_folder.path("zero.png"), "/dev/zero");
        std::filesystem::create_directory(m_folder.path("folder.jig"));
    }
    std::vector<std::string> specials() const {
        return {m_folder.path("pipe.wav"), m_folder.path("zero.png"), m_folder.path("folder.jig"),
                m_folder.path("missing.mod")};
    }
    std::vector<std::string> fifos() const { return {m_folder.path("pipe.wav")}; }

    TempFolder m_folder;
};

TEST_F(SpecialFiles, AreRefusedWithoutBlocking) {
    for (std::string const& path : specials()) {
        bool unblocked = special_files::finishesWithoutBlocking(fifos(), [&] {
            host::RegularFile file;
            EXPECT_FALSE(file.open(path.c_str())) << path;
            std::vector<unsigned char> bytes;
            EXPECT_FALSE(host::RegularFile::readAll(path.c_str(), bytes, 1 << 20)) << path;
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
    std::ofstream(path, std::ios::app) << "efgh";
    char buffer[16] = {};
    EXPECT_EQ(file.size(), 4);
    EXPECT_EQ(file.readAt(0, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "abcd");
    EXPECT_EQ(file.readAt(4, buffer, sizeof buffer), 0);
    EXPECT_EQ(file.readAt(-1, buffer, sizeof buffer), -1);
}

TEST(RegularFile, ReadAllKeepsToItsLimit) {
    TempFolder folder;
    std::string path = folder.write("five.bin", "12345").string();
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(host::RegularFile::readAll(path.c_str(), bytes, 4));
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(host::RegularFile::readAll(path.c_str(), bytes, 5));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
    std::string empty = folder.write("empty.bin", "").string();
    EXPECT_TRUE(host::RegularFile::readAll(empty.c_str(), bytes, 5));
    EXPECT_TRUE(bytes.empty());
}

} // namespace
