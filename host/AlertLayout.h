#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Where the parts of an alert box go: the title and the message wrapped into lines, the buttons
// in a row at the bottom, and the box's size, which never exceeds the area it is shown in less
// a margin. A message too tall for the area keeps every word: its paths (words holding a "/")
// lose bytes from their middle, as few as the area's height allows. Only a message that still
// does not fit is cut short. Text is Windows-1252 bytes (one byte, one character), measured by
// the caller's fonts, so the layout is a pure function that needs no display.
//
// Threads: any; nothing is shared.
class AlertLayout {
public:
    // A font as the layout sees it. Widths are whole pixels, rounded up, so that the sum of a
    // line's characters is never narrower than the line drawn.
    struct Font {
        std::function<int(unsigned char)> charWidth;
        int ascent = 0;
        int lineHeight = 0;
    };
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // One line of text: its bytes and its pen (the start of its baseline) in the box.
    struct Line {
        std::string bytes;
        int x = 0;
        int baseline = 0;
    };
    struct Input {
        std::string title;
        std::string message;
        std::vector<std::string> buttonLabels;
        Font titleFont;
        Font textFont;
        int areaWidth = 0; // the screen area that the box must fit in
        int areaHeight = 0;
    };

    static constexpr int kScreenMargin = 32;        // kept free around the box on every side
    static constexpr int kPadding = 20;             // inside the box's edges
    static constexpr int kPreferredTextWidth = 520; // wider only when the text needs the height
    static constexpr int kButtonHeight = 28;
    static constexpr int kButtonMinWidth = 88;
    static constexpr int kButtonGap = 10;
    static constexpr unsigned char kEllipsis = 0x85; // Windows-1252's "…"

    int width = 0;
    int height = 0;
    std::vector<Line> title;
    std::vector<Line> message;
    std::vector<Rect> buttons; // in the order of the labels
    std::vector<Line> buttonLabels;
    bool shortened = false; // paths lost their middle (an ellipsis) to fit the area's height
    bool cut = false;       // lines were left out (ending in an ellipsis) to fit the area's height

    static AlertLayout make(Input const& in);

    // The text in lines no wider than `width`: breaks at CR, LF and CR LF, then between words
    // (the blanks at a break are dropped), and inside a word that is wider than a line on its
    // own, at any byte. Every other byte stays, in order. A break inside a word keeps one byte
    // at least on each line, even a byte wider than `width`.
    static std::vector<std::string> wrap(std::string_view text, int width, Font const& font);
    static int textWidth(std::string_view bytes, Font const& font);
};

} // namespace host
