#pragma once

#include "core/Ref.h"
#include "core/String.h"
#include "game/PictureChecksums.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lang {
class StringArray;
}
namespace sprite {
class User;
}

namespace jigsaw {

class ThumbnailSprite;

// What the disk holds for the gallery: the category folders of the puzzles folder, found once
// when the scanner is made, and for one category its packs, each read into a thumbnail made
// off the canvas (its header and the state of its saved puzzle).
//
// The puzzles folder is the folder named by string 9 of the game data file inside the
// resources folder; each folder in it is a category, each ".jig" file in a category a puzzle.
//
// A pack that cannot be listed is told on standard error once per scanner (that is, once per
// start), with its path and the reason, however often its category is read.
//
// The checksum of a pack's picture, which a saved record is compared with, is read once per pack
// file and kept while the file stays as it was (PictureChecksums).
//
// Ownership: one reference to the options store, whose saved puzzles give the badges.
// Threads: made with the gallery, on the loader thread; its fields but `reported` and the
// checksums do not change afterwards, so scanCategory runs on any thread; `reportLock` guards
// `reported`, the checksums lock themselves. Both read the disk: never under the canvas lock.
class GalleryScanner {
public:
    using ThumbRef = lang::Ref<ThumbnailSprite>;
    // What the disk holds of one category: its folder, its packs and a thumbnail of each pack
    // whose header reads (made off the canvas, not yet shown).
    struct CategoryScan {
        int index = -1; // -1: there are no categories
        lang::String path;
        std::vector<lang::String> fileNames;
        std::vector<ThumbRef> thumbnails;
        bool cut = false; // ended before its last pack: not a category to show
    };

    // Lists the categories of the puzzles folder; without any, tells the player that no
    // puzzles are installed.
    GalleryScanner(lang::String const& baseFolder, lang::StringArray& strings, sprite::User* user);

    // Reads a category from the disk; an index below 0 or beyond the last category reads
    // category 0. goOn (when given) is asked before each pack is read: once it answers false,
    // the scan ends there, cut.
    CategoryScan scanCategory(int index, std::function<bool()> const& goOn = {}) const;
    // How many packs' pictures the scans have read for their checksums.
    int pictureReads() const { return checksums.pictureReads(); }

    // resources folder "/" string 9, or "" when string 9 is no plain folder name.
    std::string const& puzzlesFolder() const { return folder; }
    // The category folders' names, sorted; as many as the tab column has tabs for.
    std::vector<lang::String> const& categoryNames() const { return names; }

    // The last four characters are ".jig", letter case ignored.
    static bool isValidPictureFile(lang::String const& name);
    // What the folder walk keeps of a folder's entries: folders but "." and ".." as
    // categories; files whose names pass isValidPictureFile as packs (a folder never is one).
    static bool FolderFilter(std::string const& name, bool isFolder);
    static bool PictureFilter(std::string const& name, bool isFolder);

private:
    static std::string puzzlesFolderOf(lang::String const& baseFolder, lang::StringArray& strings);
    void scanForCategories();
    // The line for a pack of the category at folderPath that is not listed, unless it was
    // written before.
    void reportSkipped(lang::String const& folderPath, lang::String const& file,
                       std::string const& why) const;

    std::string folder;
    std::vector<lang::String> names;
    lang::Ref<sprite::User> user;
    mutable std::mutex reportLock;
    mutable std::set<std::string> reported; // reportLock: the paths told about
    mutable PictureChecksums checksums;
};

} // namespace jigsaw
