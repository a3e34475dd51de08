// tess-makepack: makes a puzzle pack file (".jig") from a JPEG or PNG picture.
#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "window/PictureBudget.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

char const kUsage[] =
    "usage: tess-makepack --name TEXT --description TEXT --pack-id TEXT [options] PICTURE "
    "OUTPUT.jig\n"
    "\n"
    "Makes a puzzle pack file from a JPEG or PNG picture: the picture as a baseline JPEG (a\n"
    "baseline JPEG is kept as it is, anything else is encoded) and a thumbnail of at most\n"
    "124 x 92 pixels. Texts are UTF-8 and are stored as Windows-1252.\n"
    "\n"
    "  -n, --name TEXT          the puzzle's display name\n"
    "  -d, --description TEXT   the puzzle's description\n"
    "  -i, --pack-id TEXT       the identity of the pack the puzzle belongs to\n"
    "  -p, --pack-name TEXT     the pack's name (the game shows the identity without one)\n"
    "      --desktop-picture    the picture may become the desktop picture\n"
    "      --format-version N   5 (the default) or 4, which stores the picture unchanged\n"
    "  -q, --quality N          JPEG quality, 1 to 100, of the thumbnail and of a picture\n"
    "                           that is encoded (default 90)\n"
    "  -h, --help               this text\n";

// A whole decimal number within [low, high], or a thrown message naming the option.
int number(char const* text, char const* option, int low, int high) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < low || value > high)
        throw std::runtime_error(std::string(option) + " takes a number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    return int(value);
}

enum LongOnly { kDesktopPicture = 256, kFormatVersion };

// Fills request and the two paths from the arguments; false after --help.
bool parse(int argc, char** argv, makepack::PackRequest& request, std::string& picture,
           std::string& output) {
    option const options[] = {
        {"name", required_argument, nullptr, 'n'},
        {"description", required_argument, nullptr, 'd'},
        {"pack-id", required_argument, nullptr, 'i'},
        {"pack-name", required_argument, nullptr, 'p'},
        {"desktop-picture", no_argument, nullptr, kDesktopPicture},
        {"format-version", required_argument, nullptr, kFormatVersion},
        {"quality", required_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    bool named = false, described = false, identified = false;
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
            request.hasPackName = true;
            break;
        case kDesktopPicture:
            request.desktopPicture = true;
            break;
        case kFormatVersion:
            request.version = number(optarg, "--format-version", 4, 5);
            break;
        case 'q':
            request.quality = number(optarg, "--quality", 1, 100);
            break;
        case 'h':
            std::fputs(kUsage, stdout);
            return false;
        default:
            throw std::runtime_error("unknown option (see --help)");
        }
    }
    if (!named || !described || !identified)
        throw std::runtime_error("--name, --description and --pack-id are required (see --help)");
    if (argc - optind != 2)
        throw std::runtime_error("give one picture and one output file (see --help)");
    picture = argv[optind];
    output = argv[optind + 1];
    return true;
}

} // namespace

int main(int argc, char** argv) {
    try {
        makepack::PackRequest request;
        std::string picture, output;
        if (!parse(argc, argv, request, picture, output))
            return 0;
        // Checked before the picture is even read: the pack must never replace its picture.
        tools::OutputFile pack(output, {picture});
        makepack::PackContents contents = makepack::PackMaker::contents(
            request, tools::InputFile::read(picture, window::PictureBudget::kMaxFileBytes));
        makepack::PackWriter::write(pack, contents);
        return 0;
    } catch (std::exception const& e) {
        std::fprintf(stderr, "tess-makepack: %s\n", e.what());
        return 1;
    }
}
