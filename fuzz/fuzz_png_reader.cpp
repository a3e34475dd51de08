// Fuzzes the PNG reader over data in memory.
#include "fuzz/ImageReaderFuzzing.h"
#include "window/PNGReader.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    // ReadPNG takes the arguments in the fuzzer's order but also reports an alpha flag, which is
    // discarded here.
    auto read = [](char const* bytes, int length, uint32_t*& pixels, int& width, int& height) {
        unsigned char hasAlpha = 0;
        return window::ReadPNG(bytes, length, pixels, width, height, hasAlpha);
    };
    return fuzzing::fuzzImageReader(read, data, size);
}
