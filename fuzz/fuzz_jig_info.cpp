// Reads any bytes as a puzzle pack file and, when they pass for one, its thumbnail and its
// picture, as the gallery does. Both lie within the file; the thumbnail decodes within its own
// budget; the picture must come back at its declared size, equal to the stored bytes except
// bytes 4 to 7.
#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/TRelease.h"
#include "game/JigInfo.h"
#include "window/Image.h"
#include "window/PictureBudget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The reader takes a path: the bytes go into a file that lives in memory.
int memoryFile() {
    static int fd = memfd_create("fuzz-jig", 0);
    return fd;
}

void check(uint8_t const* data, size_t size, lang::String const& path) {
    jighandler::JigInfo info;
    if (!info.ReadInfo(path))
        return;
    if (info.thumbOffset < 16 || info.pictureOffset < 16 || info.thumbSize < 0 ||
        info.pictureSize < 0 || info.pictureSize > jighandler::JigInfo::kMaxChunkSize)
        __builtin_trap();
    // A pack's chunks lie whole within the file.
    if (size_t(info.thumbOffset) + size_t(info.thumbSize) > size ||
        size_t(info.pictureOffset) + size_t(info.pictureSize) > size)
        __builtin_trap();
    {
        lang::TRelease<window::Image> thumb(info.ReadThumb(path));
        int side = window::PictureBudget::kMaxThumbnailSide;
        if (thumb->valid() && (thumb->getWidth() > side || thumb->getHeight() > side))
            __builtin_trap();
    }
    lang::ByteArray bytes;
    jighandler::JigInfo::GetJPEG(path, bytes);
    if (bytes.length() != info.pictureSize)
        __builtin_trap();
    for (int i = 0; i < bytes.length(); ++i) {
        size_t at = size_t(info.pictureOffset) + size_t(i);
        uint8_t stored = at < size ? data[at] : 0;
        if (i >= 4 && i < 8 && info.pictureKey != 0)
            stored ^= uint8_t(info.packID.charAt(i - 4));
        if (bytes[i] != stored)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    lang::String path(("/proc/self/fd/" + std::to_string(fd)).c_str());
    try {
        check(data, size, path);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
    }
    return 0;
}
