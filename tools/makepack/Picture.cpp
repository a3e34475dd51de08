/*
 * Decodes JPEG and PNG files into a plain RGB buffer with libjpeg and libpng, re-encodes it as
 * baseline JPEG and scales it down by area averaging. It also recognises JPEG data that can be
 * kept unchanged. Every decode checks the header's size against the game's picture budget before
 * the pixel buffer is allocated. libjpeg reports errors by longjmp, so each libjpeg run works
 * inside a job structure that holds what is touched after setjmp. The outer functions turn a
 * failed job into std::runtime_error only after the library has been destroyed.
 */
#include "tools/makepack/Picture.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <png.h>

namespace makepack {
namespace {

// The game's picture budget, applied from the header before anything of the picture's size is
// allocated or decoded.
bool sizeFits(long width, long height) {
    // Multiplying in 64 bits keeps the pixel count from overflowing when both sides are near the
    // limit. Zero and negative sides are refused.
    return width >= 1 && height >= 1 && width <= Picture::kMaxSide && height <= Picture::kMaxSide &&
           int64_t(width) * height <= Picture::kMaxPixels;
}

void checkSize(long width, long height) {
    if (!sizeFits(width, height))
        throw std::runtime_error("the picture is " + std::to_string(width) + " x " +
                                 std::to_string(height) +
                                 " pixels; the game decodes pictures of 1 to " +
                                 std::to_string(Picture::kMaxSide) + " pixels a side and at most " +
                                 std::to_string(Picture::kMaxPixels >> 20) + " M pixels in all");
}

// libjpeg reports errors through these: the message is kept and the jump leads back to the
// function that armed it, which has nothing to destroy but the library's own structure.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
    char warning[JMSG_LENGTH_MAX] = "";
};

[[noreturn]] void jpegErrorExit(j_common_ptr c) {
    // The cast works because mgr is JpegErrors' first member, so the error pointer the library
    // holds is also the address of the whole struct.
    auto* e = reinterpret_cast<JpegErrors*>(c->err);
    (*c->err->format_message)(c, e->message);
    // Control never returns to libjpeg: it resumes at the setjmp in runJpegDecode or runJpegEncode
    // with the value 1.
    std::longjmp(e->jump, 1);
}

// Warnings (level -1) are counted and the first is kept; trace messages are dropped.
void jpegEmitMessage(j_common_ptr c, int level) {
    if (level >= 0)
        return;
    auto* e = reinterpret_cast<JpegErrors*>(c->err);
    // The count lives in the library's own num_warnings, which decodeJpeg reads after a finished
    // decode.
    if (c->err->num_warnings++ == 0)
        (*c->err->format_message)(c, e->warning);
}

void setUpErrors(JpegErrors& e) {
    // jpeg_std_error fills in every handler, and then two are replaced. This must happen before a
    // job runs, since the run points cinfo.err at this manager.
    jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpegErrorExit;
    e.mgr.emit_message = jpegEmitMessage;
}

struct DecodeJob {
    jpeg_decompress_struct cinfo;
    JpegErrors err;
    std::vector<uint8_t> const* bytes;
    Picture* picture;
    bool sizeRefused = false;
};

// Only the job changes after setjmp, so nothing here is lost by the jump.
bool runJpegDecode(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    cinfo.err = &job.err.mgr;
    // setjmp gives nonzero when jpegErrorExit jumps back. The structure is then destroyed, and the
    // message waits in job.err.
    if (setjmp(job.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Reads straight from the caller's vector, which must outlive the job.
    jpeg_mem_src(&cinfo, job.bytes->data(), static_cast<unsigned long>(job.bytes->size()));
    jpeg_read_header(&cinfo, TRUE);
    // Other component counts are refused, with their own message, before decompression starts.
    if (cinfo.num_components != 1 && cinfo.num_components != 3) {
        std::snprintf(job.err.message, sizeof job.err.message,
                      "pictures of %d colour components (CMYK) are not supported; save it as "
                      "RGB first",
                      cinfo.num_components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The size is only flagged here; decodeJpeg builds the message through checkSize, and no
    // Picture has been allocated yet.
    if (!sizeFits(long(cinfo.image_width), long(cinfo.image_height))) {
        job.sizeRefused = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Asking for RGB output makes every row three bytes a pixel, matching Picture's layout,
    // greyscale included.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *job.picture = Picture(int(cinfo.output_width), int(cinfo.output_height));
    // Rows are written straight into the picture one at a time, so no separate scanline buffer is
    // needed.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = job.picture->row(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

Picture decodeJpeg(std::vector<uint8_t> const& bytes) {
    Picture picture;
    // Value-initialised, so the library structure starts zeroed before setUpErrors fills in the
    // error manager.
    DecodeJob job{};
    job.bytes = &bytes;
    job.picture = &picture;
    setUpErrors(job.err);
    if (!runJpegDecode(job)) {
        // checkSize always throws here, since sizeFits has failed, so the message below covers
        // only other failures.
        if (job.sizeRefused)
            checkSize(job.cinfo.image_width, job.cinfo.image_height);
        throw std::runtime_error(std::string("the JPEG picture does not decode: ") +
                                 job.err.message);
    }
    // Warnings do not stop libjpeg, so they are checked only after a run that finished.
    if (job.err.mgr.num_warnings > 0)
        throw std::runtime_error(std::string("the JPEG picture is damaged: ") + job.err.warning);
    return picture;
}

Picture decodePng(std::vector<uint8_t> const& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Only the header has been read at this point, so the size check below comes before any pixel
    // memory is allocated.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("the PNG picture does not decode: ") + image.message);
    if (!sizeFits(long(image.width), long(image.height))) {
        // The image is freed before checkSize throws.
        png_image_free(&image);
        checkSize(long(image.width), long(image.height));
    }
    image.format = PNG_FORMAT_RGB;
    Picture picture(int(image.width), int(image.height));
    // Transparent pixels are composed over this background, since the RGB format has no alpha.
    png_color const white = {255, 255, 255};
    // A row stride of 0 lets libpng take rows packed at width times three bytes, matching Picture.
    if (!png_image_finish_read(&image, &white, picture.row(0), 0, nullptr))
        throw std::runtime_error(std::string("the PNG picture does not decode: ") + image.message);
    return picture;
}

struct EncodeJob {
    jpeg_compress_struct cinfo;
    JpegErrors err;
    Picture const* picture;
    int quality;
    unsigned char* out = nullptr; // malloc'd by the library's memory destination
    unsigned long outSize = 0;
};

bool runJpegEncode(EncodeJob& job) {
    jpeg_compress_struct& cinfo = job.cinfo;
    cinfo.err = &job.err.mgr;
    // As in decoding, a jump back lands here, destroys the structure and leaves the message in
    // job.err.
    if (setjmp(job.err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // The library allocates job.out as it writes; encodeJpeg copies it and then frees it, whether
    // or not the run succeeded.
    jpeg_mem_dest(&cinfo, &job.out, &job.outSize);
    cinfo.image_width = JDIMENSION(job.picture->width());
    cinfo.image_height = JDIMENSION(job.picture->height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisation tables within baseline limits, so the output stays baseline at
    // any quality.
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The const_cast is needed only for the library's row type; jpeg_write_scanlines reads
        // from the row.
        JSAMPROW row = const_cast<JSAMPROW>(job.picture->row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// For each new pixel along one side, the source pixels it covers with their shares.
struct Span {
    int first;
    std::vector<double> weights;
};

// Each new pixel covers the source interval from i*step to (i+1)*step, and each weight is its
// overlap with one source pixel divided by step, so a span's weights add up to 1. For example,
// with from 5 and to 2, step is 2.5. Pixel 0 gets weights 0.4, 0.4, 0.2 from source 0. Pixel 1
// starts at source 2 with 0.2, 0.4, 0.4.
std::vector<Span> spans(int from, int to) {
    std::vector<Span> result(static_cast<size_t>(to));
    double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        double begin = i * step, end = (i + 1) * step;
        Span& s = result[size_t(i)];
        s.first = int(begin);
        // The test j < from stops end, through rounding, from reaching past the last source pixel.
        for (int j = s.first; j < from && j < end; ++j)
            s.weights.push_back((std::min<double>(j + 1, end) - std::max<double>(j, begin)) / step);
    }
    return result;
}

} // namespace

Picture::Picture(int width, int height)
    : m_width(width), m_height(height), m_rgb(size_t(width) * size_t(height) * 3, 0) {}

Picture Picture::decode(std::vector<uint8_t> const& bytes) {
    static uint8_t const kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The eight-byte PNG signature, or the JPEG start marker followed by another marker byte,
    // picks the decoder; other data is refused.
    if (bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin()))
        return decodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return decodeJpeg(bytes);
    throw std::runtime_error("the picture is neither a JPEG nor a PNG file");
}

bool Picture::isBaselineJpeg(std::vector<uint8_t> const& bytes) {
    size_t n = bytes.size();
    // The data must begin with the JPEG start-of-image marker and leave room for a segment header.
    if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    // Segments up to the first frame header: a marker, then a big-endian length that counts
    // itself. Markers without a length do not occur before the frame.
    for (size_t i = 2; i + 4 <= n;) {
        if (bytes[i] != 0xFF)
            return false;
        uint8_t marker = bytes[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
        // Frame markers run from C0 to CF, except C4, C8 and CC, which in the JPEG standard are
        // not frame headers.
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Only C0, the baseline frame, passes. The header must be whole as far as its
            // component count at offset 9.
            if (marker != 0xC0 || length < 8 || i + 10 > n)
                return false;
            uint8_t precision = bytes[i + 4], components = bytes[i + 9];
            return precision == 8 && (components == 1 || components == 3);
        }
        // The scan start or end of image before any frame, or a length too short to count itself,
        // means no usable frame.
        if (length < 2 || marker == 0xDA || marker == 0xD9)
            return false;
        // Skips the marker's two bytes and the segment, whose length counts its own two bytes. An
        // APP0 of length 16 at i = 2 moves i to 20.
        i += 2 + length;
    }
    // Data that ends before a frame header is not baseline.
    return false;
}

std::vector<uint8_t> Picture::encodeJpeg(int quality) const {
    EncodeJob job{};
    job.picture = this;
    // Out-of-range values are pulled to the nearest end: 0 becomes 1, and 120 becomes 100.
    job.quality = std::clamp(quality, 1, 100);
    setUpErrors(job.err);
    bool done = runJpegEncode(job);
    std::vector<uint8_t> bytes;
    if (done)
        bytes.assign(job.out, job.out + job.outSize);
    // Freed on both paths; if the library allocated nothing, free gets a null pointer and does
    // nothing.
    std::free(job.out);
    if (!done)
        throw std::runtime_error(std::string("JPEG encoding failed: ") + job.err.message);
    return bytes;
}

Picture Picture::scaledToFit(int maxWidth, int maxHeight) const {
    // Returns a copy without resampling, so pictures are never enlarged.
    if (m_width <= maxWidth && m_height <= maxHeight)
        return *this;
    // The smaller ratio keeps the proportions. For example, 1000 x 500 into 124 x 92 gives a scale
    // of 0.124 and a result of 124 x 62.
    double scale = std::min(double(maxWidth) / m_width, double(maxHeight) / m_height);
    // Clamping keeps a very thin side at 1 pixel at least and stops rounding from going past the
    // box.
    int w = std::clamp(int(std::lround(m_width * scale)), 1, maxWidth);
    int h = std::clamp(int(std::lround(m_height * scale)), 1, maxHeight);
    std::vector<Span> across = spans(m_width, w), down = spans(m_height, h);

    // Rows first, into a picture of w x m_height in double precision, then columns.
    std::vector<double> narrow(size_t(w) * size_t(m_height) * 3);
    for (int y = 0; y < m_height; ++y) {
        uint8_t const* src = row(y);
        double* dst = &narrow[size_t(y) * size_t(w) * 3];
        for (int x = 0; x < w; ++x)
            for (size_t k = 0; k < across[size_t(x)].weights.size(); ++k)
                for (int c = 0; c < 3; ++c)
                    dst[x * 3 + c] += across[size_t(x)].weights[k] *
                                      src[(size_t(across[size_t(x)].first) + k) * 3 + size_t(c)];
    }
    Picture result(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = result.row(y);
        for (int x = 0; x < w * 3; ++x) {
            double sum = 0;
            for (size_t k = 0; k < down[size_t(y)].weights.size(); ++k)
                sum += down[size_t(y)].weights[k] *
                       narrow[(size_t(down[size_t(y)].first) + k) * size_t(w) * 3 + size_t(x)];
            // The weights add up to 1, so sums stay near 0 to 255; clamping catches rounding at
            // the edges.
            dst[x] = uint8_t(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    return result;
}

} // namespace makepack
