#pragma once

#include "core/Ref.h"

#include <cstdint>

namespace io {
class InputStream;
}

namespace window {

// A palette entry in the Windows layout: blue, green, red, reserved.
struct tagRGBQUAD {
    unsigned char rgbBlue;
    unsigned char rgbGreen;
    unsigned char rgbRed;
    unsigned char rgbReserved;
};

// A rectangle as left, top, right and bottom edges.
struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Decodes the first image of GIF87a or GIF89a data into palette indices: the header and
// logical screen, the blocks up to the first image, its LZW raster and its interlacing.
// A frame that reaches beyond the logical screen is clipped to it. Made on the caller's
// stack; one reader per decode, so decodes on several threads do not meet.
class CGIFReader {
public:
    CGIFReader();
    ~CGIFReader();
    CGIFReader(CGIFReader const&) = delete;
    CGIFReader& operator=(CGIFReader const&) = delete;

    // Keeps the stream (one reference) and reads the header; true when it is a GIF.
    bool Open(io::InputStream* input);
    bool ReadHeader();
    // Decodes the first image and fills the 256-entry palette from its colour table. `frame`
    // becomes the image's rectangle as declared and `visible` its part within the logical
    // screen; only that part is kept, in a new buffer of visible width x height indices (the
    // caller owns it, PictureBudget::release), allocated once the descriptor has been read.
    // Pixels of it that the raster does not reach take the transparent index when one is
    // declared, else index 0.
    bool GetNextImage(unsigned char*& indices, tagRGBQUAD* palette, tagRECT* frame,
                      tagRECT* visible);

    int TransIndex() const { return m_transIndex; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    static void initColors(tagRGBQUAD* palette, unsigned char (*rgb)[3], int count);

private:
    static constexpr int kTableSize = 4096;

    // Where decoded raster rows go: the index buffer of the visible part (stride bytes a row,
    // its top-left corner at visibleLeft, visibleTop), the frame within the logical screen and
    // the raster row being filled.
    struct Raster {
        unsigned char* indices;
        int stride;
        int visibleLeft, visibleTop, visibleRows;
        int left, top, width, height;
        unsigned char* row; // one frame row
        int column;
        int rowsDone;
        int frameRow;
        int pass;
    };

    int readByte();
    int readBytes(unsigned char* buffer, int count);
    bool readExtension();
    bool ReadRaster(Raster& raster);
    bool process(int code, Raster& raster);
    void resetTable();
    bool push(unsigned char c);
    void emit(unsigned char index, Raster& raster);
    void finishRow(Raster& raster);

    unsigned char m_globalTable[256][3];
    unsigned char m_localTable[256][3];
    int32_t m_prefix[kTableSize];
    unsigned char m_suffix[kTableSize];
    unsigned char m_stack[kTableSize];
    int m_stackSize = 0;
    int m_codeSize = 0;
    int m_codeMask = 0;
    int m_clearCode = 0;
    int m_endCode = 0;
    int m_nextCode = 0;
    int m_previousCode = -1;
    unsigned char m_firstChar = 0;
    unsigned char m_minCodeSize = 0;
    int m_width = 0;
    int m_height = 0;
    int m_transIndex = -1;
    bool m_hasGlobalTable = false;
    int m_globalBits = 0;
    bool m_interlaced = false;
    lang::Ref<io::InputStream> m_input;
};

// Decodes GIF data: length bytes at pathOrData when length is not 0, else the file at the
// path pathOrData. Answers 1 with width and height (the logical screen) and a new[] buffer of
// ARGB words (the caller owns it); 2 for a size-only load (sprite::DataLoader::okToLoadImage()
// false: size only, no pixels); 0 on failure, pixels and size untouched. A logical screen
// beyond the picture budget (PictureBudget) is refused, and the screen's pixels are allocated
// only once its first image has been decoded. hasAlpha is set in every case: whether the data
// declared a transparent index. A path must name a regular file. Never throws.
int ReadGIF(char const* pathOrData, int length, int& width, int& height, uint32_t*& pixels,
            unsigned char& hasAlpha);

} // namespace window
