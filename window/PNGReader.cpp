#include "window/PNGReader.h"

#include "sprite/DataLoader.h"
#include "window/PixelBuffer.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace window {

namespace {

// Ancillary chunks larger than this are refused by libpng rather than allocated.
constexpr png_alloc_size_t kMaxChunkBytes = 8u * 1024u * 1024u;
constexpr png_uint_32 kMaxCachedChunks = 1000;

struct MemoryData {
    png_const_bytep data;
    size_t size;
    size_t position;
};

// libpng's read callback for data in memory. A request past the end is a libpng error, so a
// truncated PNG fails instead of reading beyond its buffer.
void user_read_fn(png_structp png, png_bytep dst, size_t count) {
    auto* memory = static_cast<MemoryData*>(png_get_io_ptr(png));
    if (count > memory->size - memory->position)
        png_error(png, "PNG data ends early");
    std::memcpy(dst, memory->data + memory->position, count);
    memory->position += count;
}

// Everything that must survive a libpng error: the error jump returns into readGuarded, whose
// own locals are never changed after setjmp, and the caller cleans up from this record.
struct Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    MemoryData memory{};
    bool sizeOnly = false;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    unsigned char hasAlpha = 0;
};

// Converts the decoded rows (8-bit samples, colour in blue-green-red order) into ARGB words.
bool convertRows(Job& job) {
    int channels = png_get_channels(job.png, job.info);
    if (channels < 1 || channels > 4)
        return false;
    job.pixels = newPixels(job.width, job.height, 0);
    if (!job.pixels)
        return false;
    png_bytepp rows = png_get_rows(job.png, job.info);
    for (int y = 0; y < job.height; ++y) {
        png_const_bytep s = rows[y];
        uint32_t* d = job.pixels + static_cast<size_t>(y) * job.width;
        for (int x = 0; x < job.width; ++x, s += channels) {
            uint32_t a = 255, r, g, b;
            switch (channels) {
            case 1:
                r = g = b = s[0];
                break;
            case 2:
                r = g = b = s[0], a = s[1];
                break;
            case 3:
                b = s[0], g = s[1], r = s[2];
                break;
            default:
                b = s[0], g = s[1], r = s[2], a = s[3];
                break;
            }
            d[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    job.hasAlpha = (channels == 2 || channels == 4) ? 1 : 0;
    return true;
}

// The library calls made under the error jump. No object with a destructor lives here, since
// a libpng error leaves this function by longjmp.
int readImage(Job& job) {
    if (job.file)
        png_init_io(job.png, job.file);
    else
        png_set_read_fn(job.png, &job.memory, user_read_fn);
    png_set_sig_bytes(job.png, 0);
    png_set_user_limits(job.png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(job.png, kMaxChunkBytes);
    png_set_chunk_cache_max(job.png, kMaxCachedChunks);

    if (job.sizeOnly) {
        png_read_info(job.png, job.info);
    } else {
        png_read_png(job.png, job.info,
                     PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_BGR, nullptr);
    }
    job.width = static_cast<int>(png_get_image_width(job.png, job.info));
    job.height = static_cast<int>(png_get_image_height(job.png, job.info));
    if (!imageSizeAcceptable(job.width, job.height))
        return 0;
    if (job.sizeOnly)
        return 1;
    return convertRows(job) ? 1 : 0;
}

int readGuarded(Job& job) {
    if (setjmp(png_jmpbuf(job.png)))
        return 0;
    return readImage(job);
}

} // namespace

bool CheckPNG(unsigned char const* data) {
    return png_sig_cmp(data, 0, 4) == 0;
}

int ReadPNG(char const* pathOrData, int length, uint32_t*& pixels, int& width, int& height,
            unsigned char& hasAlpha) {
    if (!pathOrData || length < 0)
        return 0;
    Job job;
    job.sizeOnly = !sprite::DataLoader::okToLoadImage();
    if (length == 0) {
        job.file = std::fopen(pathOrData, "rb");
        if (!job.file)
            return 0;
    } else {
        job.memory = {reinterpret_cast<png_const_bytep>(pathOrData), static_cast<size_t>(length),
                      0};
    }

    int result = 0;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (job.png) {
        job.info = png_create_info_struct(job.png);
        if (job.info)
            result = readGuarded(job);
        png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    }
    if (job.file)
        std::fclose(job.file);

    if (result != 1) {
        delete[] job.pixels;
        return 0;
    }
    width = job.width;
    height = job.height;
    if (!job.sizeOnly) {
        pixels = job.pixels;
        hasAlpha = job.hasAlpha;
    }
    return 1;
}

} // namespace window
