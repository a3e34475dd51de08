/*
 * Builds sound files in memory for tests: a 16-bit PCM WAVE header followed by the samples, sample
 * ramps whose values reveal their index, and a one-pattern module in a zero-filled buffer. WAVE
 * fields are appended little-endian, while module fields are written big-endian in place, so that
 * buffer is sized first.
 */
#include "tests/support/SoundFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testing_sound {
namespace {

void put16le(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void put32le(std::vector<unsigned char>& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

void putText(std::vector<unsigned char>& out, char const* text) {
    while (*text)
        out.push_back(uint8_t(*text++));
}

// Overwrites two existing bytes rather than appending, so at + 1 must already lie inside out.
void put16be(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}

} // namespace

std::vector<unsigned char> makeWav(std::vector<int16_t> const& samples, int channels, int rate) {
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<unsigned char> out;
    putText(out, "RIFF");
    // The RIFF size counts everything after this field: 36 header bytes plus the data. Four mono
    // samples give 36 + 8 = 44.
    put32le(out, 36 + dataBytes);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32le(out, 16);
    put16le(out, 1); // PCM
    put16le(out, uint32_t(channels));
    put32le(out, uint32_t(rate));
    // Bytes per second, so 44100 Hz stereo gives 176400. The next field is bytes per frame.
    put32le(out, uint32_t(rate * channels * 2));
    put16le(out, uint32_t(channels * 2));
    put16le(out, 16);
    putText(out, "data");
    put32le(out, dataBytes);
    for (int16_t s : samples)
        put16le(out, uint16_t(s));
    return out;
}

std::vector<int16_t> ramp(int frames, int step) {
    std::vector<int16_t> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[size_t(i)] = int16_t(i * step);
    return out;
}

std::vector<unsigned char> makeModule() {
    constexpr size_t kHeader = 1084;
    constexpr size_t kPattern = 64 * 4 * 4;
    constexpr size_t kSampleBytes = 64;
    std::vector<unsigned char> mod(kHeader + kPattern + kSampleBytes, 0);
    std::snprintf(reinterpret_cast<char*>(mod.data()), 20, "test module");
    // Sample 1: 32 words, volume 64, looping over all of it.
    size_t sample = 20;
    put16be(mod, sample + 22, kSampleBytes / 2);
    mod[sample + 25] = 64;
    put16be(mod, sample + 26, 0);
    put16be(mod, sample + 28, kSampleBytes / 2);
    for (size_t s = 1; s < 31; ++s)
        put16be(mod, 20 + s * 30 + 28, 1); // unused samples: the usual one-word repeat
    mod[950] = 1;                          // one position
    mod[951] = 127;                        // restart
    mod[952] = 0;                          // position 0 plays pattern 0
    mod[1080] = 'M';
    mod[1081] = '.';
    mod[1082] = 'K';
    mod[1083] = '.';
    // Row 0, channel 0: sample 1 at period 428.
    mod[kHeader + 0] = 0x01;
    mod[kHeader + 1] = 0xAC;
    mod[kHeader + 2] = 0x10;
    for (size_t i = 0; i < kSampleBytes; ++i)
        mod[kHeader + kPattern + i] = i % 16 < 8 ? 0x60 : 0xA0;
    return mod;
}

bool writeFile(std::string const& path, std::vector<unsigned char> const& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and either failure makes the answer false. An empty
    // vector writes an empty file and answers true.
    return std::fclose(f) == 0 && ok;
}

} // namespace testing_sound
