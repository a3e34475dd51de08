// The sample puzzle packs that the build writes into the puzzles folder, read the way the game
// reads them: category folders with their labels, pack headers through jighandler::JigInfo, the
// thumbnail and the picture decoded by the game's own image decoders.
#include "ToolSupport.h"

#include "core/ByteArray.h"
#include "core/String.h"
#include "core/TRelease.h"
#include "game/JigInfo.h"
#include "tools/makepack/InformationFit.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;
using namespace toolsupport;

namespace {

// Every helper below lists packs under this folder; each subfolder of it is one category.
fs::path puzzles() {
    return fs::path(TESS_RESOURCES_DIR) / "Puzzles";
}

// directory_iterator yields entries in an unspecified order, so sorting by path makes the order of
// categories and packs, and with it the order of failure messages, the same on every run.
std::vector<fs::path> sorted(std::vector<fs::path> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Only subfolders count as categories; any regular file at the top of the puzzles folder is
// skipped.
std::vector<fs::path> categories() {
    std::vector<fs::path> out;
    for (fs::directory_entry const& e : fs::directory_iterator(puzzles()))
        if (e.is_directory())
            out.push_back(e.path());
    return sorted(out);
}

// Only regular files whose extension is exactly ".jig" count. The comparison is case-sensitive, so
// "a.JIG" is left out, and so is a folder named "b.jig".
std::vector<fs::path> packsIn(fs::path const& category) {
    std::vector<fs::path> out;
    for (fs::directory_entry const& e : fs::directory_iterator(category))
        if (e.is_regular_file() && e.path().extension() == ".jig")
            out.push_back(e.path());
    return sorted(out);
}

// Packs come category by category, sorted within each, so the list is the same on every run.
std::vector<fs::path> allPacks() {
    std::vector<fs::path> out;
    for (fs::path const& c : categories())
        for (fs::path const& p : packsIn(c))
            out.push_back(p);
    return out;
}

// Builds a std::string of exactly length() characters from s.
std::string text(lang::String const& s) {
    return std::string(s, size_t(s.length()));
}

// Plain English: printable ASCII, not empty.
bool plainText(std::string const& s) {
    // Only bytes 32 through 126 pass. A tab, a line feed or any byte of a multibyte UTF-8 sequence
    // fails, whether char is signed or not.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c < 127; });
}

// Reads the four bytes from `at` as a little-endian number, so bytes 10 00 00 00 give 16. The
// caller keeps at + 3 inside b.
std::uint32_t le32(std::vector<std::uint8_t> const& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

} // namespace

// Needs at least three category folders, each holding at least six packs and a label picture that
// decodes, fits 160 by 36, and is visibly drawn on.
TEST(SamplePacks, AtLeastThreeCategoriesOfSixPuzzlesEachWithTheirLabels) {
    std::vector<fs::path> folders = categories();
    ASSERT_GE(folders.size(), 3u);
    for (fs::path const& folder : folders) {
        SCOPED_TRACE(folder.filename().string());
        EXPECT_GE(packsIn(folder).size(), 6u);
        // The tab's label, decoded as the gallery decodes it.
        lang::TRelease<window::Image> label(
            new window::Image(lang::String((folder / "categoryName.png").c_str())));
        ASSERT_TRUE(label->valid());
        EXPECT_LE(label->getWidth(), 160);
        EXPECT_LE(label->getHeight(), 36);
        // Each pixel is 32 bits, and the top byte is read as its alpha. A pixel counts as opaque
        // when that byte exceeds 128.
        std::uint32_t const* px = label->getImageBuffer();
        int opaque = 0;
        for (int i = 0; i < label->getWidth() * label->getHeight(); ++i)
            opaque += (px[i] >> 24) > 128;
        // A 160 by 36 label has 5760 pixels, and more than 200 of them must be opaque, so a blank
        // or fully transparent label fails.
        EXPECT_GT(opaque, 200) << "the label shows its name";
    }
}

TEST(SamplePacks, EveryPackReadsWithItsThumbnailAndPicture) {
    std::vector<fs::path> packs = allPacks();
    // Three categories of six packs each give the 18 required here. An ASSERT failure inside the
    // loop ends the whole test, not just that pack.
    ASSERT_GE(packs.size(), 18u);
    for (fs::path const& file : packs) {
        SCOPED_TRACE(file.string());
        lang::String path(file.c_str());
        jighandler::JigInfo info;
        ASSERT_TRUE(info.ReadInfo(path));
        EXPECT_EQ(info.version, 5);
        EXPECT_TRUE(plainText(text(info.name))) << text(info.name);
        EXPECT_TRUE(plainText(text(info.description))) << text(info.description);
        EXPECT_TRUE(plainText(text(info.packName)));
        EXPECT_GE(info.packID.length(), 4) << "the identity keys the picture";
        EXPECT_NE(info.pictureKey, 0u);

        lang::TRelease<window::Image> thumb(info.ReadThumb(path));
        // The null check comes before valid(), so a thumbnail that could not be read fails the
        // test without a null dereference.
        ASSERT_TRUE(thumb && thumb->valid());
        EXPECT_LE(thumb->getWidth(), 124);
        EXPECT_LE(thumb->getHeight(), 92);
        // Together with the limits above, the thumbnail must be 120 to 124 wide and at most 92
        // high.
        EXPECT_GE(thumb->getWidth(), 120) << "a 4:3 picture fills the thumbnail's width";

        lang::TRelease<window::Image> picture(info.ReadJPEG(path));
        ASSERT_TRUE(picture && picture->valid());
        EXPECT_GE(picture->getWidth(), 1024);
        EXPECT_GE(picture->getHeight(), 768);
        // Width * 3 == height * 4 tests 4:3 in integers. 1024 by 768 gives 3072 == 3072, while
        // 1280 by 800 gives 3840 against 3200 and fails.
        EXPECT_EQ(picture->getWidth() * 3, picture->getHeight() * 4) << "4:3";
    }
}

// Copies the four texts read from each pack's header into the pack tool's contents record, with
// hasPackName set. No line may run over the panel, and refusal() explains any failure.
TEST(SamplePacks, EveryPacksTextsFitTheInformationPanel) {
    for (fs::path const& file : allPacks()) {
        SCOPED_TRACE(file.string());
        jighandler::JigInfo info;
        ASSERT_TRUE(info.ReadInfo(lang::String(file.c_str())));
        makepack::PackContents c;
        c.name = text(info.name);
        c.description = text(info.description);
        c.packID = text(info.packID);
        c.packName = text(info.packName);
        c.hasPackName = true;
        makepack::InformationFit const fit(c);
        EXPECT_EQ(fit.linesOver(), 0) << fit.refusal();
    }
}

// The game refuses a chunk over 2 MiB; every chunk of every pack stays within it.
TEST(SamplePacks, EveryChunkFitsTheGamesLimit) {
    // Each pack is an 8-byte file header starting with "JIGC", then chunks. Each chunk has an
    // 8-byte head whose second four bytes give the little-endian length of its data.
    for (fs::path const& file : allPacks()) {
        std::vector<std::uint8_t> bytes = readBytes(file);
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(std::memcmp(bytes.data(), "JIGC", 4), 0) << file;
        std::size_t at = 8;
        int chunks = 0;
        // Stops once fewer than 8 bytes remain. For a file of 8 + (8 + 100) bytes, `at` goes from
        // 8 to 116, which equals the size.
        while (at + 8 <= bytes.size()) {
            std::uint32_t length = le32(bytes, at + 4);
            EXPECT_LE(length, 2097152u) << file << " chunk at " << at;
            at += 8 + length;
            ++chunks;
        }
        // A chunk length that runs past the end, or 1 to 7 trailing bytes, leaves `at` different
        // from the file size.
        EXPECT_EQ(at, bytes.size()) << file << " ends inside a chunk";
        EXPECT_GE(chunks, 7) << file;
    }
}

// Some pictures may become the desktop picture and some may not, so that the completed panel
// shows both of its layouts.
TEST(SamplePacks, SomePicturesMayBecomeTheDesktopPictureAndSomeMayNot) {
    // Counts packs by their desktopPicture flag, and both counts must be non-zero.
    int allowed = 0, refused = 0;
    for (fs::path const& file : allPacks()) {
        jighandler::JigInfo info;
        ASSERT_TRUE(info.ReadInfo(lang::String(file.c_str())));
        (info.desktopPicture ? allowed : refused)++;
    }
    EXPECT_GT(allowed, 0);
    EXPECT_GT(refused, 0);
}

// Runs the generator twice, into two folders within one scratch folder. The two maps of checksums
// from checksums() must be equal and hold at least 22 entries.
TEST(SamplePacks, TwoRunsWriteIdenticalPacks) {
    TempFolder scratch;
    fs::path first = scratch.path() / "first", second = scratch.path() / "second";
    for (fs::path const& out : {first, second}) {
        ToolResult r = runProgram(TESS_PUZZLEGEN_PATH,
                                  {"--out", out.string(), "--sheet", (out / "sheet.png").string()},
                                  scratch.path());
        ASSERT_EQ(r.exitCode, 0) << r.errors;
    }
    std::map<std::string, std::uint64_t> a = checksums(first), b = checksums(second);
    EXPECT_GE(a.size(), 22u);
    EXPECT_EQ(a, b);
}

TEST(SamplePacks, ToolRefusesBadArguments) {
    TempFolder scratch;
    // Three cases: no arguments, "--out" without its value, and an unknown option. Each must exit
    // with status 2 and a message that names the tool.
    std::vector<std::vector<std::string>> cases = {{}, {"--out"}, {"--frobnicate"}};
    for (auto const& args : cases) {
        ToolResult r = runProgram(TESS_PUZZLEGEN_PATH, args, scratch.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.errors.find("tess_puzzlegen"), std::string::npos) << r.errors;
    }
}
