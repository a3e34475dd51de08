// tess-makepack: makes a puzzle pack file (".jig") from a JPEG or PNG picture.
#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"
#include "tools/makepack/CategoryTabFile.h"
#include "tools/makepack/InformationFit.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "tools/makepack/PictureShape.h"
#include "window/PictureBudget.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <getopt.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Printed only for --help; error messages point the person here with "(see --help)" instead of
// printing it.
char const kUsage[] =
    "usage: tess-makepack --name TEXT --description TEXT --pack-id TEXT [options] PICTURE "
    "OUTPUT.jig\n"
    "\n"
    "Makes a puzzle pack file from a JPEG or PNG picture: the picture as a baseline JPEG (a\n"
    "baseline JPEG is kept as it is, anything else is encoded) and a thumbnail of at most\n"
    "124 x 92 pixels. Texts are UTF-8 and are stored as Windows-1252.\n"
    "\n"
    "The game plays a picture within 640 x 480, scaled down with its shape kept: a picture far\n"
    "from 4:3 or smaller than 640 x 480 gives a smaller puzzle (a warning says so), and one\n"
    "played smaller than 72 x 54 is refused. A description that does not fit the game's\n"
    "information panel is refused, with how much to shorten it.\n"
    "\n"
    "An existing OUTPUT is replaced, and the tool says so.\n"
    "\n"
    "When OUTPUT goes into a category folder (a folder inside the game's Puzzles folder) that\n"
    "has no categoryName.png, the category's tab picture is made there, titled with the\n"
    "folder's name or --category-title; an existing one is never replaced.\n"
    "\n"
    "  -n, --name TEXT          the puzzle's display name\n"
    "  -d, --description TEXT   the puzzle's description\n"
    "  -i, --pack-id TEXT       the identity of the pack the puzzle belongs to\n"
    "  -p, --pack-name TEXT     the pack's name (the game shows the identity without one)\n"
    "      --desktop-picture    the picture may become the desktop picture\n"
    "      --category-title TEXT  the title on the category's tab, when it is made (a long\n"
    "                           title is set smaller to fit); with it, a tab is made in any\n"
    "                           folder that has none\n"
    "      --format-version N   5 (the default) or 4, which stores the picture unchanged\n"
    "  -q, --quality N          JPEG quality, 1 to 100, of the thumbnail and of a picture\n"
    "                           that is encoded (default 90)\n"
    "  -h, --help               this text\n";

// A whole decimal number within [low, high], or a thrown message naming the option.
int number(char const* text, char const* option, int low, int high) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Each of these is refused alike: overflow (errno), no digits (end == text), anything after
    // the digits (*end), or a value out of range. For example, "90x" stops at 'x', and "0" is
    // below --quality's 1.
    if (errno || end == text || *end || value < low || value > high)
        throw std::runtime_error(std::string(option) + " takes a number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    // The range check above makes this narrowing to int exact.
    return int(value);
}

// Codes for the options that have no short letter; they start at 256, so none of them equals a
// short option's letter.
enum LongOnly { kDesktopPicture = 256, kFormatVersion, kCategoryTitle };

// What the command line asks for besides the pack's contents.
struct Command {
    std::string picture;
    std::string output;
    // Unset unless --category-title is given; it is passed as it stands to CategoryTabFile.
    std::optional<std::string> categoryTitle;
};

// Fills request and command from the arguments; false after --help.
bool parse(int argc, char** argv, makepack::PackRequest& request, Command& command) {
    // Options with a short letter return that letter, and the others return their LongOnly code;
    // the final all-null entry ends the table, as getopt_long requires.
    option const options[] = {
        {"name", required_argument, nullptr, 'n'},
        {"description", required_argument, nullptr, 'd'},
        {"pack-id", required_argument, nullptr, 'i'},
        {"pack-name", required_argument, nullptr, 'p'},
        {"desktop-picture", no_argument, nullptr, kDesktopPicture},
        {"format-version", required_argument, nullptr, kFormatVersion},
        {"category-title", required_argument, nullptr, kCategoryTitle},
        {"quality", required_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    // Only the three required options set these flags; a repeated option overwrites the earlier
    // value.
    bool named = false, described = false, identified = false;
    // The colons in the short-option string mark the letters that take an argument; getopt_long
    // returns '?' for an unknown option or a missing argument, and that falls to default.
    for (int c; (c = getopt_long(argc, argv, "n:d:i:p:q:h", options, nullptr)) != -1;) {
        switch (c) {
        case 'n':
            request.name = optarg;
            named = true;
            break;
        case 'd':
            request.description = optarg;
            described = true;
            break;
        case 'i':
            request.packID = optarg;
            identified = true;
            break;
        case 'p':
            request.packName = optarg;
            // Set whatever the text is, so an empty --pack-name still counts as given.
            request.hasPackName = true;
            break;
        case kDesktopPicture:
            request.desktopPicture = true;
            break;
        case kFormatVersion:
            request.version = number(optarg, "--format-version", 4, 5);
            break;
        case kCategoryTitle:
            command.categoryTitle = optarg;
            break;
        case 'q':
            request.quality = number(optarg, "--quality", 1, 100);
            break;
        case 'h':
            std::fputs(kUsage, stdout);
            // Returns at once: later options are not parsed and the required ones are not checked,
            // so main exits with 0 having made nothing.
            return false;
        default:
            throw std::runtime_error("unknown option (see --help)");
        }
    }
    // Checked only after every option has been read, so the options may come in any order.
    if (!named || !described || !identified)
        throw std::runtime_error("--name, --description and --pack-id are required (see --help)");
    // optind is the first argument not taken as an option; GNU getopt_long moves operands after
    // the options, so PICTURE and OUTPUT may also come first.
    if (argc - optind != 2)
        throw std::runtime_error("give one picture and one output file (see --help)");
    command.picture = argv[optind];
    command.output = argv[optind + 1];
    return true;
}

// Warnings go to stderr and do not change the exit status.
void warn(std::string const& what) {
    std::fprintf(stderr, "tess-makepack: warning: %s\n", what.c_str());
}

// Makes the pack, and the category tab when one is wanted; everything is checked before the
// first file is written.
void makePack(makepack::PackRequest const& request, Command const& command) {
    // Checked before the picture is even read: the pack must never replace its picture.
    tools::OutputFile pack(command.output, {command.picture});
    // Built before the picture is read and before any file is written; the tab itself is written
    // last, after the pack.
    makepack::CategoryTabFile const tab(command.output, command.categoryTitle);
    makepack::PackContents contents = makepack::PackMaker::contents(
        request, tools::InputFile::read(command.picture, window::PictureBudget::kMaxFileBytes));
    makepack::PictureShape const shape(contents.pictureWidth, contents.pictureHeight);
    // Both refusals come before the warnings and before any writing, so a refused pack leaves no
    // file behind and prints no warnings.
    if (std::string why = shape.refusal(); !why.empty())
        throw std::runtime_error(why);
    if (std::string why = makepack::InformationFit(contents).refusal(); !why.empty())
        throw std::runtime_error(why);
    for (std::string const& w : shape.warnings())
        warn(w);
    // Said, since a puzzle saved from the old pack starts afresh when its picture has changed.
    std::error_code ignored;
    // Looked up before writing, since the file exists afterwards in any case; an error in the
    // check counts as not replacing.
    bool const replacing = std::filesystem::is_regular_file(pack.target(), ignored);
    makepack::PackWriter::write(pack, contents);
    if (replacing)
        std::fprintf(stderr, "tess-makepack: replaced the existing pack %s\n",
                     command.output.c_str());
    if (!tab.note().empty())
        warn(tab.note());
    if (tab.wanted()) {
        // false means the tab file turned up between the check and this write, so the new tab is
        // not written over it.
        if (tab.write())
            std::fprintf(stderr, "tess-makepack: made the category's tab %s, titled \"%s\"\n",
                         tab.path().c_str(), tab.title().c_str());
        else
            warn(tab.path() + " appeared meanwhile and is kept");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Every error from parsing or making ends here as one line on stderr with exit status 1;
    // --help and a made pack both return 0.
    try {
        makepack::PackRequest request;
        Command command;
        if (parse(argc, argv, request, command))
            makePack(request, command);
        return 0;
    } catch (std::exception const& e) {
        std::fprintf(stderr, "tess-makepack: %s\n", e.what());
        return 1;
    }
}
