// Fuzzes the JPEG reader over data in memory.
#include "fuzz/ImageReaderFuzzing.h"
#include "window/JPEGReader.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    auto read = [](char const* bytes, int length, uint32_t*& pixels, int& width, int& height) {
        return window::ReadJPEG(bytes, length, pixels, width, height);
    };
    return fuzzing::fuzzImageReader(read, data, size);
}
