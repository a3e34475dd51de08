/*
 * Builds and draws a text console. create picks a font, sizes the console and resets its lines.
 * appendText sends plain characters to out and back-tick markers to readMarker. out writes cells
 * at (col, row) of the visible rows, wraps by the plain font's measured width, and adds or drops
 * lines at the bottom; the next character then moves a wrapped word down. drawSprite draws each
 * line as runs of equal colour and style, and curColour and curStyle are merged into every cell
 * written.
 */
#include "sprite/RichTTYSprite.h"

#include "core/IntArray.h"
#include "core/Integer.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Graphics.h"

#include <algorithm>

namespace sprite {

lang::ClassOf<RichTTYSprite> s_RichTTYSpriteCLASS;

namespace {

// Bit position of blue's 4 bits in a cell; green and red sit 4 and 8 bits above it, so (cell >>
// 18) & 0xFFF holds all twelve colour bits.
constexpr int kColourShift = 18;

} // namespace

RichTTYSprite::RichTTYSprite(int w, int h, int fontSize, window::Color* textColour,
                             window::Color* bg, unsigned char scrolling) {
    create(w, h, fontSize, textColour, bg, scrolling);
}

RichTTYSprite::~RichTTYSprite() = default;

// ---- set-up ----

void RichTTYSprite::chooseFont(int fontSize) {
    // Down from the wanted height to the first size that fits, never below size 1.
    for (int n = std::max(fontSize, 1);; --n) {
        // With fontSize 14 and a size-14 face 17 pixels high, sizes 13, 12 and so on follow until
        // one is at most 14 high; a fontSize of 0 or less tries size 1 only and keeps it.
        fontNormal = lang::adoptRef(new window::Font("Verdana", 0, n, 1, 0, 0));
        metrics = lang::adoptRef(fontNormal->getFontMetrics());
        if (metrics->getHeight() <= fontSize || n <= 1) {
            fontBold = lang::adoptRef(new window::Font("Verdana", 1, n, 1, 0, 0));
            fontItalic = lang::adoptRef(new window::Font("Verdana", 2, n, 1, 0, 0));
            fontBoldItalic = lang::adoptRef(new window::Font("Verdana", 3, n, 1, 0, 0));
            // Their faces are opened here, where the sprite is made, rather than by the first
            // drawing of such text, which runs under the canvas lock.
            for (window::Font* f : {fontBold.get(), fontItalic.get(), fontBoldItalic.get()})
                f->apply();
            return;
        }
    }
}

void RichTTYSprite::create(int w, int h, int fontSize, window::Color* textColour, window::Color* bg,
                           unsigned char scrolling) {
    // The font comes first, since the baseline, line height and line count below all read its
    // metrics.
    chooseFont(fontSize);
    Sprite::setSize(w, h);
    wrapPending = 0;
    background = bg ? lang::adoptRef(new window::Color(*bg)) : lang::Ref<window::Color>();
    scroll = scrolling;
    // Only the top 4 bits of each component survive: a text colour of (200, 100, 50) keeps 12, 6
    // and 3.
    defaultColour =
        textColour ? colourBits(textColour->getRed(), textColour->getGreen(), textColour->getBlue())
                   : 0;
    // A 2-pixel margin on each side, matching drawLine's pen start at x + 2.
    textWidth = w - 4;
    baseline = metrics->getAscent() + 2;
    lineHeight = std::max(1, metrics->getAscent() + metrics->getDescent());
    resetLines();
    setNormal();
}

// Blank visible lines, the cursor at the start, no text.
void RichTTYSprite::resetLines() {
    // A height of 100 with line height 16 gives (100 - 4) / 16 = 6 rows; a sprite too short for
    // one row still gets one.
    visibleLines = std::max(1, (getHeight() - 4) / lineHeight);
    maxCells = kMaxCells;
    lineText = "";
    lines.removeAllElements();
    for (int i = 0; i < visibleLines; ++i)
        lines.addElement(lang::adoptRef(newBlankLine()));
    col = row = 0;
    // An empty append, which ends by marking the sprite's bounds so the blank lines get drawn.
    appendText(lang::String(""));
}

bool RichTTYSprite::init(window::ImageArray&, lang::IntArray& ints) {
    int const count = ints.length();
    if (count < 6)
        return false;
    setPosition(ints[0], ints[1]);
    window::Color text(ints[5]);
    window::Color bg(count >= 7 ? ints[6] : 0);
    // Both colours are copied or reduced to cell bits inside create, so these locals may end here;
    // a console made by init always scrolls.
    create(ints[2], ints[3], ints[4], &text, count >= 7 ? &bg : nullptr, 1);
    return true;
}

void RichTTYSprite::setSize(int w, int h) {
    // Marks old and new bounds itself, because Sprite::setSize skips marking when the size is
    // unchanged, yet the lines are reset either way.
    addToBounding();
    textWidth = w - 4;
    Sprite::setSize(w, h);
    resetLines();
    addToBounding();
}

void RichTTYSprite::clearText() {
    addToBounding();
    resetLines();
}

int RichTTYSprite::getYDesired() const {
    return lines.size() * lineHeight + 4;
}

util::RectangleNM* RichTTYSprite::getBounding() {
    bounding.reshape(x, y, width, height);
    if (clip)
        bounding = clip->intersection(bounding);
    return &bounding;
}

// ---- attributes and cells ----

int RichTTYSprite::colourBits(int r, int g, int b) {
    // Example: (255, 128, 0) gives 15 << 26 | 8 << 22 | 0.
    return ((r >> 4) & 15) << 26 | ((g >> 4) & 15) << 22 | ((b >> 4) & 15) << kColourShift;
}

void RichTTYSprite::setColor(int r, int g, int b) {
    curColour = colourBits(r, g, b);
}

void RichTTYSprite::setBold(unsigned char on) {
    curStyle = on ? curStyle | kBold : curStyle & ~kBold;
}

void RichTTYSprite::setItalic(unsigned char on) {
    curStyle = on ? curStyle | kItalic : curStyle & ~kItalic;
}

void RichTTYSprite::setNormal() {
    curColour = defaultColour;
    curStyle = 0;
}

int RichTTYSprite::merge(char c, int r, int g, int b, unsigned char bold, unsigned char italic) {
    return (static_cast<unsigned char>(c)) | (r & 15) << 26 | (g & 15) << 22 |
           (b & 15) << kColourShift | (bold ? kBold : 0) | (italic ? kItalic : 0);
}

window::Font* RichTTYSprite::getFont(int cell) const {
    bool const bold = (cell & kBold) != 0, italic = (cell & kItalic) != 0;
    if (bold && italic)
        return fontBoldItalic;
    if (bold)
        return fontBold;
    return italic ? fontItalic : fontNormal;
}

window::Color RichTTYSprite::getColor(int cell) {
    lang::Integer key((cell >> kColourShift) & 0xFFF);
    if (auto* known = static_cast<window::Color*>(colourCache.get(&key)))
        return *known;
    int const bits = key.intValue();
    auto made = lang::adoptRef(
        new window::Color((bits >> 8 & 15) * 16, (bits >> 4 & 15) * 16, (bits & 15) * 16));
    colourCache.put(lang::adoptRef(new lang::Integer(bits)), made);
    return *made;
}

int RichTTYSprite::hex2int(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

lang::IntArray* RichTTYSprite::newBlankLine() const {
    return new lang::IntArray(maxCells);
}

lang::IntArray* RichTTYSprite::lineAt(int i) {
    if (i < 0 || i >= lines.size())
        return nullptr;
    return static_cast<lang::IntArray*>(lines.elementAt(i));
}

lang::IntArray* RichTTYSprite::getLine(int r) {
    return lineAt(r + lines.size() - visibleLines);
}

void RichTTYSprite::setInt(int c, int r, int v) {
    lang::IntArray* line = getLine(r);
    if (line && c >= 0 && c < line->length())
        (*line)[c] = v;
}

int RichTTYSprite::getInt(int c, int r) {
    lang::IntArray* line = getLine(r);
    return line && c >= 0 && c < line->length() ? (*line)[c] : 0;
}

void RichTTYSprite::setChar(int c, int r, int ch) {
    setInt(c, r, curColour | curStyle | (ch & 0xFF));
}

char RichTTYSprite::getChar(int c, int r) {
    return static_cast<char>(getInt(c, r) & 0xFF);
}

namespace {

// The first empty cell of a line, or its length when it is full.
int firstEmpty(lang::IntArray const& line) {
    int i = 0;
    while (i < line.length() && line[i] != 0)
        ++i;
    return i;
}

} // namespace

void RichTTYSprite::endLine(int r) {
    lang::IntArray* line = getLine(r);
    if (!line)
        return;
    int const end = firstEmpty(*line);
    // Shrinks only when more than 10 cells would be freed: 30 characters in a 1024-cell line leave
    // it 31 cells long.
    if (line->length() - end > 10)
        line->setSize(end + 1); // one empty cell stays as terminator
}

// ---- writing ----

void RichTTYSprite::appendText(lang::String const& s) {
    char const* text = s;
    int const n = s.length();
    for (int i = 0; i < n;) {
        char const ch = text[i++];
        if (ch == '`')
            i = readMarker(text, n, i);
        else
            out(ch);
    }
    // A wrap pending at the end is settled with a space, which, when a row lies above, first moves
    // the broken word down.
    if (wrapPending)
        out(' ');
    addToBounding();
}

// A marker cut off by the end of the text is dropped; a colour is set only from hex digits.
int RichTTYSprite::readMarker(char const* s, int n, int i) {
    if (i >= n)
        return i;
    char letter = s[i++];
    bool const off = letter == '/';
    if (off) {
        if (i >= n)
            return i;
        letter = s[i++];
    }
    switch (letter) {
    case 'l':
        out(10);
        break;
    case 'r':
        out(13);
        break;
    case 'b':
        setBold(!off);
        break;
    case 'i':
        setItalic(!off);
        break;
    case 'n':
        setNormal();
        break;
    case '`':
        out('`');
        break;
    case 'c':
    case 'C': {
        // `c takes three hex digits, each scaled by 16 (`cF80 sets 240, 128, 0); `C takes six, two
        // per component.
        int const wanted = letter == 'c' ? 3 : 6;
        int const taken = std::min(wanted, n - i);
        int d[6] = {};
        // Digits cut off by the end of the text, or any non-hex digit, leave the colour as it was,
        // yet the digits read are still skipped.
        bool hex = taken == wanted;
        for (int k = 0; k < taken; ++k) {
            d[k] = hex2int(s[i + k]);
            hex = hex && d[k] >= 0;
        }
        i += taken;
        if (hex && wanted == 3)
            setColor(d[0] * 16, d[1] * 16, d[2] * 16);
        else if (hex)
            setColor(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
        break;
    }
    default:
        break; // an unknown marker is dropped with its letter
    }
    return i;
}

void RichTTYSprite::out(int ch) {
    if (!metrics || lines.size() == 0)
        return; // not created yet
    bool const control = ch >= 0 && ch < 32 && ch != 13 && ch != 10;
    // A pending wrap is settled by the next printable character, carriage return or line feed,
    // which first moves the broken word to the new row.
    if (wrapPending && row > 0 && !control) {
        moveBrokenWord();
        wrapPending = 0;
    }
    // A carriage return only moves to column 0; the row's cells stay and are overwritten by what
    // follows.
    if (ch == 13) {
        lineText = "";
        col = 0;
        return;
    }
    if (ch == 10) {
        endLine(row);
        lineText = "";
        col = 0;
        // At the bottom row the cursor stays put and a blank line is added; the oldest line is
        // removed first when not scrolling or once 251 lines are held.
        if (++row >= visibleLines) {
            row = visibleLines - 1;
            if (!scroll || lines.size() >= kMaxScrollLines)
                lines.removeElementAt(0);
            lines.addElement(lang::adoptRef(newBlankLine()));
        }
        return;
    }
    // Through signed char, bytes 128 to 255 become negative and pass the control test below, so
    // they are written.
    signed char const c = static_cast<signed char>(ch);
    if (c >= 0 && c < 32)
        return;
    lineText.append(static_cast<char>(c));
    setChar(col, row, ch);
    ++col;
    // A space never wraps by width, so spaces may hang past the right margin.
    if (col >= maxCells || (c != ' ' && metrics->stringWidth(lineText) > textWidth)) {
        // The character that overflowed stays at the end of this row, and the broken word waits
        // for the next character to move down.
        out(13);
        out(10);
        wrapPending = 1;
    }
}

// The word broken by the last wrap goes from the end of the previous row to the current one.
void RichTTYSprite::moveBrokenWord() {
    lang::IntArray* previous = getLine(row - 1);
    lang::IntArray* current = getLine(row);
    if (!previous || !current)
        return;
    // Searches back from the last cell for a space; a space in cell 0 does not count, so a word
    // with no space before it on the row stays split.
    int space = std::min(previous->length(), maxCells) - 1;
    while (space >= 1 && ((*previous)[space] & 0xFF) != ' ')
        --space;
    if (space >= 1) {
        // Example: "hello worl" overflows on 'l'; the next 'd' moves "worl" to the new row, col
        // becomes 4, and 'd' is written after it.
        for (int i = space + 1; i < previous->length() && (*previous)[i] != 0; ++i) {
            if (col < current->length())
                (*current)[col] = (*previous)[i];
            ++col;
            lineText.append(static_cast<char>((*previous)[i] & 0xFF));
            (*previous)[i] = 0;
        }
    }
    endLine(row - 1);
}

// ---- drawing ----

namespace {

// Characters of equal attributes, drawn together at the pen.
struct Run {
    unsigned char bytes[RichTTYSprite::kMaxCells];
    int count = 0;
    window::Font* font = nullptr;
};

void flush(window::Graphics& g, Run& run, int& pen, int baselineY) {
    if (run.count == 0 || !run.font)
        return;
    g.drawBytes(run.bytes, 0, run.count, pen, baselineY);
    auto m = lang::adoptRef(run.font->getFontMetrics());
    pen += m->bytesWidth(run.bytes, 0, run.count);
    run.count = 0;
}

} // namespace

void RichTTYSprite::drawLine(window::Graphics& g, lang::IntArray& line, int baselineY) {
    Run run;
    run.font = fontNormal;
    int pen = getX() + 2;
    int attributes = -1;
    for (int i = 0; i < line.length() && line[i] != 0; ++i) {
        int const cell = line[i];
        // A new run starts wherever the attributes change, so a line in three colours is drawn in
        // three calls.
        if ((cell & ~0xFF) != attributes || run.count == kMaxCells) {
            flush(g, run, pen, baselineY);
            attributes = cell & ~0xFF;
            g.setColor(getColor(cell));
            run.font = getFont(cell);
            g.setFont(run.font);
        }
        run.bytes[run.count++] = static_cast<unsigned char>(cell & 0xFF);
    }
    flush(g, run, pen, baselineY);
}

void RichTTYSprite::drawSprite(window::Graphics& g) {
    if (!visible() || !fontNormal)
        return;
    if (background) {
        g.setColor(*background);
        g.fillRect(getX(), getY(), getWidth(), getHeight());
    }
    // The oldest lines first: a scrolling console keeps showing the start of its text.
    for (int i = 0; i < visibleLines; ++i)
        if (lang::IntArray* line = lineAt(i))
            drawLine(g, *line, getY() + i * lineHeight + baseline + 2);
}

} // namespace sprite
