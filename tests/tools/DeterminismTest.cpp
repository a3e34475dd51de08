// Two runs of the tool write the same bytes: the folder is made at every build and must not
// change unless the tool does.
#include "ToolSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace toolsupport;

// Runs the tool twice with the same options into sibling folders of one scratch folder, each run
// with its own contact sheet and icons folder. It then compares every output.
TEST(ResourceTool, TwoRunsWriteIdenticalFolders) {
    TempFolder scratch;
    std::filesystem::path first = scratch.path() / "first", second = scratch.path() / "second";
    ToolResult a = runTool({"--out", first.string(), "--contact-sheet",
                            (scratch.path() / "first.png").string(), "--icons",
                            (scratch.path() / "first-icons").string()},
                           scratch.path());
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    ToolResult b = runTool({"--out", second.string(), "--contact-sheet",
                            (scratch.path() / "second.png").string(), "--icons",
                            (scratch.path() / "second-icons").string()},
                           scratch.path());
    ASSERT_EQ(b.exitCode, 0) << b.errors;

    // checksums maps each file's path relative to its folder to a sum, so the two runs' maps
    // compare key by key.
    std::map<std::string, std::uint64_t> sumsA = checksums(first), sumsB = checksums(second);
    // Guards against passing vacuously when a run writes almost nothing.
    EXPECT_GT(sumsA.size(), 100u);
    for (auto const& [file, sum] : sumsA) {
        auto other = sumsB.find(file);
        ASSERT_NE(other, sumsB.end()) << file << " is missing from the second run";
        EXPECT_EQ(sum, other->second) << file << " differs between runs";
    }
    // The loop only finds files missing from the second run. Equal sizes also rule out extra files
    // there.
    EXPECT_EQ(sumsA.size(), sumsB.size());
    EXPECT_EQ(readBytes(scratch.path() / "first.png"), readBytes(scratch.path() / "second.png"))
        << "the contact sheet differs between runs";
    std::map<std::string, std::uint64_t> const iconsA = checksums(scratch.path() / "first-icons");
    EXPECT_FALSE(iconsA.empty());
    EXPECT_EQ(iconsA, checksums(scratch.path() / "second-icons"))
        << "the icons differ between runs";
}

TEST(ResourceTool, RewritingAFolderRemovesPicturesItNoLongerMakes) {
    TempFolder scratch;
    std::filesystem::path out = scratch.path() / "res";
    // Seeds the output with a picture the tool does not make and with a puzzle pack. Each stream
    // closes at the end of its block, so the bytes are on disk before the tool runs.
    std::filesystem::create_directories(out / "img");
    std::filesystem::create_directories(out / "Puzzles" / "Animals");
    { std::ofstream(out / "img" / "retired.png") << "old"; }
    { std::ofstream(out / "Puzzles" / "Animals" / "pack.jig") << "kept"; }
    ToolResult r = runTool({"--out", out.string()}, scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(out / "img" / "retired.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "Puzzles" / "Animals" / "pack.jig"))
        << "puzzle packs are not the tool's to remove";
}

TEST(ResourceTool, RefusesBadArgumentsAndUnwritableFolders) {
    TempFolder scratch;
    struct Case {
        char const* what;
        std::vector<std::string> args;
        int exitCode;
    };
    // A regular file where a folder is needed, so creating blocker/res fails.
    std::string blocker = (scratch.path() / "a-file").string();
    { std::ofstream(blocker) << "x"; }
    // Argument mistakes exit with status 2, and an output folder that cannot be made exits with
    // status 1.
    Case const cases[] = {
        {"no output folder", {}, 2},
        {"unknown option", {"--out", (scratch.path() / "o").string(), "--frobnicate"}, 2},
        {"option without value", {"--out"}, 2},
        {"output below a file", {"--out", blocker + "/res"}, 1},
    };
    for (Case const& c : cases) {
        ToolResult r = runTool(c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
        // Each refusal's error text must name the tool, tess_resgen.
        EXPECT_NE(r.errors.find("tess_resgen"), std::string::npos) << c.what << ": " << r.errors;
    }
}
