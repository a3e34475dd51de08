/*
 * Builds the game's whole resource set and writes it out. The constructor draws every picture and
 * makes every sound once; dataFile lists the images and sounds with notes and the game's integers
 * and strings; write puts the data file, the named items, the strings file, the images, the sounds
 * and the start-up pictures into an OutputFolder; writeContactSheet lays the same pictures on one
 * PNG.
 */
#include "tools/resgen/ResourceFolder.h"

#include "tools/resgen/ContactSheet.h"
#include "tools/resgen/DataFile.h"
#include "tools/resgen/GameData.h"
#include "tools/resgen/OutputFolder.h"
#include "tools/resgen/Palette.h"
#include "tools/resgen/Png.h"
#include "tools/resgen/Splash.h"
#include "tools/resgen/StringsFile.h"
#include "tools/resgen/Synth.h"
#include "tools/resgen/Wav.h"

#include <fstream>
#include <set>
#include <stdexcept>

namespace resgen {

namespace {

// Images go under "img/", and named items take "named/FILE/" before their name.
constexpr char kImageFolder[] = "img";
constexpr char kNamedFolder[] = "named/FILE/";

std::string imagePath(SheetImage const& image) {
    return std::string(kImageFolder) + "/" + image.file;
}

// Gives the note for a sound by its place in m_sounds; places past the table get an empty note.
std::string soundNote(std::size_t index) {
    static char const* const kUses[] = {"pick up (also the volume sample)",
                                        "drop",
                                        "join",
                                        "unused",
                                        "unused",
                                        "completed",
                                        "push-away",
                                        "click",
                                        "turn"};
    return index < std::size(kUses) ? kUses[index] : "";
}

} // namespace

ResourceFolder::ResourceFolder()
    : m_imageSet(makeGameImages()), m_images(m_imageSet.complete(kImageCount)),
      m_sounds(makeGameSounds()), m_splash(splashPicture()), m_logo(smallLogo()),
      m_overlay(loadingOverlay()), m_hintBar(hintBarPicture()) {}

std::string ResourceFolder::dataFile() const {
    GameDataFile file;
    for (SheetImage const* image : m_images) {
        // A note reads like "210 x 20, 15 x 1 frames, tile", the frame part only when either count
        // is above 1 and ", tile" only for tiles.
        std::string note = std::to_string(image->picture.width()) + " x " +
                           std::to_string(image->picture.height());
        if (image->cols > 1 || image->rows > 1)
            note += ", " + std::to_string(image->cols) + " x " + std::to_string(image->rows) +
                    " frames";
        if (image->tile)
            note += ", tile";
        file.images.push_back({imagePath(*image), note});
    }
    // Sounds take their notes by position, so their order must match soundNote's table.
    for (std::size_t i = 0; i < m_sounds.size(); ++i)
        file.sounds.push_back({m_sounds[i].file, soundNote(i)});
    file.ints = gameIntegers();
    file.strings = gameStrings();
    return formatDataFile(file);
}

void ResourceFolder::write(OutputFolder& out) const {
    out.write(std::string(kNamedFolder) + "datfile", dataFile());
    // Encoded once and written twice: as the named logo here and as loading.png further down.
    std::vector<std::uint8_t> splash = encodePng(m_splash);
    out.write(std::string(kNamedFolder) + "logo", splash);
    out.write(std::string(kNamedFolder) + "loading", encodePng(m_overlay));
    out.write(std::string(kNamedFolder) + "hintbar", encodePng(m_hintBar));
    for (NamedItem const& item : namedTexts())
        out.write(kNamedFolder + item.name, item.bytes);
    out.write("strings.txt", formatStringsFile(numberedStrings()));

    std::set<std::string> done;
    // Several images may share a file; the set writes each file once.
    for (SheetImage const* image : m_images)
        if (done.insert(image->file).second)
            out.write(imagePath(*image), encodePng(image->picture));
    // Must follow every image write: removeStale keeps only the files that this run has written.
    out.removeStale(kImageFolder);

    // The same set is emptied and reused for the sound files.
    done.clear();
    for (GameSound const& sound : m_sounds)
        if (done.insert(sound.file).second)
            out.write(sound.file, encodeWav(sound.samples, synth::kRate));

    out.write("loading.png", splash);
    out.write("logo.png", encodePng(m_logo));
    // The gallery's categories are folders in here; the puzzle packs are made elsewhere.
    out.makeFolder(gameStrings()[9].text);
}

void ResourceFolder::writeContactSheet(std::filesystem::path const& file) const {
    std::vector<ContactEntry> entries;
    for (SheetImage const* image : m_images) {
        std::string title = "#" + std::to_string(image->index) + " " + image->file + "  " +
                            std::to_string(image->picture.width()) + "x" +
                            std::to_string(image->picture.height());
        if (image->cols > 1 || image->rows > 1)
            title += " (" + std::to_string(image->cols) + "x" + std::to_string(image->rows) + ")";
        ContactEntry entry{title, &image->picture, image->cols, image->rows, image->tile, {}};
        // The board patterns are translucent: they show over the default board colour.
        if (image->index >= 18 && image->index <= 21)
            entry.background = Rgba::hex(palette::kBoardColours[3]);
        entries.push_back(std::move(entry));
    }
    // The start-up pictures and the hint bar follow the numbered images on the sheet.
    entries.push_back({"loading.png and named logo", &m_splash, 1, 1, false, {}});
    entries.push_back({"logo.png", &m_logo, 1, 1, false, {}});
    entries.push_back({"named loading", &m_overlay, 1, 1, false, {}});
    entries.push_back({"named hintbar (stretched to the hint bar)", &m_hintBar, 1, 1, false, {}});
    // A review picture: fast packing matters more than its size.
    std::vector<std::uint8_t> png = encodePng(makeContactSheet(entries), 3);
    // A bare file name has no parent path and is written to the current folder.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream outFile(file, std::ios::binary | std::ios::trunc);
    outFile.write(reinterpret_cast<char const*>(png.data()), std::streamsize(png.size()));
    outFile.close();
    // Checked after close so that a failure while flushing is caught too.
    if (!outFile)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace resgen
