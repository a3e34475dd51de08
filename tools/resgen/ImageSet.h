#pragma once

#include "tools/resgen/Picture.h"

#include <string>
#include <vector>

namespace resgen {

// One entry of the game data file's image list: its picture, the file it is written to (under
// img/) and how the game cuts it into frames.
struct SheetImage {
    int index = 0;
    std::string file;
    int cols = 1;
    int rows = 1;
    bool tile = false; // repeated edge to edge by the game
    Picture picture;
};

// The image list of the game data file, filled group by group.
class ImageSet {
public:
    // Adds entry `index`; each index is added once.
    void add(int index, std::string file, int cols, int rows, Picture picture);
    void addTile(int index, std::string file, Picture picture);
    // An entry that the game never shows: a shared transparent 1 x 1 picture.
    void addUnused(int index);

    // The entries by index; throws unless every index below count is present.
    std::vector<SheetImage const*> complete(int count) const;

private:
    void put(SheetImage image);

    std::vector<SheetImage> m_images;
};

// Every picture of the game data file, 0 to 97.
ImageSet makeGameImages();

// The hint bar's plate, the named item "hintbar": the board's wood and brass panel, which the
// game stretches to the bar's size.
Picture hintBarPicture();

// The groups that makeGameImages puts together.
void addBoardImages(ImageSet& set);   // menu, timer, pause, patterns, progress, preview buttons
void addGalleryImages(ImageSet& set); // tabs, frame, tiles, buttons, badges, placeholder
void addPanelImages(ImageSet& set);   // start, restart, options, exit, information, completed

} // namespace resgen
