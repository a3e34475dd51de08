// tess-screenwatch: watches an area of a virtual X server's screen from outside the program
// that draws it, for scripts/measure.sh.
//
//   tess-screenwatch <screen file> <x> <y> <width> <height> <seconds>
//   tess-screenwatch --find-patch <screen file> <x> <y> <width> <height>
//
// The screen file is the XWD image that Xvfb keeps of its screen with -fbdir; the server maps
// it, so every read sees what is on the screen at that moment. The area is read over and over
// for the given time; a line "<time> <hash>" goes to standard output for the first reading and
// for every reading that differs from the one before, the time in nanoseconds of the system's
// wall clock (the clock of `date +%s%N`). The script finds the frame it waits for in these lines.
//
// --find-patch prints "<x> <y>", the centre of the first 9 x 9 patch of the area (rows top to
// bottom) that holds none of the area's eight most common colours: on a board whose background
// fills most of the area, a spot inside something that lies on it. It answers 1 when there is
// none.
#include "tests/support/XwdLayout.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

int64_t wallNanos() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t monotonicNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool parseInt(char const* text, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// The mapped screen file and where its pixels start.
struct Screen {
    unsigned char const* bytes = nullptr;
    size_t size = 0;
    size_t pixels = 0;
    uint32_t width = 0, height = 0, bytesPerLine = 0;

    bool open(char const* path) {
        int fd = ::open(path, O_RDONLY);
        if (fd < 0)
            return false;
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_size < 100) {
            ::close(fd);
            return false;
        }
        size = size_t(st.st_size);
        void* m = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (m == MAP_FAILED)
            return false;
        bytes = static_cast<unsigned char const*>(m);
        std::optional<tess_test::XwdLayout> const layout = tess_test::XwdLayout::of(bytes, size);
        if (!layout)
            return false;
        width = layout->width;
        height = layout->height;
        bytesPerLine = layout->bytesPerLine;
        pixels = layout->pixels;
        return true;
    }

    // FNV-1a over the area's rows, eight bytes at a time.
    uint64_t hash(uint32_t x, uint32_t y, uint32_t w, uint32_t h) const {
        uint64_t v = 1469598103934665603ull;
        for (uint32_t row = y; row < y + h; ++row) {
            unsigned char const* p = bytes + pixels + size_t(row) * bytesPerLine + size_t(x) * 4;
            size_t const n = size_t(w) * 4;
            size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                v = (v ^ word) * 1099511628211ull;
            }
            for (; i < n; ++i)
                v = (v ^ p[i]) * 1099511628211ull;
        }
        return v;
    }

    uint32_t pixel(uint32_t x, uint32_t y) const {
        uint32_t v;
        std::memcpy(&v, bytes + pixels + size_t(y) * bytesPerLine + size_t(x) * 4, 4);
        return v & 0xFFFFFFu; // the unused byte of a 24-bit screen is not part of the colour
    }
};

constexpr int kPatch = 9;
constexpr size_t kCommonColours = 8;

int findPatch(Screen const& screen, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    std::unordered_map<uint32_t, size_t> counts;
    for (uint32_t row = y; row < y + h; ++row)
        for (uint32_t col = x; col < x + w; ++col)
            ++counts[screen.pixel(col, row)];
    std::vector<std::pair<size_t, uint32_t>> byCount;
    for (auto const& [colour, n] : counts)
        byCount.emplace_back(n, colour);
    size_t const common = std::min(kCommonColours, byCount.size());
    std::partial_sort(byCount.begin(), byCount.begin() + long(common), byCount.end(),
                      [](auto const& a, auto const& b) { return a.first > b.first; });
    auto isCommon = [&](uint32_t colour) {
        for (size_t i = 0; i < common; ++i)
            if (byCount[i].second == colour)
                return true;
        return false;
    };
    for (uint32_t top = y; top + kPatch <= y + h; top += 2)
        for (uint32_t left = x; left + kPatch <= x + w; left += 2) {
            bool clear = true;
            for (int i = 0; i < kPatch && clear; ++i)
                for (int j = 0; j < kPatch && clear; ++j)
                    clear = !isCommon(screen.pixel(left + uint32_t(j), top + uint32_t(i)));
            if (clear) {
                std::printf("%u %u\n", left + kPatch / 2, top + kPatch / 2);
                return 0;
            }
        }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool const find = argc == 7 && std::strcmp(argv[1], "--find-patch") == 0;
    char** const args = find ? argv + 1 : argv;
    long x = 0, y = 0, w = 0, h = 0, seconds = 1;
    if (argc != 7 || !parseInt(args[2], x) || !parseInt(args[3], y) || !parseInt(args[4], w) ||
        !parseInt(args[5], h) || (!find && !parseInt(args[6], seconds)) || x < 0 || y < 0 ||
        w < kPatch || h < kPatch || seconds <= 0) {
        std::fprintf(stderr, "usage: tess-screenwatch <screen file> <x> <y> <width> <height> "
                             "<seconds>\n"
                             "       tess-screenwatch --find-patch <screen file> <x> <y> <width> "
                             "<height>\n");
        return 2;
    }
    Screen screen;
    if (!screen.open(args[1])) {
        std::fprintf(stderr, "tess-screenwatch: %s is not a 32-bit XWD screen file\n", args[1]);
        return 1;
    }
    if (uint64_t(x + w) > screen.width || uint64_t(y + h) > screen.height) {
        std::fprintf(stderr, "tess-screenwatch: the area lies outside the %ux%u screen\n",
                     screen.width, screen.height);
        return 1;
    }
    if (find)
        return findPatch(screen, uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h));
    int64_t const end = monotonicNanos() + int64_t(seconds) * 1000000000;
    bool first = true;
    uint64_t last = 0;
    timespec const pause{0, 200000}; // a fifth of a millisecond between readings
    while (monotonicNanos() < end) {
        int64_t const when = wallNanos();
        uint64_t const v = screen.hash(uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h));
        if (first || v != last) {
            std::printf("%lld %016llx\n", static_cast<long long>(when),
                        static_cast<unsigned long long>(v));
            std::fflush(stdout);
            first = false;
            last = v;
        }
        nanosleep(&pause, nullptr);
    }
    return 0;
}
