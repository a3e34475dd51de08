/*
 * Reads the virtual X server's screen file whole, finds its pixels through XwdLayout and turns an
 * area into opaque ARGB words, scaling each channel to 8 bits by its mask. runProgram starts a
 * program and polls for its end without blocking, so a caller's event loop keeps running while it
 * waits.
 */
#include "tests/support/ScreenCapture.h"

#include "tests/support/XwdLayout.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

extern char** environ;

namespace tess_test {
namespace {

// Four bytes read with the most significant first.
uint32_t bigEndian(unsigned char const* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The lowest set bit's position and the width of a channel mask.
void maskShape(uint32_t mask, int& shift, int& bits) {
    shift = 0;
    bits = 0;
    if (mask == 0)
        return;
    // Trailing zeros give the shift, the run of ones after them the width: 0xF800 gives shift 11
    // and 5 bits.
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++bits;
    }
}

uint32_t channel(uint32_t pixel, uint32_t mask) {
    int shift = 0, bits = 0;
    maskShape(mask, shift, bits);
    if (bits == 0)
        return 0;
    uint32_t v = (pixel & mask) >> shift;
    // Wide channels keep their top 8 bits; narrow ones scale up to 0..255: a 5-bit 31 gives 255,
    // 16 gives 16 * 255 / 31 = 131.
    return bits >= 8 ? v >> (bits - 8) : v * 255u / ((1u << bits) - 1u);
}

// The screen file's bytes and where its pixels lie; none when there is no whole screen.
std::optional<XwdLayout> loadScreen(std::vector<unsigned char>& file) {
    char const* dir = std::getenv("TESS_SCREEN_DIR");
    if (dir == nullptr)
        return std::nullopt;
    // Read in one piece: a byte-by-byte read of the 3 MB screen takes seconds in an
    // instrumented build, and a poll that slow misses what it looks for.
    std::ifstream in(std::string(dir) + "/Xvfb_screen0", std::ios::binary | std::ios::ate);
    // A file that failed to open counts as size 0.
    std::streamoff const size = in ? std::streamoff(in.tellg()) : 0;
    file.assign(size_t(size > 0 ? size : 0), 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size())))
        return std::nullopt;
    return XwdLayout::of(file.data(), file.size());
}

void copyArea(std::vector<unsigned char> const& file, XwdLayout const& screen, int x, int y,
              int width, int height, std::vector<uint32_t>& out) {
    // Each pixel is taken as 4 bytes; byteOrder 0 means least significant byte first.
    out.assign(size_t(width) * size_t(height), 0);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            unsigned char const* p =
                &file[screen.pixels + size_t(y + row) * screen.bytesPerLine + size_t(x + col) * 4];
            uint32_t const v = screen.byteOrder == 0
                                   ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                         uint32_t(p[3]) << 24
                                   : bigEndian(p);
            // Alpha is always 0xFF, since the screen has none.
            out[size_t(row) * size_t(width) + size_t(col)] =
                0xFF000000u | channel(v, screen.redMask) << 16 | channel(v, screen.greenMask) << 8 |
                channel(v, screen.blueMask);
        }
    }
}

} // namespace

bool readScreen(int x, int y, int width, int height, std::vector<uint32_t>& out) {
    std::vector<unsigned char> file;
    std::optional<XwdLayout> const screen = loadScreen(file);
    // The area must fit inside the screen: x 100 and width 50 pass on a 1024-wide screen, since
    // 150 is at most 1024.
    if (!screen || x < 0 || y < 0 || uint32_t(x + width) > screen->width ||
        uint32_t(y + height) > screen->height)
        return false;
    copyArea(file, *screen, x, y, width, height, out);
    return true;
}

bool readWholeScreen(std::vector<uint32_t>& out, int& width, int& height) {
    std::vector<unsigned char> file;
    std::optional<XwdLayout> const screen = loadScreen(file);
    // The 16384 bound keeps the size within int and the pixel buffer bounded.
    if (!screen || screen->width > 16384 || screen->height > 16384)
        return false;
    width = int(screen->width);
    height = int(screen->height);
    copyArea(file, *screen, 0, 0, width, height, out);
    return true;
}

int runProgram(std::vector<std::string> const& args, void (*whileWaiting)()) {
    std::vector<char*> argv;
    for (std::string const& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    for (;;) {
        // With WNOHANG the call answers 0 while the child runs, so whileWaiting (or a 5 ms sleep)
        // runs between checks.
        pid_t const done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return -1;
        if (whileWaiting)
            whileWaiting();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal answers -1 here, where runCapturing answers 128 plus the signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tess_test
