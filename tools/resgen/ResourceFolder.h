#pragma once

#include "tools/resgen/ImageSet.h"
#include "tools/resgen/Picture.h"
#include "tools/resgen/Sounds.h"

#include <filesystem>
#include <vector>

namespace resgen {

class OutputFolder;

// The game's whole resources folder, made in memory: the game data file, the numbered strings,
// the named items, every picture and every sound. Writing it twice gives the same bytes.
//
// Layout: named/FILE/<name> (datfile, logo, loading, hintbar, the separators), strings.txt,
// img/<picture>, the sounds at the top level, loading.png, logo.png and the empty puzzles
// folder.
class ResourceFolder {
public:
    ResourceFolder();
    ResourceFolder(ResourceFolder const&) = delete;
    ResourceFolder& operator=(ResourceFolder const&) = delete;

    void write(OutputFolder& out) const;
    // A PNG that shows every picture with its index, frame by frame.
    void writeContactSheet(std::filesystem::path const& file) const;

    static constexpr int kImageCount = 98;

private:
    std::string dataFile() const;

    ImageSet m_imageSet;
    std::vector<SheetImage const*> m_images; // by index, into m_imageSet
    std::vector<GameSound> m_sounds;
    Picture m_splash;
    Picture m_logo;
    Picture m_overlay;
    Picture m_hintBar;
};

} // namespace resgen
