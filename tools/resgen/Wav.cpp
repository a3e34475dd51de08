/*
 * Builds a WAV file byte by byte. put16, put32 and putTag append little-endian integers and
 * four-character tags, and encodeWav writes the RIFF, fmt and data chunks in that order.
 */
#include "tools/resgen/Wav.h"

#include <stdexcept>

namespace resgen {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void putTag(std::vector<std::uint8_t>& out, char const (&tag)[5]) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(tag[i]));
}

} // namespace

std::vector<std::uint8_t> encodeWav(std::vector<std::int16_t> const& samples, int rate) {
    constexpr std::uint16_t kChannels = 1, kBits = 16, kBlock = kChannels * kBits / 8;
    // Keeps 36 + dataBytes within 32 bits, the width of the RIFF size field.
    if (samples.size() > (0xFFFFFFFFu - 36) / kBlock || rate <= 0)
        throw std::length_error("sound too long for a WAV file");
    std::uint32_t dataBytes = std::uint32_t(samples.size() * kBlock);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size counts every byte after this field: the 4-byte WAVE tag, the 24-byte fmt chunk
    // and the 8-byte data header make 36, plus the samples.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, kChannels);
    put32(out, std::uint32_t(rate));
    // Bytes per second: 44100 at 22050 Hz.
    put32(out, std::uint32_t(rate) * kBlock);
    put16(out, kBlock);
    put16(out, kBits);
    putTag(out, "data");
    put32(out, dataBytes);
    for (std::int16_t s : samples)
        put16(out, std::uint16_t(s));
    return out;
}

} // namespace resgen
