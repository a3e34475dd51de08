// The tools never destroy their input and never leave debris: an output that is an input, or
// that exists and is not a regular file, is refused before anything is written; inputs must
// be regular files; temporary files go on every failure, signals included. Every case runs in
// a folder of its own, listed afterwards.
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolSupport.h"
#include "tools/common/OutputFile.h"
#include "tools/makepack/Picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using toolsupport::listing;

namespace {

// Reads the whole file into a string, so it can be compared with the text that was written.
std::string contents(fs::path const& file) {
    std::vector<uint8_t> bytes = toolsupport::readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// The smallest picture the tool takes.
std::string jpegPicture() {
    // Fills 3 * 72 bytes of each of the 54 rows with x + y. Each byte wraps at 256, so the picture
    // is not flat before encodeJpeg(90) turns it into a JPEG.
    makepack::Picture p(72, 54);
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 3 * 72; ++x)
            p.row(y)[x] = uint8_t(x + y);
    std::vector<uint8_t> jpeg = p.encodeJpeg(90);
    return std::string(jpeg.begin(), jpeg.end());
}

// Appends one chunk: the data length as four big-endian bytes, the four-character type, the data,
// then a CRC-32 over type and data, also big-endian. An empty chunk therefore adds 12 bytes.
void appendChunk(std::string& png, char const* type, std::string const& data) {
    std::string chunk = std::string(type, 4) + data;
    // The one-value loop writes the length most significant byte first, so 13 becomes 00 00 00 0D.
    for (uint32_t v : {uint32_t(data.size())})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += char(v >> shift);
    png += chunk;
    uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<Bytef const*>(chunk.data()), uInt(chunk.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        png += char(crc >> shift);
}

// A PNG whose header claims width x height, with no picture data at all.
std::string pngClaiming(uint32_t width, uint32_t height) {
    // Width and height go in big-endian, followed by five fixed header bytes copied as they stand.
    std::string header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char(v >> shift);
    header += std::string("\x08\x02\0\0\0", 5);
    std::string png = "\x89PNG\r\n\x1A\n";
    appendChunk(png, "IHDR", header);
    // The IDAT chunk is empty, so the file stays tiny. Any refusal must come from the size the
    // header claims, here 16384 * 16384 = 268435456 pixels.
    appendChunk(png, "IDAT", "");
    appendChunk(png, "IEND", "");
    return png;
}

// One run of a tool in a fresh case folder: `set` prepares the folder, the tool runs with the
// arguments (where "@" stands for the case folder's path) and must fail with a message that
// holds `message`, leaving the folder as `after` lists it.
struct Case {
    char const* name;
    std::function<void(TempFolder const&)> set;
    std::vector<std::string> args;
    char const* message;
    // `after` uses listing's names as the cases show them: a trailing "/" for a folder, "@" for a
    // link, "|" for a pipe, and a path like "sub/a" for files in subfolders.
    std::set<std::string> after;
};

// Only a leading "@" is replaced, so "@/pic.jpg" becomes the folder's path followed by "/pic.jpg".
// "/dev/zero" and "-n" pass unchanged. Each argument is copied by value so it can be rewritten.
std::vector<std::string> expand(std::vector<std::string> const& args, TempFolder const& folder) {
    std::vector<std::string> out;
    for (std::string a : args) {
        if (!a.empty() && a[0] == '@')
            a = folder.path().string() + a.substr(1);
        out.push_back(a);
    }
    return out;
}

void runRefused(char const* program, Case const& c) {
    // The folder holding the case's files is separate from the scratch folder given to runProgram,
    // so only the files the case set up appear in the listing being checked.
    TempFolder folder, scratch;
    c.set(folder);
    std::vector<std::string> fifos;
    // Names ending in "|" are pipes, and their paths without the mark go to
    // finishesWithoutBlocking with the run. The run must finish for that check to pass.
    for (std::string const& name : listing(folder.path()))
        if (name.back() == '|')
            fifos.push_back(folder.path(name.substr(0, name.size() - 1)));
    toolsupport::ToolResult result;
    EXPECT_TRUE(special_files::finishesWithoutBlocking(fifos, [&] {
        result = toolsupport::runProgram(program, expand(c.args, folder), scratch.path());
    })) << c.name;
    // Every refusal in these tables exits with status 1. The listing check below then shows that
    // no output and no temporary file were left.
    EXPECT_EQ(result.exitCode, 1) << c.name << ": " << result.errors;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.name << ": " << result.errors;
    EXPECT_EQ(listing(folder.path()), c.after) << c.name;
}

// Fixed name, description and identity options shared by every makepack run. packArgs appends the
// picture and then the output as the last two arguments.
std::vector<std::string> const kPackTexts = {"-n", "Name", "-d", "Description", "-i", "PACK"};

std::vector<std::string> packArgs(std::string picture, std::string output) {
    std::vector<std::string> args = kPackTexts;
    args.push_back(std::move(picture));
    args.push_back(std::move(output));
    return args;
}

TEST(MakePackOutput, RefusesToReplaceItsInputOrASpecialFile) {
    std::string const picture = jpegPicture();
    // Each setup writes the JPEG as pic.jpg and then runs `more`. `picture` is captured by
    // reference, which holds because every case runs before this test returns.
    auto withPicture = [&](std::function<void(TempFolder const&)> more) {
        return [&picture, more](TempFolder const& f) {
            f.write("pic.jpg", picture);
            more(f);
        };
    };
    auto nothing = [](TempFolder const&) {};
    std::vector<Case> const cases = {
        {"the same path",
         withPicture(nothing),
         packArgs("@/pic.jpg", "@/pic.jpg"),
         "is the input",
         {"pic.jpg"}},
        {"the same file by another path",
         withPicture([](TempFolder const& f) { fs::create_directory(f.path("sub")); }),
         packArgs("@/pic.jpg", "@/sub/../pic.jpg"),
         "is the input",
         {"pic.jpg", "sub/"}},
        {"a hard link to the input",
         withPicture([](TempFolder const& f) {
             // A hard link is another name for the same file, so the tool has to recognise it as
             // the input by more than its path.
             fs::create_hard_link(f.path("pic.jpg"), f.path("hard.jig"));
         }),
         packArgs("@/pic.jpg", "@/hard.jig"),
         "is the input",
         {"hard.jig", "pic.jpg"}},
        {"a link to the input",
         withPicture([](TempFolder const& f) {
             // A symbolic link named like an output but pointing at the input must be refused as
             // the input, and it must still be a link afterwards.
             special_files::makeLink(f.path("link.jig"), f.path("pic.jpg"));
         }),
         packArgs("@/pic.jpg", "@/link.jig"),
         "is the input",
         {"link.jig@", "pic.jpg"}},
        {"a pipe as the output",
         withPicture([](TempFolder const& f) { special_files::makeFifo(f.path("out.jig")); }),
         packArgs("@/pic.jpg", "@/out.jig"),
         "not a regular file",
         {"out.jig|", "pic.jpg"}},
        {"a folder as the output",
         withPicture([](TempFolder const& f) { fs::create_directory(f.path("out.jig")); }),
         packArgs("@/pic.jpg", "@/out.jig"),
         "not a regular file",
         {"out.jig/", "pic.jpg"}},
        {"a link to a device as the output",
         withPicture(
             [](TempFolder const& f) { special_files::makeLink(f.path("null.jig"), "/dev/null"); }),
         packArgs("@/pic.jpg", "@/null.jig"),
         "other than a regular file",
         {"null.jig@", "pic.jpg"}},
        {"a device as the input",
         nothing,
         packArgs("/dev/zero", "@/out.jig"),
         "not a regular file",
         {}},
        {"a pipe as the input",
         [](TempFolder const& f) { special_files::makeFifo(f.path("pic.jpg")); },
         packArgs("@/pic.jpg", "@/out.jig"),
         "not a regular file",
         {"pic.jpg|"}},
        {"a picture beyond the budget",
         [](TempFolder const& f) { f.write("big.png", pngClaiming(16384, 16384)); },
         packArgs("@/big.png", "@/out.jig"),
         "M pixels in all",
         {"big.png"}},
    };
    // runRefused checks only with EXPECT, so one failing case is reported under its name and the
    // remaining cases still run.
    for (Case const& c : cases)
        runRefused(TESS_MAKEPACK, c);

    // The input is intact after being offered as the output.
    TempFolder folder, scratch;
    // The exit status of this run is not checked; only the picture's bytes after it matter.
    folder.write("pic.jpg", picture);
    toolsupport::runProgram(TESS_MAKEPACK, packArgs(folder.path("pic.jpg"), folder.path("pic.jpg")),
                            scratch.path());
    EXPECT_EQ(contents(folder.path("pic.jpg")), picture);
}

// A link to a regular file in a subfolder is written through. The link stays a link, and its
// target now starts with "JIGC".
TEST(MakePackOutput, ALinkToARegularFileIsWrittenThrough) {
    TempFolder folder, scratch;
    folder.write("pic.jpg", jpegPicture());
    folder.write("packs/real.jig", "old");
    special_files::makeLink(folder.path("link.jig"), folder.path("packs/real.jig"));
    toolsupport::ToolResult result = toolsupport::runProgram(
        TESS_MAKEPACK, packArgs(folder.path("pic.jpg"), folder.path("link.jig")), scratch.path());
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(listing(folder.path()),
              (std::set<std::string>{"link.jig@", "packs/", "packs/real.jig", "pic.jpg"}));
    EXPECT_EQ(contents(folder.path("packs/real.jig")).substr(0, 4), "JIGC");
}

// The same refusals for the archive tool: the strings file or an item offered as the output, a
// folder or a pipe as the output, and a pipe as the strings file.
TEST(ResArchiveOutput, RefusesToReplaceItsInputOrASpecialFile) {
    auto strings = [](TempFolder const& f) { f.write("s.txt", "1\tOne\n"); };
    auto items = [](TempFolder const& f) { f.write("items/a", "A"); };
    std::vector<Case> const cases = {
        {"the strings file",
         strings,
         {"--strings", "@/s.txt", "@/s.txt"},
         "is the input",
         {"s.txt"}},
        {"an item",
         items,
         {"--items", "@/items", "@/items/a"},
         "is the input",
         {"items/", "items/a"}},
        {"a folder as the output",
         [](TempFolder const& f) { fs::create_directory(f.path("outdir.res")); },
         {"@/outdir.res"},
         "not a regular file",
         {"outdir.res/"}},
        {"a pipe as the output",
         [](TempFolder const& f) { special_files::makeFifo(f.path("out.res")); },
         {"@/out.res"},
         "not a regular file",
         {"out.res|"}},
        {"a pipe as the strings file",
         [](TempFolder const& f) { special_files::makeFifo(f.path("s.txt")); },
         {"--strings", "@/s.txt", "@/out.res"},
         "not a regular file",
         {"s.txt|"}},
    };
    for (Case const& c : cases)
        runRefused(TESS_RESARCHIVE, c);
}

// A process that dies by a signal while its temporary file exists leaves no trace of it.
TEST(OutputFile, SignalsRemoveTheTemporaryFile) {
    // For each signal, a forked child makes an OutputFile, writes three bytes and raises the
    // signal. The parent checks that the child died of that signal and that the folder is empty.
    for (int signal : {SIGINT, SIGTERM}) {
        TempFolder folder;
        std::string path = folder.path("killed.jig");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                tools::OutputFile out(path, {});
                out.write({1, 2, 3});
                raise(signal);
            } catch (...) {
            }
            // If the signal did not end the process, the child exits with 99. WIFSIGNALED is then
            // false, so the check below fails.
            _exit(99); // not reached when the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An empty folder means the temporary file was gone before the process ended and the
        // target was never created.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(listing(folder.path()), std::set<std::string>()) << signal;
    }
}

// Covers three cases: a commit that throws because a folder took the name, an OutputFile dropped
// without commit, and a successful commit. Only the committed file and the folder may remain.
TEST(OutputFile, FailuresRemoveTheTemporaryFile) {
    TempFolder folder;
    {
        // The rename fails: a folder took the name meanwhile.
        tools::OutputFile out(folder.path("x.res"), {});
        out.write({1});
        fs::create_directory(folder.path("x.res"));
        // Leaving the block destroys `out`, and the listing below shows that its temporary file
        // went with it.
        EXPECT_THROW(out.commit(), std::runtime_error);
    }
    {
        // Abandoned without commit, as when a check after writing fails.
        tools::OutputFile out(folder.path("y.res"), {});
        out.write({1});
    }
    // Neither temporary file is left, and y.res was never created.
    EXPECT_EQ(listing(folder.path()), std::set<std::string>{"x.res/"});
    tools::OutputFile out(folder.path("z.res"), {});
    out.write({7});
    out.commit();
    EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"x.res/", "z.res"}));
}

// commitNew must return false and leave alone whatever took the name after writing began: a file,
// a folder or a dangling link. In every case the temporary file is removed.
TEST(OutputFile, ANewFileNeverReplacesWhatTookItsNameMeanwhile) {
    struct Case {
        char const* what;
        std::function<void(TempFolder const&)> meanwhile;
        bool written;
        std::set<std::string> after;
    };
    std::vector<Case> const cases = {
        {"nothing", [](TempFolder const&) {}, true, {"new.png"}},
        {"a file", [](TempFolder const& f) { f.write("new.png", "mine"); }, false, {"new.png"}},
        {"a folder",
         [](TempFolder const& f) { fs::create_directory(f.path("new.png")); },
         false,
         {"new.png/"}},
        {"a dangling link",
         [](TempFolder const& f) { special_files::makeLink(f.path("new.png"), f.path("gone")); },
         false,
         {"new.png@"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        tools::OutputFile out(folder.path("new.png"), {});
        out.write({'P', 'N', 'G'});
        c.meanwhile(folder);
        EXPECT_EQ(out.commitNew(), c.written);
        EXPECT_EQ(listing(folder.path()), c.after) << "and no temporary file";
        // When the name holds a regular file, its bytes show whose it is: "PNG" when commitNew
        // wrote it, "mine" when the meanwhile file stayed.
        if (fs::is_regular_file(folder.path("new.png"))) {
            EXPECT_EQ(contents(folder.path("new.png")), c.written ? "PNG" : "mine");
        }
    }
}

} // namespace
