#pragma once

#include "window/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Fixtures that the image tests make themselves: PNG and JPEG data written with libpng and
// libjpeg, GIF data written by a small encoder of our own, and a scope that switches the
// image-load policy to size-only loads.
namespace fixtures {

using Bytes = std::vector<unsigned char>;

// What one call of an image reader gave back; hasAlpha keeps 77 when the reader has no such output.
struct Decoded {
    int result = -1;
    window::PixelsHolder pixels;
    int width = -1, height = -1;
    unsigned char hasAlpha = 77;
};

struct PngLayout {
    PngLayout() = default;
    PngLayout(int w, int h, int type, int depth, bool interlace = false)
        : width(w), height(h), colorType(type), bitDepth(depth), interlaced(interlace) {}
    int width = 0;
    int height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Rows of packed samples as libpng expects them (big-endian 16-bit samples).
    std::vector<Bytes> rows;
    std::vector<uint32_t> palette; // 0xRRGGBB entries for palette images
    Bytes paletteAlpha;            // tRNS entries for palette images
    int transparentGrey = -1;      // tRNS grey value for grey images
};
Bytes encodePng(PngLayout const& layout);

// components 1 (grey) or 3 (RGB: samples in R, G, B order) or 4 (CMYK).
Bytes encodeJpeg(int width, int height, int components, Bytes const& samples,
                 bool progressive = false, int quality = 95);

// A GIF writer: the header and logical screen, then any blocks, then the trailer.
class GifWriter {
public:
    GifWriter(int width, int height, std::vector<uint32_t> const& globalTable,
              char const* version = "GIF89a");
    // A graphic control extension; transparentIndex < 0 leaves the flag clear.
    void graphicControl(int transparentIndex);
    void netscapeLoop();
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        bool interlaced = false;
        std::vector<uint32_t> localTable;   // empty: no local table
        int minCodeSize = 0;                // 0: from the table size (at least 2)
        std::vector<unsigned char> indices; // width x height, in frame row order
        bool deferredClear = false;         // keep coding with the full table, no clear code
        int clearEvery = 0;                 // > 0: emit a clear code every n codes
    };
    void image(Frame const& frame);
    void raw(Bytes const& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    Bytes finish();
    Bytes const& bytes() const { return m_bytes; }

    // LZW-codes indices into the raster data (minimum code size byte and sub-blocks).
    static Bytes lzw(std::vector<unsigned char> const& indices, int minCodeSize, bool deferredClear,
                     int clearEvery);

private:
    void table(std::vector<uint32_t> const& entries);
    void word(int v);
    Bytes m_bytes;
    int m_globalSize = 0;
};

// Size-only loads for the life of the scope: the policy answers false while it lives.
class SizeOnlyScope {
public:
    SizeOnlyScope();
    ~SizeOnlyScope();
    SizeOnlyScope(SizeOnlyScope const&) = delete;
    SizeOnlyScope& operator=(SizeOnlyScope const&) = delete;

private:
    unsigned char m_alwaysLoad;
    int m_hidden;
};

// A temporary file holding bytes, removed with the object.
class TempFile {
public:
    explicit TempFile(Bytes const& bytes, std::string const& suffix = "");
    ~TempFile();
    TempFile(TempFile const&) = delete;
    TempFile& operator=(TempFile const&) = delete;
    std::string const& path() const { return m_path; }

private:
    std::string m_path;
};

// Deterministic test pictures.
std::vector<uint32_t> gradient(int width, int height, bool withAlpha);

} // namespace fixtures
