#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {
class OutputFile;
}

namespace makepack {

// What one puzzle pack file holds. Texts are Windows-1252 bytes; the picture is JPEG data as
// the game must get it back, before the combination that format version 5 applies.
struct PackContents {
    std::string name;
    std::string description;
    std::string packID;
    std::string packName; // written only when hasPackName; the game then uses the identity
    bool hasPackName = false;
    bool desktopPicture = false;
    int32_t version = 5; // 4: the picture is stored as it is
    std::vector<uint8_t> thumbnail;
    std::vector<uint8_t> picture;
    // The picture's size in pixels, as decoded.
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// Writes puzzle pack files. Errors are std::runtime_error with a message for the person who
// runs the tool.
class PackWriter {
public:
    // The largest data of one chunk that the game reads.
    static constexpr size_t kMaxChunkSize = 0x200000;

    // The file's bytes: the magic and header version, then the chunks "JVER", "DNAM", "DESC",
    // "PKID", "PKNM" (when named), "DPIC", "THMB" and "PIMG". Refuses a chunk too large for the
    // game and a version other than 4 or 5.
    static std::vector<uint8_t> bytes(PackContents const& contents);

    // Writes the pack to path by way of a temporary file in the same folder, reads it back with
    // the game's own reader and checks it (verify) before it takes the name; nothing is left
    // behind on failure. An existing path that is not a regular file is refused.
    static void write(std::string const& path, PackContents const& contents);
    // The same into an output already checked against the tool's inputs.
    static void write(tools::OutputFile& output, PackContents const& contents);

    // Reads the pack at path as the game does and checks that it gives back the contents: the
    // texts as the game sees them, the flags, the thumbnail's size and the picture's bytes, and
    // that the game decodes both images.
    static void verify(std::string const& path, PackContents const& contents);

private:
    // verify, naming the pack `shown` in its messages.
    static void verifyAs(std::string const& path, std::string const& shown,
                         PackContents const& contents);
};

} // namespace makepack
