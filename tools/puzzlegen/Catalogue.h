#pragma once

#include "tools/resgen/Picture.h"

#include <functional>
#include <string>
#include <vector>

namespace puzzlegen {

// The little picture beside a category's name on its gallery tab.
enum class LabelIcon { Landscape, Fractal, Pattern };

// One sample puzzle: its pack file, its texts in plain English, whether its picture may become
// the desktop picture, and the painter of its picture at a given size.
struct PuzzleEntry {
    std::string file;
    std::string name;
    std::string description;
    bool desktopPicture = false;
    std::function<resgen::Picture(int width, int height)> paint;
};

// One category folder of the puzzles folder and the pack that its puzzles belong to.
struct CategoryEntry {
    std::string folder; // also the name on its tab
    std::string packId;
    std::string packName;
    LabelIcon icon;
    std::vector<PuzzleEntry> puzzles;
};

// Every sample category with its puzzles, in the order the tool writes them.
std::vector<CategoryEntry> catalogue();

// The size every sample picture is painted at: 4:3, as large as the board it is made for.
constexpr int kPictureWidth = 1024;
constexpr int kPictureHeight = 768;

} // namespace puzzlegen
