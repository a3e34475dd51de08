/*
 * Converts a request's UTF-8 texts into Windows-1252 and builds the picture data of a pack. The
 * picture is decoded once for its size and a thumbnail, and its original bytes are kept only when
 * they are already baseline JPEG.
 */
#include "tools/makepack/PackMaker.h"

#include "tools/makepack/Picture.h"
#include "tools/makepack/Windows1252Text.h"

namespace makepack {

PackContents PackMaker::contents(PackRequest const& request,
                                 std::vector<uint8_t> const& pictureFile) {
    PackContents c;
    c.name = toWindows1252(request.name, "the display name");
    c.description = toWindows1252(request.description, "the description");
    c.packID = toWindows1252(request.packID, "the pack identity");
    c.hasPackName = request.hasPackName;
    if (request.hasPackName)
        c.packName = toWindows1252(request.packName, "the pack name");
    c.desktopPicture = request.desktopPicture;
    c.version = request.version;

    // Decoding checks every picture, the ones that are stored as they are too.
    Picture picture = Picture::decode(pictureFile);
    c.pictureWidth = picture.width();
    c.pictureHeight = picture.height();
    c.thumbnail = picture.scaledToFit(kThumbWidth, kThumbHeight).encodeJpeg(request.quality);
    // Keeping the original avoids a second lossy encoding; any other picture is encoded again at
    // the requested quality.
    c.picture =
        Picture::isBaselineJpeg(pictureFile) ? pictureFile : picture.encodeJpeg(request.quality);
    return c;
}

} // namespace makepack
