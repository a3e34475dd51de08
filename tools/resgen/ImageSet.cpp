/*
 * Collects the game's image list entries and checks them before they are written. Every entry goes
 * through put, which rejects a second entry for an index and a picture whose size is not a whole
 * multiple of its frame grid. complete turns the entries into a list of pointers by index and
 * throws if any index below the count is missing or out of range. makeGameImages fills a set from
 * the three image groups and then marks the leftover indices as unused.
 */
#include "tools/resgen/ImageSet.h"

#include "tools/resgen/Draw.h"

#include <algorithm>
#include <stdexcept>

namespace resgen {

namespace {

constexpr char kUnusedFile[] = "unused.png";

} // namespace

void ImageSet::put(SheetImage image) {
    for (SheetImage const& existing : m_images)
        if (existing.index == image.index)
            throw std::logic_error("image " + std::to_string(image.index) + " is made twice");
    // Example: a 36-pixel-high sheet with 2 rows splits into two 18-pixel frames; a height of 35
    // with 2 rows throws.
    if (image.picture.width() % image.cols != 0 || image.picture.height() % image.rows != 0)
        throw std::logic_error("image " + std::to_string(image.index) +
                               " does not divide into its frames");
    m_images.push_back(std::move(image));
}

void ImageSet::add(int index, std::string file, int cols, int rows, Picture picture) {
    put({index, std::move(file), cols, rows, false, std::move(picture)});
}

void ImageSet::addTile(int index, std::string file, Picture picture) {
    put({index, std::move(file), 1, 1, true, std::move(picture)});
}

void ImageSet::addUnused(int index) {
    put({index, kUnusedFile, 1, 1, false, blankPicture()});
}

std::vector<SheetImage const*> ImageSet::complete(int count) const {
    // The returned pointers point into m_images, so they stay valid only while no further entry is
    // added to this set.
    std::vector<SheetImage const*> byIndex(std::size_t(count), nullptr);
    for (SheetImage const& image : m_images) {
        if (image.index < 0 || image.index >= count)
            throw std::logic_error("image index " + std::to_string(image.index) +
                                   " is outside the list");
        byIndex[std::size_t(image.index)] = &image;
    }
    auto missing = std::find(byIndex.begin(), byIndex.end(), nullptr);
    if (missing != byIndex.end())
        throw std::logic_error("image " + std::to_string(missing - byIndex.begin()) +
                               " is not made");
    return byIndex;
}

ImageSet makeGameImages() {
    ImageSet set;
    addBoardImages(set);
    addGalleryImages(set);
    addPanelImages(set);
    // These six indices get only the blank placeholder; if a group also adds one of them, put
    // throws a duplicate error.
    for (int unused : {17, 45, 47, 82, 83, 90})
        set.addUnused(unused);
    return set;
}

} // namespace resgen
