#pragma once

#include "tools/makepack/PackWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace makepack {

// What the person who runs the tool asks for: texts in UTF-8, as typed.
struct PackRequest {
    std::string name;
    std::string description;
    std::string packID;
    std::string packName;
    bool hasPackName = false;
    bool desktopPicture = false;
    int32_t version = 5;
    // JPEG quality of the thumbnail and of a picture that has to be encoded again.
    int quality = 90;
};

// Turns a request and the bytes of a picture file into the contents of a pack.
class PackMaker {
public:
    // The largest thumbnail that the gallery shows whole.
    static constexpr int kThumbWidth = 124;
    static constexpr int kThumbHeight = 92;

    // Texts become Windows-1252. The thumbnail is the picture fitted into 124 x 92, as a
    // JPEG. A baseline JPEG picture is stored as it is; any other picture (PNG, progressive
    // JPEG) is encoded as a baseline JPEG. Throws std::runtime_error with a message for the
    // person who runs the tool.
    static PackContents contents(PackRequest const& request,
                                 std::vector<uint8_t> const& pictureFile);
};

} // namespace makepack
