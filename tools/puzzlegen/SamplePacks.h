#pragma once

#include "tools/puzzlegen/Catalogue.h"
#include "tools/resgen/Picture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace puzzlegen {

// What was written for one category, for the review sheet.
struct WrittenCategory {
    std::string folder;
    resgen::Picture label;
    struct Puzzle {
        std::string name;
        std::vector<std::uint8_t> thumbnail; // JPEG, as stored in the pack
    };
    std::vector<Puzzle> puzzles;
};

// Writes every category of the catalogue into the puzzles folder: its folder, its
// categoryName.png and one version 5 pack per puzzle, each read back and checked by the pack
// writer. Only these files are written; nothing else in the folder is touched. The same
// catalogue always gives the same bytes. When pictureFolder is not empty, every picture is also
// written there as a PNG file for review. Throws std::runtime_error on failure.
std::vector<WrittenCategory> writeSamplePacks(std::filesystem::path const& puzzlesFolder,
                                              std::filesystem::path const& pictureFolder);

} // namespace puzzlegen
