// tess_puzzlegen: paints the sample puzzles and writes them as puzzle packs, with their
// category labels, into the puzzles folder of a resources folder; on request also a review
// sheet of every pack's thumbnail and the pictures themselves as PNG files.
#include "tools/common/CommandLine.h"
#include "tools/puzzlegen/SamplePacks.h"
#include "tools/puzzlegen/ThumbnailSheet.h"
#include "tools/resgen/Fonts.h"
#include "tools/resgen/GameData.h"
#include "tools/resgen/Png.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: tess_puzzlegen --out FOLDER [--sheet FILE.png] [--pictures FOLDER]\n"
    "Writes the sample puzzle packs of Tessaloon into the puzzles folder of the resources\n"
    "folder FOLDER. --sheet writes a PNG of every pack's thumbnail with its name; --pictures\n"
    "writes every puzzle picture as a PNG file into a folder of its own.\n";

struct Options {
    std::string out;
    std::string sheet;
    std::string pictures;
};

std::optional<int> parse(int argc, char** argv, Options& options) {
    tools::CommandLine line("tess_puzzlegen", kUsage);
    line.required("--out", options.out);
    line.optional("--sheet", options.sheet);
    line.optional("--pictures", options.pictures);
    return line.parse(argc, argv);
}

void run(Options const& options) {
    // The puzzles folder is the one that the game data file names (string 9).
    fs::path puzzles = fs::path(options.out) / resgen::gameStrings().at(9).text;
    std::vector<puzzlegen::WrittenCategory> written =
        puzzlegen::writeSamplePacks(puzzles, options.pictures);
    if (options.sheet.empty())
        return;
    std::vector<std::uint8_t> png = resgen::encodePng(puzzlegen::makeThumbnailSheet(written), 6);
    fs::path sheet(options.sheet);
    if (sheet.has_parent_path())
        fs::create_directories(sheet.parent_path());
    std::ofstream out(sheet, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(png.data()), std::streamsize(png.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + sheet.string());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (std::optional<int> status = parse(argc, argv, options))
        return *status;
    int status = 0;
    try {
        run(options);
    } catch (std::exception const& e) {
        std::cerr << "tess_puzzlegen: " << e.what() << "\n";
        status = 1;
    }
    resgen::Fonts::shutdown();
    return status;
}
