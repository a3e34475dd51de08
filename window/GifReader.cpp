#include "window/GifReader.h"

#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "core/TRelease.h"
#include "sprite/DataLoader.h"
#include "window/PixelBuffer.h"

#include <cstring>
#include <memory>
#include <new>

namespace window {

namespace {

// Interlaced rasters send the frame rows in four passes of (first row, step).
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

// A minimum code size above this would put the clear code beyond the 4096-entry table.
constexpr int kMaxMinCodeSize = 11;

int word(unsigned char const* p) {
    return p[0] | p[1] << 8;
}

struct BudgetFree {
    void operator()(unsigned char* block) const { PictureBudget::release(block); }
};

} // namespace

CGIFReader::CGIFReader() {
    std::memset(m_globalTable, 0, sizeof m_globalTable);
    std::memset(m_localTable, 0, sizeof m_localTable);
    std::memset(m_prefix, 0, sizeof m_prefix);
    std::memset(m_suffix, 0, sizeof m_suffix);
    std::memset(m_stack, 0, sizeof m_stack);
}

CGIFReader::~CGIFReader() = default;

bool CGIFReader::Open(io::InputStream* input) {
    m_input = lang::retainRef(input);
    return m_input && ReadHeader();
}

int CGIFReader::readByte() {
    return m_input->read();
}

int CGIFReader::readBytes(unsigned char* buffer, int count) {
    int got = 0;
    while (got < count) {
        int n = m_input->read(buffer, got, count - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

bool CGIFReader::ReadHeader() {
    unsigned char header[6];
    if (readBytes(header, 6) != 6 || std::memcmp(header, "GIF", 3) != 0)
        return false;
    if (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0)
        return false;
    unsigned char screen[7];
    if (readBytes(screen, 7) != 7)
        return false;
    m_width = word(screen);
    m_height = word(screen + 2);
    m_transIndex = -1;
    m_hasGlobalTable = (screen[4] & 0x80) != 0;
    m_globalBits = (screen[4] & 7) + 1;
    if (m_hasGlobalTable) {
        int bytes = 3 << m_globalBits;
        if (readBytes(&m_globalTable[0][0], bytes) != bytes)
            return false;
    }
    return true;
}

void CGIFReader::initColors(tagRGBQUAD* palette, unsigned char (*rgb)[3], int count) {
    for (int i = 0; i < count; ++i) {
        palette[i].rgbRed = rgb[i][0];
        palette[i].rgbGreen = rgb[i][1];
        palette[i].rgbBlue = rgb[i][2];
        palette[i].rgbReserved = 0;
    }
}

// An extension's sub-blocks; a graphic control block of at least 4 bytes with its flag set
// declares the transparent index. False when the data ends inside it.
bool CGIFReader::readExtension() {
    int label = readByte();
    if (label < 0)
        return false;
    unsigned char data[255];
    for (;;) {
        int count = readByte();
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (readBytes(data, count) != count)
            return false;
        if (label == 0xF9 && count >= 4 && (data[0] & 1))
            m_transIndex = data[3];
    }
}

bool CGIFReader::GetNextImage(unsigned char*& indices, tagRGBQUAD* palette, tagRECT* frame,
                              tagRECT* visible) {
    for (;;) {
        int block = readByte();
        if (block < 0)
            return false;
        if (block == 0x00)
            continue;
        if (block == 0x21) {
            if (!readExtension())
                return false;
            continue;
        }
        if (block != 0x2C)
            return false; // the trailer before any image, or an unknown block

        unsigned char descriptor[9];
        if (readBytes(descriptor, 9) != 9)
            return false;
        int left = word(descriptor), top = word(descriptor + 2);
        int width = word(descriptor + 4), height = word(descriptor + 6);
        *frame = {left, top, left + width, top + height};
        m_interlaced = (descriptor[8] & 0x40) != 0;
        bool hasLocalTable = (descriptor[8] & 0x80) != 0;
        int localBits = (descriptor[8] & 7) + 1;
        if (!hasLocalTable && !m_hasGlobalTable)
            return false;
        if (hasLocalTable) {
            int bytes = 3 << localBits;
            if (readBytes(&m_localTable[0][0], bytes) != bytes)
                return false;
        }

        // Only the part within the logical screen is ever allocated.
        *visible = {left < m_width ? left : m_width, top < m_height ? top : m_height,
                    frame->right < m_width ? frame->right : m_width,
                    frame->bottom < m_height ? frame->bottom : m_height};
        int visibleWidth = visible->right - visible->left;
        int visibleRows = visible->bottom - visible->top;
        size_t bytes = static_cast<size_t>(visibleWidth) * static_cast<size_t>(visibleRows);
        std::unique_ptr<unsigned char, BudgetFree> kept(
            static_cast<unsigned char*>(PictureBudget::allocate(bytes)));
        std::unique_ptr<unsigned char, BudgetFree> row(
            static_cast<unsigned char*>(PictureBudget::allocate(static_cast<size_t>(width) + 1)));
        if (!kept || !row)
            return false;
        std::memset(kept.get(), m_transIndex >= 0 ? m_transIndex : 0, bytes);
        Raster raster{kept.get(),
                      visibleWidth,
                      visible->left,
                      visible->top,
                      visibleRows,
                      left,
                      top,
                      width,
                      height,
                      row.get(),
                      0,
                      0,
                      0,
                      0};
        if (!ReadRaster(raster))
            return false;

        if (hasLocalTable)
            initColors(palette, m_localTable, 1 << localBits);
        else
            initColors(palette, m_globalTable, 1 << m_globalBits);
        indices = kept.release();
        return true;
    }
}

void CGIFReader::resetTable() {
    m_codeSize = m_minCodeSize + 1;
    m_codeMask = (1 << m_codeSize) - 1;
    m_nextCode = m_clearCode + 2;
    m_previousCode = -1;
}

// Reads the LZW raster into the frame rows. False only when the raster has no valid minimum
// code size; a raster that ends early, or holds a code the table does not have, keeps what
// was decoded so far.
bool CGIFReader::ReadRaster(Raster& raster) {
    int minCodeSize = readByte();
    if (minCodeSize < 0 || minCodeSize > kMaxMinCodeSize)
        return false;
    m_minCodeSize = static_cast<unsigned char>(minCodeSize);
    m_clearCode = 1 << minCodeSize;
    m_endCode = m_clearCode + 1;
    resetTable();
    for (int code = 0; code < m_clearCode; ++code) {
        m_prefix[code] = 0;
        m_suffix[code] = static_cast<unsigned char>(code);
    }
    m_stackSize = 0;
    if (raster.width == 0 || raster.height == 0)
        return true;

    uint32_t bits = 0;
    int held = 0;
    unsigned char block[255];
    for (;;) {
        int count = readByte();
        if (count <= 0)
            return true;
        int got = readBytes(block, count);
        for (int i = 0; i < got; ++i) {
            bits |= static_cast<uint32_t>(block[i]) << held;
            held += 8;
            while (held >= m_codeSize) {
                int code = static_cast<int>(bits & static_cast<uint32_t>(m_codeMask));
                bits >>= m_codeSize;
                held -= m_codeSize;
                if (code == m_endCode || !process(code, raster))
                    return true;
            }
        }
        if (got < count || raster.rowsDone >= raster.height)
            return true;
    }
}

bool CGIFReader::push(unsigned char c) {
    if (m_stackSize >= kTableSize)
        return false;
    m_stack[m_stackSize++] = c;
    return true;
}

// One code: a clear code resets the table; any other code outputs its string and adds the
// next table entry. False for a code the table does not hold yet.
bool CGIFReader::process(int code, Raster& raster) {
    if (code == m_clearCode) {
        resetTable();
        return true;
    }
    if (m_previousCode == -1) {
        if (code > m_clearCode)
            return false;
        emit(m_suffix[code], raster);
        m_previousCode = code;
        m_firstChar = static_cast<unsigned char>(code);
        return true;
    }
    if (code > m_nextCode)
        return false;

    m_stackSize = 0;
    int c = code;
    if (code == m_nextCode) {
        push(m_firstChar);
        c = m_previousCode;
    }
    while (c > m_clearCode) {
        if (!push(m_suffix[c]))
            return false;
        c = m_prefix[c];
    }
    m_firstChar = m_suffix[c];
    if (!push(m_firstChar))
        return false;
    if (m_nextCode < kTableSize) {
        m_prefix[m_nextCode] = m_previousCode;
        m_suffix[m_nextCode] = m_firstChar;
        ++m_nextCode;
        if ((m_nextCode & m_codeMask) == 0 && m_nextCode < kTableSize) {
            ++m_codeSize;
            m_codeMask = 2 * m_codeMask + 1;
        }
    }
    m_previousCode = code;
    while (m_stackSize > 0)
        emit(m_stack[--m_stackSize], raster);
    return true;
}

// Adds one index to the current frame row; output past the frame's last row is dropped.
void CGIFReader::emit(unsigned char index, Raster& raster) {
    if (raster.rowsDone >= raster.height)
        return;
    raster.row[raster.column++] = index;
    if (raster.column == raster.width)
        finishRow(raster);
}

// Copies the finished frame row into the visible part, clipped to the logical screen, and
// moves to the next frame row in raster order (the interlace passes when it is interlaced).
void CGIFReader::finishRow(Raster& raster) {
    int y = raster.top + raster.frameRow - raster.visibleTop;
    if (y < raster.visibleRows && raster.stride > 0) {
        std::memcpy(raster.indices + static_cast<size_t>(y) * raster.stride, raster.row,
                    static_cast<size_t>(raster.stride));
    }
    raster.column = 0;
    ++raster.rowsDone;
    if (!m_interlaced) {
        ++raster.frameRow;
        return;
    }
    raster.frameRow += kPassStep[raster.pass];
    while (raster.frameRow >= raster.height && raster.pass < 3) {
        ++raster.pass;
        raster.frameRow = kPassStart[raster.pass];
    }
}

namespace {

// Decodes the first image of a header that was accepted; 1, 2 or 0 as ReadGIF answers. The
// logical screen is allocated only once its image has been decoded: a huge screen around a
// tiny frame costs nothing before that, and nothing at all beyond the picture budget.
int decodeFirstImage(CGIFReader& reader, int& width, int& height, uint32_t*& pixels) {
    int w = reader.GetWidth(), h = reader.GetHeight();
    if (!imageSizeAcceptable(w, h))
        return 0;
    if (!sprite::DataLoader::okToLoadImage()) {
        width = w;
        height = h;
        return 2;
    }
    unsigned char* decoded = nullptr;
    tagRGBQUAD palette[256] = {};
    tagRECT frame{}, visible{};
    if (!reader.GetNextImage(decoded, palette, &frame, &visible))
        return 0;
    std::unique_ptr<unsigned char, BudgetFree> indices(decoded);

    uint32_t table[256];
    for (int i = 0; i < 256; ++i) {
        table[i] = 0xFF000000u | static_cast<uint32_t>(palette[i].rgbRed) << 16 |
                   static_cast<uint32_t>(palette[i].rgbGreen) << 8 | palette[i].rgbBlue;
    }
    if (reader.TransIndex() >= 0)
        table[reader.TransIndex()] = 0;
    // Pixels the frame does not cover take the index its own uncovered pixels take.
    uint32_t* out = newPixels(w, h, table[reader.TransIndex() >= 0 ? reader.TransIndex() : 0]);
    if (!out)
        return 0;
    int visibleWidth = visible.right - visible.left;
    for (int y = visible.top; y < visible.bottom; ++y) {
        unsigned char const* s =
            indices.get() + static_cast<size_t>(y - visible.top) * visibleWidth;
        uint32_t* d = out + static_cast<size_t>(y) * w + visible.left;
        for (int x = 0; x < visibleWidth; ++x)
            d[x] = table[s[x]];
    }
    width = w;
    height = h;
    pixels = out;
    return 1;
}

} // namespace

int ReadGIF(char const* pathOrData, int length, int& width, int& height, uint32_t*& pixels,
            unsigned char& hasAlpha) {
    hasAlpha = 0;
    if (!pathOrData || length < 0)
        return 0;
    int result = 0;
    try {
        io::InputStream* stream;
        if (length > 0) {
            auto* data = reinterpret_cast<unsigned char const*>(pathOrData);
            stream = new io::ByteArrayInputStream(data, length);
        } else {
            stream = new io::FileInputStream(pathOrData);
        }
        lang::TRelease<io::InputStream> holder(stream);
        CGIFReader reader;
        if (reader.Open(stream))
            result = decodeFirstImage(reader, width, height, pixels);
        hasAlpha = reader.TransIndex() != -1 ? 1 : 0;
        stream->close();
    } catch (lang::Exception* e) {
        e->release();
        result = 0;
    }
    return result;
}

} // namespace window
