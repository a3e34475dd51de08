#include "window/PNGReader.h"

#include "host/RegularFile.h"
#include "sprite/DataLoader.h"
#include "window/PixelBuffer.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace window {

namespace {

// libpng's limit for a chunk it keeps. Past it libpng only warns about a known chunk and still
// allocates its declared length: the chunk walk below and the skipped ancillary chunks are what
// bound the memory a chunk can take.
constexpr png_alloc_size_t kMaxChunkBytes = 8u * 1024u * 1024u;
constexpr png_uint_32 kMaxCachedChunks = 1000;

constexpr size_t kSignatureBytes = 8;
// Length, type and CRC around each chunk's data.
constexpr size_t kChunkFrameBytes = 12;

struct MemoryData {
    png_const_bytep data;
    size_t size;
    size_t position;
};

// The part of the data that libpng is given: up to the first chunk whose declared length runs
// past the end. libpng allocates for a chunk from its header, before any of its data is read,
// so a chunk that the data cannot hold must end the data before its header is read.
size_t wholeChunksEnd(png_const_bytep data, size_t size) {
    size_t at = kSignatureBytes;
    while (at < size && size - at >= kChunkFrameBytes) {
        size_t length = png_get_uint_32(data + at);
        if (length > size - at - kChunkFrameBytes)
            break;
        at += kChunkFrameBytes + length;
    }
    return at < size ? at : size;
}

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
    MemoryData memory{};
    bool sizeOnly = false;
    uint32_t* pixels = nullptr;
    int rowsAllocated = 0;
    int width = 0;
    int height = 0;
    unsigned char hasAlpha = 0;
};

// libpng's own memory goes through the picture budget's accounting.
png_voidp budgetMalloc(png_structp, png_alloc_size_t bytes) {
    return PictureBudget::allocate(bytes);
}

void budgetFree(png_structp, png_voidp block) {
    PictureBudget::release(block);
}

// Rows of 8-bit samples, grey expanded to colour and a filler of 255 where there is no alpha:
// every pixel comes out as blue, green, red, alpha bytes, which on a little-endian machine is
// the ARGB word, so libpng writes straight into the final buffer.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "PNG rows are read as ARGB words");
void setTransforms(Job& job) {
    png_byte colourType = png_get_color_type(job.png, job.info);
    job.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                           png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0
                       ? 1
                       : 0;
    png_set_strip_16(job.png);
    png_set_expand(job.png);
    png_set_gray_to_rgb(job.png);
    png_set_bgr(job.png);
    png_set_filler(job.png, 0xFF, PNG_FILLER_AFTER);
}

// Makes room for rows up to `rows`, growing by doubling so that a picture whose data ends
// early never costs its whole declared size.
bool reserveRows(Job& job, int rows) {
    if (rows <= job.rowsAllocated)
        return true;
    int wanted = job.rowsAllocated * 2 > rows ? job.rowsAllocated * 2 : rows;
    wanted = wanted < job.height ? wanted : job.height;
    uint32_t* grown = growPixels(job.pixels, job.width, wanted);
    if (!grown)
        return false;
    job.pixels = grown;
    job.rowsAllocated = wanted;
    return true;
}

constexpr int kFirstRows = 64;

// Non-interlaced pictures arrive row by row into a growing buffer; interlaced ones revisit
// every row in each pass, so their buffer is whole from the start (within the budget).
bool readRows(Job& job) {
    int passes = png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    if (png_get_rowbytes(job.png, job.info) != static_cast<size_t>(job.width) * 4)
        return false;
    if (!reserveRows(job, passes > 1 ? job.height : std::min(kFirstRows, job.height)))
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < job.height; ++y) {
            if (!reserveRows(job, y + 1))
                return false;
            png_read_row(
                job.png,
                reinterpret_cast<png_bytep>(job.pixels + static_cast<size_t>(y) * job.width),
                nullptr);
        }
    }
    png_read_end(job.png, nullptr);
    return true;
}

// The library calls made under the error jump. No object with a destructor lives here, since
// a libpng error leaves this function by longjmp.
int readImage(Job& job) {
    png_set_read_fn(job.png, &job.memory, user_read_fn);
    png_set_sig_bytes(job.png, 0);
    png_set_user_limits(job.png, PictureBudget::maxSide(), PictureBudget::maxSide());
    png_set_chunk_malloc_max(job.png, kMaxChunkBytes);
    png_set_chunk_cache_max(job.png, kMaxCachedChunks);
    // Every ancillary chunk but tRNS is skipped unread, known or not: none changes the pixels
    // as they are decoded here, and none is kept.
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

    png_read_info(job.png, job.info);
    job.width = static_cast<int>(png_get_image_width(job.png, job.info));
    job.height = static_cast<int>(png_get_image_height(job.png, job.info));
    // Before any pixel is allocated.
    if (!imageSizeAcceptable(job.width, job.height))
        return 0;
    if (job.sizeOnly)
        return 1;
    setTransforms(job);
    return readRows(job) ? 1 : 0;
}

int readGuarded(Job& job) {
    if (setjmp(png_jmpbuf(job.png)))
        return 0;
    return readImage(job);
}

int decode(Job& job) {
    int result = 0;
    job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr,
                                       budgetMalloc, budgetFree);
    if (job.png) {
        job.info = png_create_info_struct(job.png);
        if (job.info)
            result = readGuarded(job);
        png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    }
    return result;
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
    // A file is read whole first: only a regular one, and never more than its size at open.
    std::vector<unsigned char> file;
    if (length == 0) {
        if (!host::RegularFile::readAll(pathOrData, file, PictureBudget::kMaxFileBytes))
            return 0;
        job.memory = {file.data(), file.size(), 0};
    } else {
        job.memory = {reinterpret_cast<png_const_bytep>(pathOrData), static_cast<size_t>(length),
                      0};
    }
    job.memory.size = wholeChunksEnd(job.memory.data, job.memory.size);

    if (decode(job) != 1) {
        freePixels(job.pixels);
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
