// What tess-makepack says of a picture and of a description, and the category tab it makes:
// a warning leaves the pack made, a refusal leaves nothing written, and the tab has the sample
// categories' look and never replaces anything. Every run has a folder of its own.
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolSupport.h"
#include "tools/common/CategoryTab.h"
#include "tools/makepack/Picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using toolsupport::listing;
using toolsupport::ToolResult;

namespace {

// Encodes a w x h picture at JPEG quality 90 and returns its bytes as a string that
// TempFolder::write can take. Each row is filled byte by byte, 3 * w bytes, so a pixel's three
// bytes all get x / 3 + y: pixel 2 of row 1 is grey 3. The uint8_t cast wraps sums above 255.
std::string jpeg(int w, int h) {
    makepack::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            p.row(y)[x] = uint8_t(x / 3 + y);
    std::vector<uint8_t> bytes = p.encodeJpeg(90);
    return std::string(bytes.begin(), bytes.end());
}

// Reads a whole file into a string so that packs and tabs can be compared byte for byte with
// EXPECT_EQ.
std::string contents(fs::path const& file) {
    std::vector<uint8_t> bytes = toolsupport::readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// What the tool itself said: its lines of standard error (a sanitized build's leak checker may
// add its own).
std::string said(ToolResult const& r) {
    std::string out;
    size_t start = 0;
    // Walks the errors one line at a time and keeps a line, with its newline, only when it begins
    // with the 14 characters "tess-makepack:". A last line without a newline runs to the end of
    // the text. For "tess-makepack: x\nleak\n" the result is "tess-makepack: x\n". A remainder
    // shorter than the prefix never compares equal, so it is dropped.
    while (start < r.errors.size()) {
        size_t end = r.errors.find('\n', start);
        end = end == std::string::npos ? r.errors.size() : end + 1;
        if (r.errors.compare(start, 14, "tess-makepack:") == 0)
            out += r.errors.substr(start, end - start);
        start = end;
    }
    return out;
}

// Runs the tool with the texts, the options and the picture, writing the pack at `pack` inside
// the folder.
ToolResult makePack(TempFolder const& folder, std::string const& picture, std::string const& pack,
                    std::vector<std::string> const& options = {},
                    std::string const& description = "A test") {
    // The tool runs in a fresh scratch folder as its working folder, so nothing it leaves there
    // can show up in the listing of `folder` that the tests check.
    TempFolder scratch;
    // The fixed options come first, then the test's own options, and last the picture and the
    // pack, both as paths inside `folder`.
    std::vector<std::string> args = {"-n", "Name", "-d", description, "-i", "PACK"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(folder.path(picture));
    args.push_back(folder.path(pack));
    return toolsupport::runProgram(TESS_MAKEPACK, args, scratch.path());
}

// Each case makes a JPEG of its size in a new folder and runs the tool. A warning keeps exit code
// 0 and the pack, while a refusal gives exit code 1 and leaves only the picture. A 640 x 480
// picture must make the tool print no line of its own at all.
TEST(MakePackRun, PicturesOfEveryShapeAreWarnedOfOrRefused) {
    struct Case {
        char const* what;
        int w, h;
        int exitCode;
        char const* says; // "" when the tool says nothing
    } const cases[] = {
        {"4:3", 640, 480, 0, ""},
        {"panorama", 2000, 300, 0,
         "warning: the picture is 2000 x 300, far from the board's 4:3 shape: it is played at "
         "640 x 96"},
        {"portrait", 600, 1200, 0, "warning: the picture is 600 x 1200, far from the board's 4:3"},
        {"small", 600, 450, 0, "warning: the picture is 600 x 450, smaller than 640 x 480"},
        {"tiny", 50, 40, 1, "smaller than the smallest puzzle picture, 72 x 54 pixels"},
        {"a sliver", 4000, 100, 1, "which the game plays at 640 x 16"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("pic.jpg", jpeg(c.w, c.h));
        ToolResult const r = makePack(folder, "pic.jpg", "p.jig");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errors;
        // *c.says == 0 tests for the empty string. In that case no tool line is allowed; otherwise
        // the expected text may appear anywhere in the raw standard error.
        if (*c.says == 0)
            EXPECT_EQ(said(r), "");
        else
            EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
        // The two expected listings, with the pack and without it; the exit code picks between
        // them.
        std::set<std::string> const made = {"p.jig", "pic.jpg"}, refused = {"pic.jpg"};
        EXPECT_EQ(listing(folder.path()), c.exitCode == 0 ? made : refused);
    }
}

TEST(MakePackRun, ADescriptionLongerThanTheInformationPanelIsRefused) {
    std::string description;
    // Repeats a 63-character sentence until the text reaches 800 characters: 13 copies, 819
    // characters.
    while (description.size() < 800)
        description += "The old harbour on our last evening, with the boats coming in. ";
    TempFolder folder;
    folder.write("pic.jpg", jpeg(640, 480));
    ToolResult r = makePack(folder, "pic.jpg", "p.jig", {}, description);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("the description does not fit the information panel"),
              std::string::npos)
        << r.errors;
    // The refusal must also say how much to shorten, and the folder must still hold only the
    // picture.
    EXPECT_NE(r.errors.find("shorten it by "), std::string::npos) << r.errors;
    EXPECT_EQ(listing(folder.path()), std::set<std::string>{"pic.jpg"});

    // The first 200 characters of the same text are accepted, so the refusal above came from the
    // length and not from the wording.
    r = makePack(folder, "pic.jpg", "p.jig", {}, description.substr(0, 200));
    EXPECT_EQ(r.exitCode, 0) << r.errors;
}

// A pack made over an existing one says so (a puzzle saved from the old pack starts afresh when
// the picture changed); a new pack, or a refused one that leaves the old pack, says nothing of it.
TEST(MakePackRun, ReplacingAnExistingPackIsSaid) {
    TempFolder folder;
    folder.write("pic.jpg", jpeg(640, 480));
    folder.write("other.jpg", jpeg(800, 600));
    ToolResult r = makePack(folder, "pic.jpg", "p.jig");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(said(r), "");
    // Kept to show that the second run really rewrote the file.
    std::string const first = contents(folder.path("p.jig"));

    r = makePack(folder, "other.jpg", "p.jig");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // The replacement notice, carrying the pack's full path, must be the tool's only line.
    EXPECT_EQ(said(r), "tess-makepack: replaced the existing pack " + folder.path("p.jig") + "\n");
    std::string const second = contents(folder.path("p.jig"));
    EXPECT_NE(second, first);

    // A 50 x 40 picture is refused. The pack from the second run must stay byte for byte as it
    // was, and no replacement may be claimed.
    folder.write("tiny.jpg", jpeg(50, 40));
    r = makePack(folder, "tiny.jpg", "p.jig");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(said(r).find("replaced"), std::string::npos) << r.errors;
    EXPECT_EQ(contents(folder.path("p.jig")), second);
}

// A text that a pack cannot store is refused with the characters it cannot store.
TEST(MakePackRun, TextOutsideWindows1252IsRefusedWithItsCharacters) {
    TempFolder folder;
    folder.write("pic.jpg", jpeg(640, 480));
    // "Kyoto " can be stored but the two characters after it cannot. The message must list each
    // one as its code point followed by the quoted character, separated by a comma, and no pack
    // may be written.
    ToolResult const r = makePack(folder, "pic.jpg", "p.jig", {}, "Kyoto \u4EAC\u90FD");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(said(r).find("U+4EAC \"\u4EAC\", U+90FD \"\u90FD\""), std::string::npos) << r.errors;
    EXPECT_EQ(listing(folder.path()), std::set<std::string>{"pic.jpg"});
}

// The tab the tool makes for a sample category's name is the sample's tab without its icon.
TEST(MakePackRun, ATabMadeForATitleIsTheSampleTabOfThatTitleWithoutItsIcon) {
    // Every folder under the resources' Puzzles folder is taken as a sample category. At least
    // three are required, so a missing or empty folder fails here instead of passing with no
    // cases.
    std::vector<fs::path> samples;
    for (auto const& e : fs::directory_iterator(fs::path(TESS_RESOURCES_DIR) / "Puzzles"))
        if (e.is_directory())
            samples.push_back(e.path());
    ASSERT_GE(samples.size(), 3u);
    for (fs::path const& sample : samples) {
        std::string const name = sample.filename().string();
        SCOPED_TRACE(name);
        TempFolder folder;
        folder.write("pic.jpg", jpeg(640, 480));
        // The pack goes into Puzzles/<sample name>/ inside its own folder, which is where the tool
        // makes a tab titled with the folder's name.
        fs::create_directories(folder.path() / "Puzzles" / name);
        ToolResult const r = makePack(folder, "pic.jpg", "Puzzles/" + name + "/p.jig");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        toolsupport::Rgba8 const made = toolsupport::decodePng(
            toolsupport::readBytes(folder.path() / "Puzzles" / name / "categoryName.png"));
        toolsupport::Rgba8 const shipped =
            toolsupport::decodePng(toolsupport::readBytes(sample / "categoryName.png"));
        // Both tabs are decoded as RGBA. Equal sizes are asserted so that one index, computed
        // below, is valid for both.
        ASSERT_TRUE(made.ok && shipped.ok) << made.error << shipped.error;
        ASSERT_EQ(made.width, shipped.width);
        ASSERT_EQ(made.height, shipped.height);
        // Before the title the sample has its icon and the made tab nothing; from the title on
        // they are the same.
        int differ = 0, iconPixels = 0, titlePixels = 0;
        for (int y = 0; y < made.height; ++y)
            for (int x = 0; x < made.width; ++x) {
                // Byte offset of pixel (x, y) in RGBA rows, computed in size_t. The shipped
                // picture is indexed with made.width, which the asserts above make equal to its
                // own width.
                size_t const at = (size_t(y) * size_t(made.width) + size_t(x)) * 4;
                // Left of kTitleX only alpha is compared. Any visible pixel in the made tab counts
                // as a difference, and each visible pixel in the sample counts as icon.
                if (x < tools::CategoryTab::kTitleX) {
                    differ += made.pixels[at + 3] != 0;
                    iconPixels += shipped.pixels[at + 3] != 0;
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    differ += made.pixels[at + size_t(c)] != shipped.pixels[at + size_t(c)];
                // Counts the made tab's clearly opaque pixels, alpha above 128. This shows a title
                // was drawn, so the equality is not between two empty strips.
                titlePixels += made.pixels[at + 3] > 128;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(iconPixels, 20) << "the sample has its icon there";
        EXPECT_GT(titlePixels, 100) << "the title shows";
    }
}

// Each case prepares the pack's folder and runs the tool with its options. It then checks the exit
// code, the message, the full listing and the tab's bytes.
TEST(MakePackRun, TheCategoryTabIsMadeWhenMissingAndNeverReplaced) {
    using Set = std::set<std::string>;
    struct Case {
        char const* what;
        // Prepares the folder once the pack's parent folder exists and before the run.
        std::function<void(TempFolder const&)> set;
        std::string pack;
        std::vector<std::string> options;
        int exitCode;
        char const* says;
        std::string tab;   // the tab's path
        std::string title; // its title when the tool makes it, else "" (left alone)
        // Expected listing of the whole folder. In these sets folders end in "/" and the link ends
        // in "@".
        Set after;
    };
    // Used by the cases that need nothing prepared.
    auto none = [](TempFolder const&) {};
    // What every Holidays case starts from: the two folders and the picture.
    Set const holidays = {"Puzzles/", "Puzzles/Holidays/", "pic.jpg"};
    // Returns a copy of s with `more` added, leaving the shared set unchanged.
    auto with = [](Set s, std::initializer_list<char const*> more) {
        s.insert(more.begin(), more.end());
        return s;
    };
    std::vector<Case> const cases = {
        {"a new category folder",
         none,
         "Puzzles/Holidays/p.jig",
         {},
         0,
         "made the category's tab",
         "Puzzles/Holidays/categoryName.png",
         "Holidays",
         with(holidays, {"Puzzles/Holidays/p.jig", "Puzzles/Holidays/categoryName.png"})},
        {"a title given",
         none,
         "Puzzles/Holidays/p.jig",
         {"--category-title", "Our summer"},
         0,
         "titled \"Our summer\"",
         "Puzzles/Holidays/categoryName.png",
         "Our summer",
         with(holidays, {"Puzzles/Holidays/p.jig", "Puzzles/Holidays/categoryName.png"})},
        {"a title for a folder elsewhere",
         none,
         "packs/p.jig",
         {"--category-title", "Élan"},
         0,
         "made the category's tab",
         "packs/categoryName.png",
         "Élan",
         {"packs/", "packs/p.jig", "packs/categoryName.png", "pic.jpg"}},
        {"a folder elsewhere",
         none,
         "packs/p.jig",
         {},
         0,
         "",
         "packs/categoryName.png",
         "",
         {"packs/", "packs/p.jig", "pic.jpg"}},
        {"a tab of the player's own",
         [](TempFolder const& f) { f.write("Puzzles/Holidays/categoryName.png", "mine"); },
         "Puzzles/Holidays/p.jig",
         {"--category-title", "Our summer"},
         0,
         "exists and is kept",
         "Puzzles/Holidays/categoryName.png",
         "",
         with(holidays, {"Puzzles/Holidays/p.jig", "Puzzles/Holidays/categoryName.png"})},
        {"a link where the tab goes",
         [](TempFolder const& f) {
             // Puts a link to a file that does not exist where the tab would go. The tool must
             // leave the link as it is and say nothing about it.
             special_files::makeLink(f.path("Puzzles/Holidays/categoryName.png"),
                                     f.path("nowhere.png"));
         },
         "Puzzles/Holidays/p.jig",
         {},
         0,
         "",
         "Puzzles/Holidays/categoryName.png",
         "",
         with(holidays, {"Puzzles/Holidays/p.jig", "Puzzles/Holidays/categoryName.png@"})},
        {"a title that cannot be stored",
         none,
         "Puzzles/Holidays/p.jig",
         {"--category-title", "Ticks ✓"},
         1,
         "the category title",
         "",
         "",
         holidays},
        {"an empty title",
         none,
         "Puzzles/Holidays/p.jig",
         {"--category-title", ""},
         1,
         "the category title is empty",
         "",
         "",
         holidays},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("pic.jpg", jpeg(640, 480));
        // Makes the pack's parent folder before the run. This is why the refused Holidays cases
        // still list Puzzles/ and Puzzles/Holidays/.
        fs::create_directories(folder.path() / fs::path(c.pack).parent_path());
        c.set(folder);
        // Keeps the tab's bytes from before the run, but only when the tab is a regular file. The
        // dangling link is not one, and refused cases have no tab path, so for those nothing is
        // kept or compared.
        std::string const before = c.tab.empty() || !fs::is_regular_file(folder.path(c.tab))
                                       ? ""
                                       : contents(folder.path(c.tab));
        ToolResult const r = makePack(folder, "pic.jpg", c.pack, c.options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errors;
        if (*c.says == 0)
            EXPECT_EQ(said(r), "");
        else
            EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
        EXPECT_EQ(listing(folder.path()), c.after);
        // A tab the tool makes must equal CategoryTab::png of the expected title byte for byte. A
        // tab the tool leaves alone must still hold its earlier bytes.
        if (!c.title.empty()) {
            std::vector<uint8_t> const png = tools::CategoryTab::png(c.title);
            EXPECT_EQ(contents(folder.path(c.tab)), std::string(png.begin(), png.end()));
        } else if (!before.empty()) {
            EXPECT_EQ(contents(folder.path(c.tab)), before);
        }
    }
}

} // namespace
