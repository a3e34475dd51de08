// Fuzzes the GIF decoder over data in memory.
#include "fuzz/ImageReaderFuzzing.h"
#include "window/GifReader.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    // Reorders arguments for ReadGIF, which wants width and height before pixels, plus an alpha
    // flag that is discarded.
    auto read = [](char const* bytes, int length, uint32_t*& pixels, int& width, int& height) {
        unsigned char hasAlpha = 0;
        return window::ReadGIF(bytes, length, width, height, pixels, hasAlpha);
    };
    return fuzzing::fuzzImageReader(read, data, size);
}
