#include "host/AlertLayout.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

constexpr int kTitleGap = 10;   // between the title and the message
constexpr int kButtonsGap = 20; // between the text and the buttons
constexpr int kButtonLabelPadding = 16;
constexpr int kMinBoxWidth = 280;

// The font's widths looked up once: a long path is measured many times while it is broken.
class Widths {
public:
    explicit Widths(AlertLayout::Font const& font) {
        for (int b = 0; b < 256; ++b)
            m_width[size_t(b)] = font.charWidth ? std::max(0, font.charWidth((unsigned char)b)) : 0;
    }
    int of(std::string_view bytes) const {
        int sum = 0;
        for (char c : bytes)
            sum += m_width[(unsigned char)c];
        return sum;
    }
    int of(char c) const { return m_width[(unsigned char)c]; }

private:
    std::array<int, 256> m_width{};
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The most bytes of `word` that fit in `width`.
size_t prefixThatFits(std::string_view word, int width, Widths const& w) {
    size_t n = 0;
    int used = 0;
    while (n < word.size() && used + w.of(word[n]) <= width)
        used += w.of(word[n++]);
    return n;
}

void wrapParagraph(std::string_view p, int width, Widths const& w, std::vector<std::string>& out) {
    std::string line;
    int lineWidth = 0;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = i;
        while (j < p.size() && isBlank(p[j]))
            ++j;
        size_t k = j;
        while (k < p.size() && !isBlank(p[k]))
            ++k;
        if (k == j)
            break; // blanks that end the paragraph show nothing
        std::string_view const gap = p.substr(i, j - i);
        std::string_view word = p.substr(j, k - j);
        i = k;
        int const need = w.of(gap) + w.of(word);
        if (lineWidth + need <= width) {
            line.append(gap).append(word);
            lineWidth += need;
            continue;
        }
        int wordWidth = w.of(word);
        if (wordWidth > width && !line.empty()) {
            // A word that must be broken anyway (a path) starts on the line it follows.
            size_t const n = prefixThatFits(word, width - lineWidth - w.of(gap), w);
            if (n > 0) {
                line.append(gap).append(word.substr(0, n));
                wordWidth -= w.of(word.substr(0, n));
                word.remove_prefix(n);
            }
        }
        if (!line.empty())
            out.push_back(line);
        while (wordWidth > width) {
            size_t const n = std::max<size_t>(1, prefixThatFits(word, width, w));
            out.emplace_back(word.substr(0, n));
            wordWidth -= w.of(word.substr(0, n));
            word.remove_prefix(n);
        }
        line.assign(word);
        lineWidth = wordWidth;
    }
    out.push_back(line);
}

// Keeps the first `count` lines; the last one kept ends in an ellipsis within `width`. Answers
// whether any line was left out.
bool cutLines(std::vector<std::string>& lines, size_t count, int width, Widths const& w) {
    if (lines.size() <= count)
        return false;
    lines.resize(count);
    if (count == 0)
        return true;
    std::string& last = lines.back();
    char const ellipsis = char(AlertLayout::kEllipsis);
    while (!last.empty() && w.of(last) + w.of(ellipsis) > width)
        last.pop_back();
    last.push_back(ellipsis);
    return true;
}

int widest(std::vector<std::string> const& lines, Widths const& w) {
    int most = 0;
    for (std::string const& line : lines)
        most = std::max(most, w.of(line));
    return most;
}

struct Wrapped {
    std::vector<std::string> title;
    std::vector<std::string> message;
    bool shortened = false;
    bool cut = false;
};

int textHeight(Wrapped const& t, AlertLayout::Input const& in) {
    int h = int(t.title.size()) * in.titleFont.lineHeight +
            int(t.message.size()) * in.textFont.lineHeight;
    if (!t.title.empty() && !t.message.empty())
        h += kTitleGap;
    return h;
}

bool isWordBreak(char c) {
    return isBlank(c) || c == '\r' || c == '\n';
}

// Calls fn(word, isPath) for each run of the text between blanks and line ends, and fn(byte,
// false) for each of those.
template <typename Fn>
void forEachWord(std::string_view text, Fn&& fn) {
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && !isWordBreak(text[j]))
            ++j;
        if (j == i)
            j = i + 1;
        std::string_view const word = text.substr(i, j - i);
        fn(word, !isWordBreak(word[0]) && word.find('/') != std::string_view::npos);
        i = j;
    }
}

size_t longestPath(std::string_view text) {
    size_t longest = 0;
    forEachWord(text, [&](std::string_view word, bool isPath) {
        if (isPath)
            longest = std::max(longest, word.size());
    });
    return longest;
}

// The text with each path longer than `keep` bytes shortened to its first and last bytes,
// `keep` in all, around an ellipsis: the start and the file's own name both stay in sight.
std::string shortenPaths(std::string_view text, size_t keep) {
    std::string out;
    forEachWord(text, [&](std::string_view word, bool isPath) {
        if (!isPath || word.size() <= keep) {
            out.append(word);
            return;
        }
        out.append(word.substr(0, keep - keep / 2));
        out.push_back(char(AlertLayout::kEllipsis));
        out.append(word.substr(word.size() - keep / 2));
    });
    return out;
}

Wrapped wrapAt(AlertLayout::Input const& in, std::string_view message, int width) {
    Wrapped t;
    if (!in.title.empty())
        t.title = AlertLayout::wrap(in.title, width, in.titleFont);
    if (!message.empty())
        t.message = AlertLayout::wrap(message, width, in.textFont);
    return t;
}

// The message at the whole width with its paths shortened just enough to fit the height: the
// most bytes of them that fit, found by halving. Answers false when even an ellipsis alone in
// place of each path leaves the text too tall; `out` then holds that text, for cutting.
bool shortenToFit(AlertLayout::Input const& in, int width, int textRoom, Wrapped& out) {
    size_t const longest = longestPath(in.message);
    if (longest == 0)
        return false;
    out = wrapAt(in, shortenPaths(in.message, 0), width);
    out.shortened = true;
    if (textHeight(out, in) > textRoom)
        return false;
    size_t fits = 0, tooMany = longest; // the whole paths did not fit
    while (tooMany - fits > 1) {
        size_t const keep = fits + (tooMany - fits) / 2;
        Wrapped t = wrapAt(in, shortenPaths(in.message, keep), width);
        if (textHeight(t, in) <= textRoom) {
            fits = keep;
            out = std::move(t);
            out.shortened = true;
        } else {
            tooMany = keep;
        }
    }
    return true;
}

// The title and message wrapped to the narrowest width that lets them fit the height: the
// preferred reading width first, the whole width when the text needs it, with its paths
// shortened in their middle when even that is too little, and cut short as a last resort.
Wrapped wrapToFit(AlertLayout::Input const& in, int preferred, int widest, int textRoom,
                  Widths const& titleW, Widths const& textW) {
    Wrapped t;
    for (int width : {preferred, widest}) {
        t = wrapAt(in, in.message, width);
        if (textHeight(t, in) <= textRoom)
            return t;
    }
    if (shortenToFit(in, widest, textRoom, t))
        return t;
    size_t const titleKept = size_t(std::max(0, textRoom / std::max(1, in.titleFont.lineHeight)));
    t.cut = cutLines(t.title, titleKept, widest, titleW);
    int const left = textRoom - int(t.title.size()) * in.titleFont.lineHeight -
                     (t.title.empty() ? 0 : kTitleGap);
    size_t const messageKept = size_t(std::max(0, left / std::max(1, in.textFont.lineHeight)));
    t.cut = cutLines(t.message, messageKept, widest, textW) || t.cut;
    return t;
}

std::vector<AlertLayout::Line> placeLines(std::vector<std::string> const& lines, int top,
                                          AlertLayout::Font const& font) {
    std::vector<AlertLayout::Line> placed;
    for (size_t n = 0; n < lines.size(); ++n)
        placed.push_back(
            {lines[n], AlertLayout::kPadding, top + int(n) * font.lineHeight + font.ascent});
    return placed;
}

// The buttons in a row at the bottom right, squeezed to equal widths when the row is too wide.
void placeButtons(AlertLayout& out, AlertLayout::Input const& in, std::vector<int> widths,
                  Widths const& labelW) {
    int const n = int(widths.size());
    if (n == 0)
        return;
    int const room = out.width - 2 * AlertLayout::kPadding;
    int total = (n - 1) * AlertLayout::kButtonGap;
    for (int w : widths)
        total += w;
    if (total > room) {
        int const each = std::max(1, (room - (n - 1) * AlertLayout::kButtonGap) / n);
        std::fill(widths.begin(), widths.end(), each);
        total = each * n + (n - 1) * AlertLayout::kButtonGap;
    }
    int x = out.width - AlertLayout::kPadding - total;
    int const y = out.height - AlertLayout::kPadding - AlertLayout::kButtonHeight;
    AlertLayout::Font const& f = in.textFont;
    for (int b = 0; b < n; ++b) {
        out.buttons.push_back({x, y, widths[size_t(b)], AlertLayout::kButtonHeight});
        std::string const& label = in.buttonLabels[size_t(b)];
        int const labelX = x + std::max(0, (widths[size_t(b)] - labelW.of(label)) / 2);
        int const baseline = y + (AlertLayout::kButtonHeight - f.lineHeight) / 2 + f.ascent;
        out.buttonLabels.push_back({label, labelX, baseline});
        x += widths[size_t(b)] + AlertLayout::kButtonGap;
    }
}

} // namespace

int AlertLayout::textWidth(std::string_view bytes, Font const& font) {
    return Widths(font).of(bytes);
}

std::vector<std::string> AlertLayout::wrap(std::string_view text, int width, Font const& font) {
    Widths const w(font);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        wrapParagraph(text.substr(start, i - start), width, w, lines);
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

AlertLayout AlertLayout::make(Input const& in) {
    Widths const titleW(in.titleFont);
    Widths const textW(in.textFont);
    std::vector<int> buttonWidths;
    int buttonsWidth = 0;
    for (std::string const& label : in.buttonLabels) {
        buttonWidths.push_back(
            std::max(kButtonMinWidth, textW.of(label) + 2 * kButtonLabelPadding));
        buttonsWidth += buttonWidths.back() + (buttonsWidth > 0 ? kButtonGap : 0);
    }
    int const maxWidth = std::max(1, in.areaWidth - 2 * kScreenMargin);
    int const maxHeight = std::max(1, in.areaHeight - 2 * kScreenMargin);
    int const widestText = std::max(1, maxWidth - 2 * kPadding);
    int const preferred = std::min(std::max(kPreferredTextWidth, buttonsWidth), widestText);
    int const buttonsRoom = buttonWidths.empty() ? 0 : kButtonsGap + kButtonHeight;
    int const textRoom = maxHeight - 2 * kPadding - buttonsRoom;

    Wrapped const t = wrapToFit(in, preferred, widestText, textRoom, titleW, textW);
    AlertLayout out;
    out.shortened = t.shortened;
    out.cut = t.cut;
    int const contentWidth =
        std::max({widest(t.title, titleW), widest(t.message, textW), buttonsWidth});
    out.width = std::min(std::max(contentWidth + 2 * kPadding, kMinBoxWidth), maxWidth);
    out.height = std::min(2 * kPadding + textHeight(t, in) + buttonsRoom, maxHeight);
    out.title = placeLines(t.title, kPadding, in.titleFont);
    int const messageTop = kPadding + int(t.title.size()) * in.titleFont.lineHeight +
                           (t.title.empty() ? 0 : kTitleGap);
    out.message = placeLines(t.message, messageTop, in.textFont);
    placeButtons(out, in, buttonWidths, textW);
    return out;
}

} // namespace host
