/*
 * Turns each catalogue entry into files on disk. Every puzzle is painted once, optionally saved as
 * a PNG for review, and turned into JPEG bytes. The pack maker builds the pack contents from those
 * bytes, and the pack writer stores them under the category's folder. Each category returns its
 * label picture and, for each puzzle, its name and stored thumbnail, which the review sheet uses.
 * Categories and puzzles are written in catalogue order. A failed write throws and stops the run
 * part way.
 */
#include "tools/puzzlegen/SamplePacks.h"

#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "tools/makepack/Picture.h"
#include "tools/puzzlegen/CategoryLabel.h"
#include "tools/resgen/Png.h"

#include <fstream>
#include <stdexcept>

namespace puzzlegen {

namespace {

namespace fs = std::filesystem;

// JPEG quality of the stored pictures: detailed pictures stay sharp and well within a chunk.
constexpr int kQuality = 90;

// Creates any missing parent folders first. The stream's state is checked only after close, so a
// failure while flushing buffered bytes is reported too.
void writeFile(fs::path const& file, std::vector<std::uint8_t> const& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// The painted picture as baseline JPEG bytes.
std::vector<std::uint8_t> jpegOf(resgen::Picture const& picture) {
    // The indexing takes the RGBA bytes as rows packed width * 4 apart. Only the first three bytes
    // of each pixel are copied, since makepack::Picture holds three per pixel.
    std::vector<std::uint8_t> rgba = picture.straightRgba();
    makepack::Picture rgb(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = rgb.row(y);
        std::uint8_t const* from = rgba.data() + std::size_t(y) * std::size_t(picture.width()) * 4;
        for (int x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = from[x * 4 + c];
    }
    return rgb.encodeJpeg(kQuality);
}

WrittenCategory::Puzzle writePuzzle(CategoryEntry const& category, PuzzleEntry const& puzzle,
                                    fs::path const& folder, fs::path const& pictureFolder) {
    // The picture is painted once at kPictureWidth x kPictureHeight and used for both the review
    // PNG and the pack's JPEG, so both show the same pixels.
    resgen::Picture picture = puzzle.paint(kPictureWidth, kPictureHeight);
    // An empty pictureFolder turns the review copies off. Otherwise each copy goes into a
    // subfolder named after the category.
    if (!pictureFolder.empty())
        writeFile(pictureFolder / category.folder / (puzzle.file + ".png"),
                  resgen::encodePng(picture, 1));
    makepack::PackRequest request;
    request.name = puzzle.name;
    request.description = puzzle.description;
    request.packID = category.packId;
    request.packName = category.packName;
    request.hasPackName = true;
    request.desktopPicture = puzzle.desktopPicture;
    request.quality = kQuality;
    // The thumbnail the pack maker produces is kept in the result, so the sheet shows exactly what
    // the pack stores.
    makepack::PackContents contents = makepack::PackMaker::contents(request, jpegOf(picture));
    makepack::PackWriter::write((folder / puzzle.file).string(), contents);
    return {puzzle.name, contents.thumbnail};
}

} // namespace

std::vector<WrittenCategory> writeSamplePacks(fs::path const& puzzlesFolder,
                                              fs::path const& pictureFolder) {
    std::vector<WrittenCategory> written;
    for (CategoryEntry const& category : catalogue()) {
        fs::path folder = puzzlesFolder / category.folder;
        fs::create_directories(folder);
        // The label is drawn once. It is used both for categoryName.png and, through the returned
        // value, for the sheet's tab.
        WrittenCategory done{category.folder, categoryLabel(category.folder, category.icon), {}};
        writeFile(folder / "categoryName.png", resgen::encodePng(done.label));
        for (PuzzleEntry const& puzzle : category.puzzles)
            done.puzzles.push_back(writePuzzle(category, puzzle, folder, pictureFolder));
        written.push_back(std::move(done));
    }
    return written;
}

} // namespace puzzlegen
