/*
 * Builds test pictures in memory. PNGs go through libpng with callbacks that append to a byte
 * vector, JPEGs through libjpeg's memory destination, and GIFs are assembled byte by byte with
 * their own LZW coder. GifWriter expects its constructor (header, screen, global table) first,
 * then any mix of graphicControl, netscapeLoop and image, then finish for the trailer. Also here:
 * a scope that sets two DataLoader switches and restores them on exit, a temporary file removed
 * with its owner, and a deterministic gradient.
 */
#include "tests/window/ImageFixtures.h"

#include "sprite/DataLoader.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <stdexcept>
#include <unistd.h>
#include <unordered_map>

namespace fixtures {

namespace {

// libpng write callback. The io pointer is the Bytes that png_set_write_fn registered, so each
// written block is appended to it.
void appendPng(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// On a libpng error control returns through setjmp with a nonzero value, and the function reports
// false instead of writing further.
bool writePng(png_structp png, png_infop info, PngLayout const& layout, Bytes& out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, appendPng, flushNothing);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t c : layout.palette)
        palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // A tRNS chunk is written either with alpha values for the palette entries or, when
    // transparentGrey is 0 or more, with a grey key. A negative transparentGrey writes no key.
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()),
                     nullptr);
    if (layout.transparentGrey >= 0) {
        png_color_16 grey{};
        grey.gray = png_uint_16(layout.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // Each row must already hold the packed bytes for one line at the layout's depth, for example
    // (width + 7) / 8 bytes at 1 bit. libpng's API takes non-const row pointers.
    std::vector<png_bytep> rows;
    for (Bytes const& row : layout.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Both structs are destroyed whether writing succeeded or not, and only then does a failure throw.
Bytes encodePng(PngLayout const& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = writePng(png, info, layout, out);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw std::runtime_error("fixture PNG could not be written");
    return out;
}

// samples is row-major with width * components bytes per row. One component is written as grey,
// three as RGB, and any other count as CMYK.
Bytes encodeJpeg(int width, int height, int components, Bytes const& samples, bool progressive,
                 int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so the input description must be set before it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&samples[size_t(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer with malloc. It is copied out and then freed with free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The screen descriptor's packed byte sets the global table flag (0x80), the colour resolution
// (0x70) and the size field bits - 1, where 2^bits is the smallest power of two at least the table
// size. For example, 5 entries give bits 3. With no table the packed byte is 0 and no table
// follows.
GifWriter::GifWriter(int width, int height, std::vector<uint32_t> const& globalTable,
                     char const* version) {
    m_bytes.assign(version, version + 6);
    word(width);
    word(height);
    int bits = 1;
    while ((1 << bits) < int(globalTable.size()))
        ++bits;
    m_bytes.push_back(globalTable.empty() ? 0 : (0x80 | 0x70 | (bits - 1)));
    m_bytes.push_back(0); // background
    m_bytes.push_back(0); // aspect
    table(globalTable);
    m_globalSize = int(globalTable.size());
}

// Graphic control extension: block size 4, a flags byte whose bit 0 marks transparency, a
// little-endian delay of 10, the transparent index (0 when unused) and the block terminator.
void GifWriter::graphicControl(int transparentIndex) {
    raw({0x21, 0xF9, 4, (unsigned char)(transparentIndex >= 0 ? 1 : 0), 10, 0,
         (unsigned char)(transparentIndex >= 0 ? transparentIndex : 0), 0});
}

// Application extension with the 11-byte identifier, then a 3-byte sub-block of id 1 and loop
// count 0, then the terminator.
void GifWriter::netscapeLoop() {
    raw({0x21, 0xFF, 11});
    char const* id = "NETSCAPE2.0";
    m_bytes.insert(m_bytes.end(), id, id + 11);
    raw({3, 1, 0, 0, 0});
}

void GifWriter::image(Frame const& f) {
    m_bytes.push_back(0x2C);
    word(f.left);
    word(f.top);
    word(f.width);
    word(f.height);
    int bits = 1;
    while ((1 << bits) < int(f.localTable.size()))
        ++bits;
    unsigned char packed = f.interlaced ? 0x40 : 0;
    if (!f.localTable.empty())
        packed |= 0x80 | (bits - 1);
    m_bytes.push_back(packed);
    table(f.localTable);

    std::vector<unsigned char> raster;
    // Rows are written in the four interlace passes: from 0 by 8, from 4 by 8, from 2 by 4, and
    // from 1 by 2. A height of 5 gives the order 0, 4, 2, 1, 3.
    if (f.interlaced) {
        static int const start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < f.height; y += step[pass])
                raster.insert(raster.end(), f.indices.begin() + size_t(y) * f.width,
                              f.indices.begin() + size_t(y + 1) * f.width);
    } else {
        raster = f.indices;
    }
    int minCode = f.minCodeSize;
    // A minCodeSize of 0 means it is derived from the table in use, with a minimum of 2. For
    // example, 2 colours give 2, 16 give 4 and 17 give 5.
    if (minCode == 0) {
        int tableSize = int(f.localTable.empty() ? m_globalSize : f.localTable.size());
        minCode = 2;
        while ((1 << minCode) < tableSize)
            ++minCode;
    }
    raw(lzw(raster, minCode, f.deferredClear, f.clearEvery));
}

// Appends the trailer and returns a copy. A second call would append another trailer.
Bytes GifWriter::finish() {
    m_bytes.push_back(0x3B);
    return m_bytes;
}

// Pads the table to a power of two with at least 2 entries, using zeros. For example, 5 entries
// are written as 8 and 1 entry as 2.
void GifWriter::table(std::vector<uint32_t> const& entries) {
    if (entries.empty())
        return;
    size_t n = 2;
    while (n < entries.size())
        n *= 2;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = i < entries.size() ? entries[i] : 0;
        raw({(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c});
    }
}

// Little-endian 16-bit value. Bits above 65535 are dropped.
void GifWriter::word(int v) {
    m_bytes.push_back((unsigned char)(v & 255));
    m_bytes.push_back((unsigned char)(v >> 8 & 255));
}

// The clear code is 2^minCodeSize and the end code is one above it. Codes are packed least
// significant bit first. Their width starts at minCodeSize + 1 and grows once next passes 2^size,
// up to 12 bits. With minCodeSize 2, clear is 4, end is 5, the first new code is 6, and the width
// goes from 3 to 4 when code 8 is assigned.
Bytes GifWriter::lzw(std::vector<unsigned char> const& indices, int minCodeSize, bool deferredClear,
                     int clearEvery) {
    int const clear = 1 << minCodeSize, end = clear + 1;
    int size = minCodeSize + 1, next = clear + 2, emitted = 0;
    std::unordered_map<uint32_t, int> dict;
    Bytes data;
    uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            data.push_back((unsigned char)(acc & 255));
            acc >>= 8;
            bits -= 8;
        }
    };
    auto reset = [&] {
        emit(clear);
        dict.clear();
        size = minCodeSize + 1;
        next = clear + 2;
    };
    reset();
    if (!indices.empty()) {
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            // A dictionary key is the prefix code shifted left by 8 with the next index appended.
            // This relies on indices below 256.
            uint32_t key = uint32_t(prefix) << 8 | indices[i];
            auto found = dict.find(key);
            if (found != dict.end()) {
                prefix = found->second;
                continue;
            }
            emit(prefix);
            ++emitted;
            // Once codes reach 4096 the table is full. The coder emits a clear and starts over,
            // unless deferredClear is set, in which case it keeps sending 12-bit codes without
            // adding entries.
            if (next < 4096) {
                dict[key] = next++;
                if (next > (1 << size) && size < 12)
                    ++size;
            } else if (!deferredClear) {
                reset();
            }
            // clearEvery forces a clear after every N codes emitted, whatever the table holds.
            if (clearEvery > 0 && emitted % clearEvery == 0)
                reset();
            prefix = indices[i];
        }
        emit(prefix);
    }
    emit(end);
    if (bits > 0)
        data.push_back((unsigned char)(acc & 255));

    // The data is framed as the minimum code size, then sub-blocks of at most 255 bytes each
    // preceded by its length, then a zero-length block.
    Bytes out{(unsigned char)minCodeSize};
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back((unsigned char)n);
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
    return out;
}

// Saves the previous values of both switches while setting always-load to 0 and hidden containers
// to 1. The destructor puts them back in reverse order.
SizeOnlyScope::SizeOnlyScope()
    : m_alwaysLoad(sprite::DataLoader::setAlwaysLoad(0)),
      m_hidden(sprite::DataLoader::g_hiddenContainers.exchange(1)) {}

SizeOnlyScope::~SizeOnlyScope() {
    sprite::DataLoader::g_hiddenContainers = m_hidden;
    sprite::DataLoader::setAlwaysLoad(m_alwaysLoad);
}

// Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkstemps keeps the suffix after the
// six random characters. All bytes must go out in a single write, or the constructor throws.
TempFile::TempFile(Bytes const& bytes, std::string const& suffix) {
    char const* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tess-image-XXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemps(name.data(), int(suffix.size()));
    if (fd < 0)
        throw std::runtime_error("no temporary file");
    size_t written = bytes.empty() ? 0 : size_t(::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
    m_path = name.data();
    if (written != bytes.size())
        throw std::runtime_error("temporary file not written");
}

TempFile::~TempFile() {
    std::remove(m_path.c_str());
}

// Red runs from 0 at the left to 255 at the right, and green from the top to the bottom. A width
// of 3 gives red 0, 127, 255, and a width of 1 gives red 0. Blue and, when withAlpha is set, alpha
// follow fixed patterns in x and y; otherwise alpha is 255.
std::vector<uint32_t> gradient(int width, int height, bool withAlpha) {
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t r = (x * 255) / (width > 1 ? width - 1 : 1);
            uint32_t g = (y * 255) / (height > 1 ? height - 1 : 1);
            uint32_t b = ((x + y) * 37) & 255;
            uint32_t a = withAlpha ? ((x * 7 + y * 13) & 255) : 255;
            out.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return out;
}

} // namespace fixtures
