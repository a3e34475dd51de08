// Formats the gallery's page label from any bytes as the label text of the data file: only the
// first two number conversions take values, so no bytes may read or write beyond the text.
#include "game/GallerySprite.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 4096)
        return 0;
    std::string const format(reinterpret_cast<char const*>(data), size);
    std::string const label = jigsaw::GallerySprite::formatPageLabel(format.c_str(), 123, -45);
    // Every byte of the text gives at most its own byte or one number.
    if (label.size() > format.size() + 2 * 11)
        __builtin_trap();
    return 0;
}
