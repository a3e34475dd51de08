#include "window/JPEGReader.h"

#include "host/RegularFile.h"
#include "sprite/DataLoader.h"
#include "window/PictureSource.h"
#include "window/PixelBuffer.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace window {

namespace {

// The largest piece of memory data handed to the library at once.
constexpr size_t kChunkBytes = 4096;

// An end-of-image marker that ends a truncated picture.
JOCTET const kEndOfImage[2] = {0xFF, JPEG_EOI};

// The standard error manager followed by the jump back into the reader, and whether the
// library has said that the picture's data ended before the picture did.
struct ErrorRecord {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    void (*standardEmit)(j_common_ptr, int);
    bool dataEnded;
};

void my_error_exit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorRecord*>(cinfo->err)->jump, 1);
}

// The data ends early either at the end of the bytes or at a marker inside a scan (an end of
// image right after the scan's first bytes, or damaged data that runs into the next marker); the
// library warns in both cases. The picture's source hears of it, as the picture is damaged.
void emitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorRecord*>(cinfo->err);
    if (level < 0 && (err->pub.msg_code == JWRN_JPEG_EOF || err->pub.msg_code == JWRN_HIT_MARKER)) {
        err->dataEnded = true;
        if (PictureSource* source = PictureSource::current())
            source->noteDataEnded();
    }
    err->standardEmit(cinfo, level);
}

// The library's message on the standard error stream, beside the name of the picture's source
// when it has one: the library's own words name no file.
void outputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    if (PictureSource* source = PictureSource::current())
        std::fprintf(stderr, "Tessaloon: picture of %s: %s\n", source->name().c_str(), text);
    else
        std::fprintf(stderr, "%s\n", text);
}

// A data source over the caller's bytes. Named apart from the library's own jpeg_mem_src.
struct MemorySource {
    jpeg_source_mgr pub;
    JOCTET const* data;
    size_t position;
    size_t length;
    boolean startOfFile;
};

void init_sourcemem(j_decompress_ptr cinfo) {
    reinterpret_cast<MemorySource*>(cinfo->src)->startOfFile = TRUE;
}

boolean fill_input_buffermem(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    size_t remaining = src->length - src->position;
    if (remaining == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = kEndOfImage;
        src->pub.bytes_in_buffer = sizeof kEndOfImage;
    } else {
        size_t n = remaining < kChunkBytes ? remaining : kChunkBytes;
        src->pub.next_input_byte = src->data + src->position;
        src->pub.bytes_in_buffer = n;
        src->position += n;
    }
    src->startOfFile = FALSE;
    return TRUE;
}

void skip_input_datamem(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    size_t n = static_cast<size_t>(count);
    while (n > src->pub.bytes_in_buffer) {
        n -= src->pub.bytes_in_buffer;
        fill_input_buffermem(cinfo);
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
}

void term_sourcemem(j_decompress_ptr) {}

// Installs the memory source; the record comes from the decompressor's permanent pool the
// first time and is reused afterwards. The data must live until the decompression ends.
void jpeg_memory_src(j_decompress_ptr cinfo, JOCTET const* data, size_t length) {
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    }
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    src->pub.init_source = init_sourcemem;
    src->pub.fill_input_buffer = fill_input_buffermem;
    src->pub.skip_input_data = skip_input_datamem;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_sourcemem;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    src->data = data;
    src->position = 0;
    src->length = length;
    src->startOfFile = TRUE;
}

// Everything that must survive a library error: the error jump returns into readGuarded,
// whose own locals are never changed after setjmp, and the caller cleans up from this record.
struct Job {
    jpeg_decompress_struct cinfo;
    ErrorRecord err;
    JOCTET const* data;
    size_t length;
    bool sizeOnly;
    uint32_t* pixels;
    int rowsAllocated;
};

void convertRow(JSAMPLE const* s, int components, uint32_t* d, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, s += components) {
        uint32_t r = s[0], g = s[0], b = s[0];
        if (components == 3)
            g = s[1], b = s[2];
        d[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

// The library's own working memory: a picture of several scans (progressive) keeps all its
// coefficients, 128 bytes a block, from the start of the decode, while its data codes every
// block in at least one bit (no Huffman code is shorter). Beyond 1024 times the data (at least
// 1 MB, for small pictures) or the picture budget the library fails instead of allocating, so
// a few bytes that declare a huge picture cost no more than they can describe.
constexpr size_t kMaxLibraryBytesPerDataByte = 1024;
constexpr size_t kMinLibraryBytes = size_t(1) << 20;

long libraryMemoryLimit(size_t dataBytes) {
    size_t budget = static_cast<size_t>(PictureBudget::kMaxPixels) * 4;
    size_t limit = dataBytes < budget / kMaxLibraryBytesPerDataByte
                       ? dataBytes * kMaxLibraryBytesPerDataByte
                       : budget;
    return static_cast<long>(std::max(limit, kMinLibraryBytes));
}

// A truncated picture is finished as the library makes it after its end only up to this size;
// a larger one whose data ends early fails before its whole declared size is committed.
constexpr int64_t kMaxFinishedPixels = int64_t(4) << 20;
constexpr int kFirstRows = 64;

bool endedEarly(Job& job) {
    return job.err.dataEnded;
}

// Makes room for rows up to `rows`, growing by doubling as rows arrive.
bool reserveRows(Job& job, int rows) {
    if (rows <= job.rowsAllocated)
        return true;
    int height = static_cast<int>(job.cinfo.output_height);
    int wanted = std::max({job.rowsAllocated * 2, rows, kFirstRows});
    wanted = wanted < height ? wanted : height;
    uint32_t* grown = growPixels(job.pixels, static_cast<int>(job.cinfo.output_width), wanted);
    if (!grown)
        return false;
    job.pixels = grown;
    job.rowsAllocated = wanted;
    return true;
}

// The library calls made under the error jump. No object with a destructor lives here, since
// a library error leaves this function by longjmp.
int readImage(Job& job) {
    j_decompress_ptr cinfo = &job.cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = libraryMemoryLimit(job.length);
    jpeg_memory_src(cinfo, job.data, job.length);
    jpeg_read_header(cinfo, TRUE);
    jpeg_calc_output_dimensions(cinfo);

    int components = cinfo->output_components;
    if (components != 1 && components != 3)
        return 0;
    // Before anything of the picture's size is allocated.
    if (cinfo->output_width > static_cast<JDIMENSION>(PictureBudget::kMaxSide) ||
        cinfo->output_height > static_cast<JDIMENSION>(PictureBudget::kMaxSide) ||
        !imageSizeAcceptable(static_cast<int>(cinfo->output_width),
                             static_cast<int>(cinfo->output_height)))
        return 0;
    if (job.sizeOnly)
        return 1;

    jpeg_start_decompress(cinfo);
    JDIMENSION width = cinfo->output_width;
    int height = static_cast<int>(cinfo->output_height);
    bool large = int64_t(width) * height > kMaxFinishedPixels;
    JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                  JPOOL_IMAGE, width * components, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (large && endedEarly(job))
            return 0;
        if (!reserveRows(job, static_cast<int>(cinfo->output_scanline) + 1))
            return 0;
        // The memory source never suspends; a read of no line would loop forever.
        if (jpeg_read_scanlines(cinfo, line, 1) != 1)
            return 0;
        convertRow(line[0], components,
                   job.pixels + static_cast<size_t>(width) * (cinfo->output_scanline - 1), width);
    }
    jpeg_finish_decompress(cinfo);
    return 1;
}

int readGuarded(Job& job) {
    if (setjmp(job.err.jump))
        return 0;
    return readImage(job);
}

} // namespace

int ReadJPEG(char const* pathOrData, int length, uint32_t*& pixels, int& width, int& height) {
    if (!pathOrData || length < 0)
        return 0;
    Job job{};
    job.sizeOnly = !sprite::DataLoader::okToLoadImage();
    // A file is read whole first: only a regular one, and never more than its size at open.
    std::vector<unsigned char> file;
    if (length == 0) {
        if (!host::RegularFile::readAll(pathOrData, file, PictureBudget::kMaxFileBytes))
            return 0;
        job.data = file.data();
        job.length = file.size();
    } else {
        job.data = reinterpret_cast<JOCTET const*>(pathOrData);
        job.length = static_cast<size_t>(length);
    }
    job.cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = my_error_exit;
    job.err.standardEmit = job.err.pub.emit_message;
    job.err.pub.emit_message = emitMessage;
    job.err.pub.output_message = outputMessage;

    int result = readGuarded(job);
    int decodedWidth = static_cast<int>(job.cinfo.output_width);
    int decodedHeight = static_cast<int>(job.cinfo.output_height);
    jpeg_destroy_decompress(&job.cinfo);

    if (result != 1) {
        freePixels(job.pixels);
        return 0;
    }
    width = decodedWidth;
    height = decodedHeight;
    if (!job.sizeOnly)
        pixels = job.pixels;
    return 1;
}

} // namespace window
