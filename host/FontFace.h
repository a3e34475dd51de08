#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// A face's layout numbers, in whole pixels.
struct FontInfo {
    int ascent = 0;   // above the baseline
    int descent = 0;  // below the baseline
    int maxWidth = 0; // the widest advance
    int leading = 0;  // between one line's descent and the next line's ascent
};

// A rectangle in pixels relative to the pen: the start of the first line, on its baseline.
struct TextRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Anti-aliased coverage of a text run: one byte per pixel (0 none to 255 full), `bounds.width`
// bytes per row, first pixel at (bounds.left, bounds.top) relative to the pen. Empty when the
// text leaves no ink.
struct TextMask {
    TextRect bounds;
    std::vector<uint8_t> coverage;

    bool empty() const { return coverage.empty(); }
    uint8_t at(int x, int y) const {
        return coverage[size_t(y) * size_t(bounds.width) + size_t(x)];
    }
};

// A font face at one size: fontconfig finds the file by family name, weight and slant among the
// packaged Liberation and DejaVu files only (so text looks the same on every machine), and
// Cairo lays out and rasterises text with it. Text arrives as Windows-1252 bytes; lines break at
// CR, LF or CR LF and follow each other by ascent + descent + leading. Sizes are pixels per em.
//
// Threads: `find` and every operation of a face may be called on any thread. Faces are made
// once, under the cache's lock, and live until the program ends; afterwards they never change.
// The find that opens a face reads its file: never on a thread that must not block on the disk
// (asserted in debug builds: host::BlockingCheck).
class FontFace {
public:
    enum Style { kBold = 1, kItalic = 2, kUnderline = 4 };
    // Sizes below 1 mean the default text size, as the old host's text calls had it; larger
    // sizes stop at kMaxSize.
    static constexpr int kDefaultSize = 12;
    static constexpr int kMaxSize = 1024;
    // A mask is never taller or wider than this; longer runs keep their first part.
    static constexpr int kMaxMaskSide = 16384;

    // The face for a family name (Windows-1252), style bits and size. Helvetica, Arial,
    // Times and Courier take the Liberation family of the same widths, Verdana and names of
    // no packaged family take DejaVu Sans; a style that the files lack is made from the plain
    // face. Without any usable font the face measures everything as 0 and draws nothing.
    static FontFace const& find(std::string const& family, int style, int size);

    ~FontFace();
    FontFace(FontFace const&) = delete;
    FontFace& operator=(FontFace const&) = delete;

    FontInfo const& info() const { return m_info; }
    int style() const { return m_style; }
    int size() const { return m_size; }
    // The family fontconfig chose (for messages and tests); "" without a font.
    std::string const& resolvedFamily() const { return m_resolvedFamily; }

    // The laid-out text's box: the widest line's advance, without the blanks that end each
    // line, by the number of lines times the line height. 0 by 0 for no text.
    TextRect layoutBox(char const* bytes, size_t length) const;
    // The advance of one character, rounded up to a whole pixel.
    int charWidth(unsigned char byte) const;
    // The coverage of the text drawn with the pen at (0, 0), limited to `clip` (pen-relative).
    TextMask rasterise(char const* bytes, size_t length) const;
    TextMask rasterise(char const* bytes, size_t length, TextRect const& clip) const;

private:
    struct Cairo; // the library objects, kept out of this header

    FontFace(std::string const& family, int style, int size);
    void open(std::string const& family);

    int m_style;
    int m_size;
    std::unique_ptr<Cairo> m_cairo; // null when no font could be opened
    FontInfo m_info;
    int m_underlineTop = 0;
    int m_underlineThickness = 0;
    std::string m_resolvedFamily;
};

} // namespace host
