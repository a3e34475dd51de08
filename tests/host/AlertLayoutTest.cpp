// The alert box's layout: wrapped lines that fit, every byte shown, a box within the screen.

#include "host/AlertLayout.h"
#include "host/FontFace.h"
#include "tests/support/LongPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::AlertLayout;

namespace {

// Area handed to make in the notice test; the box must leave kScreenMargin on each side of it, so
// it can be at most kScreenWidth − 2 × kScreenMargin wide.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Every character 7 pixels wide but 'W' (13) and blanks (4): enough to catch a wrong measure.
AlertLayout::Font fixedFont() {
    // The fields are the width function, the ascent (12) and the line height (16), in the same
    // order that faceFont fills them.
    return {[](unsigned char c) { return c == 'W' ? 13 : c == ' ' ? 4 : 7; }, 12, 16};
}

// The width function keeps a reference to face, so the Font is good only while face lives; the
// line height is ascent + descent + leading.
AlertLayout::Font faceFont(host::FontFace const& face) {
    return {[&face](unsigned char c) { return face.charWidth(c); }, face.info().ascent,
            face.info().ascent + face.info().descent + face.info().leading};
}

// The same four bytes that wordsShown splits words on.
bool isBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The lines read as the text: each line is the next piece of the text, and what lies between
// two lines (or after the last) is only blanks and line ends.
::testing::AssertionResult linesShowTheText(std::vector<std::string> const& lines,
                                            std::string const& text) {
    size_t at = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        // Break bytes are skipped only until the line matches, so a line that starts with a blank,
        // as in "  indented words", keeps that blank. An empty line matches at once, since a
        // zero-length compare is equal, and leaves the breaks for the next line.
        while (at < text.size() && isBreak(text[at]) && text.compare(at, lines[n].size(), lines[n]))
            ++at;
        // After the skip the line must sit exactly here: a dropped, changed or reordered byte
        // fails.
        if (text.compare(at, lines[n].size(), lines[n]) != 0)
            return ::testing::AssertionFailure()
                   << "line " << n << " \"" << lines[n] << "\" is not the text at byte " << at;
        at += lines[n].size();
    }
    // After the last line only breaks may remain; any other byte was lost by the wrap.
    for (; at < text.size(); ++at)
        if (!isBreak(text[at]))
            return ::testing::AssertionFailure() << "byte " << at << " is not shown";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult linesFit(std::vector<std::string> const& lines, int width,
                                    AlertLayout::Font const& font) {
    for (size_t n = 0; n < lines.size(); ++n) {
        int const w = AlertLayout::textWidth(lines[n], font);
        // A one-byte line wider than the width has no place left to break, so it is let through;
        // longer lines must fit.
        if (w > width && lines[n].size() > 1)
            return ::testing::AssertionFailure()
                   << "line " << n << " is " << w << " px wide, more than " << width;
    }
    return ::testing::AssertionSuccess();
}

// The longest notices the game shows, with the longest path they can name.
std::vector<std::string> gameNotices() {
    std::string const path = tess_test::longPath();
    return {
        "The file that keeps your saved puzzles and options (" + path +
            ") cannot be opened. Puzzles you play and options you change now are kept only "
            "until you quit.",
        "Your saved puzzles and options are shown as they were stored, but the file that keeps "
        "them (" +
            path +
            ") cannot be written. Puzzles you play and options you change now "
            "will not be kept.",
        "The puzzle's picture is saved as " + path +
            ". The desktop background was not changed: this desktop has no background setting "
            "that the game can change, so choose the picture in the desktop's own settings.",
        "The puzzle's picture could not be saved as " + path +
            ", so the desktop background was not changed.",
        "There is no folder to keep your saved puzzles and options in: the folder (" + path +
            ") cannot be made. Puzzles you play and options you change now are kept only until "
            "you quit.",
    };
}

struct WrapCase {
    char const* name;
    std::string text;
    int width;
};

// Only properties are checked, not the line contents: each line fits, and the lines rebuild the
// text. For example, "1234567890" measures 10 × 7 = 70 px, exactly the width, which linesFit
// accepts. At width 50 a line holds three W (39 px) but not four (52 px).
TEST(AlertLayout, WrappedLinesFitTheWidthAndShowEveryByte) {
    std::vector<WrapCase> const cases = {
        {"short", "No puzzles installed", 400},
        {"words", "Your saved puzzles and options cannot be kept at all in this game.", 120},
        {"one long word", tess_test::longPath(), 300},
        {"words and a path", gameNotices()[0], 500},
        {"wide letters", "WWWWWWWWWW WWW WWWWWWWWWWWWWWWWWWWWW W", 50},
        {"line ends", "first\r\nsecond\rthird\n\nfifth  with  blanks", 60},
        {"a word exactly the width", "1234567890 12345", 70},
        {"leading and trailing blanks", "  indented words   ", 40},
    };
    AlertLayout::Font const font = fixedFont();
    for (WrapCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> const lines = AlertLayout::wrap(c.text, c.width, font);
        EXPECT_TRUE(linesFit(lines, c.width, font));
        EXPECT_TRUE(linesShowTheText(lines, c.text));
    }
}

TEST(AlertLayout, LineEndsBreakLinesAndWordsFillThem) {
    AlertLayout::Font const font = fixedFont();
    // "\r\n" ends one line, while a lone '\r' or '\n' each end one, so "\n\n" gives the empty
    // fourth line.
    EXPECT_EQ(AlertLayout::wrap("one\r\ntwo\rthree\n\nfive", 500, font),
              (std::vector<std::string>{"one", "two", "three", "", "five"}));
    // 7 + 4 + 7 = 18 pixels fit in 20; a third letter does not.
    EXPECT_EQ(AlertLayout::wrap("a b c", 20, font), (std::vector<std::string>{"a b", "c"}));
    // 3 × 7 = 21 px fills the line exactly, so a word with no break is split every three bytes.
    EXPECT_EQ(AlertLayout::wrap("abcdefg", 21, font),
              (std::vector<std::string>{"abc", "def", "g"}));
    // A word too long for any line starts where the line has room.
    EXPECT_EQ(AlertLayout::wrap("see /abcdefgh", 35, font),
              (std::vector<std::string>{"see /", "abcde", "fgh"}));
}

// The box for each notice the game can show, drawn with the game's own font, on the screen
// of the on-screen tests.
TEST(AlertLayout, TheGamesLongestNoticesFitTheScreenWhole) {
    // Only the message face is checked below; the title face is passed to make as found.
    host::FontFace const& title = host::FontFace::find("Verdana", host::FontFace::kBold, 15);
    host::FontFace const& text = host::FontFace::find("Verdana", 0, 13);
    ASSERT_FALSE(text.resolvedFamily().empty()) << "no packaged font";
    for (std::string const& notice : gameNotices()) {
        AlertLayout::Input in;
        in.title = "Tessaloon";
        in.message = notice;
        in.buttonLabels = {"OK", "Cancel"};
        in.titleFont = faceFont(title);
        in.textFont = faceFont(text);
        in.areaWidth = kScreenWidth;
        in.areaHeight = kScreenHeight;
        // make lays out the whole box from Input; the checks read its size, its message lines and
        // its buttons.
        AlertLayout const box = AlertLayout::make(in);
        SCOPED_TRACE(notice.substr(0, 40));
        EXPECT_LE(box.width, kScreenWidth - 2 * AlertLayout::kScreenMargin);
        EXPECT_LE(box.height, kScreenHeight - 2 * AlertLayout::kScreenMargin);
        // cut stays false here: every notice must show whole, unlike the 200000-byte text further
        // down.
        EXPECT_FALSE(box.cut);
        std::vector<std::string> shown;
        for (AlertLayout::Line const& line : box.message) {
            shown.push_back(line.bytes);
            // Each line's right edge must stay kPadding inside the box, measured with the same
            // font the layout used.
            EXPECT_LE(line.x + AlertLayout::textWidth(line.bytes, in.textFont),
                      box.width - AlertLayout::kPadding);
            // The descent below each baseline must end at or above the first button's top, so text
            // never runs into the buttons.
            EXPECT_LE(line.baseline + text.info().descent, box.buttons[0].y);
        }
        EXPECT_TRUE(linesShowTheText(shown, notice));
        // Buttons must lie inside the box horizontally and must not pass its bottom.
        for (AlertLayout::Rect const& b : box.buttons) {
            EXPECT_GE(b.x, 0);
            EXPECT_LE(b.x + b.width, box.width);
            EXPECT_LE(b.y + b.height, box.height);
        }
    }
}

// The words of the message show in order, each whole, except that a path (a word holding "/")
// may show as its start, an ellipsis and its end.
::testing::AssertionResult wordsShown(std::vector<AlertLayout::Line> const& lines,
                                      std::string const& message) {
    // Lines are joined with nothing between them, and words are matched against the joined bytes
    // in message order.
    std::string shown;
    for (AlertLayout::Line const& line : lines)
        shown += line.bytes;
    std::string const ellipsis(1, char(AlertLayout::kEllipsis));
    size_t at = 0;
    size_t start = 0;
    while (start < message.size()) {
        // With no break left, find_first_of gives npos and min turns it into the message size, so
        // the last word runs to the end.
        size_t const end = std::min(message.find_first_of(" \t\r\n", start), message.size());
        std::string const word = message.substr(start, end - start);
        // Skipping one byte past the break; a run of breaks yields empty words, which are skipped
        // below once the shown side's breaks are passed.
        start = end + 1;
        while (at < shown.size() && isBreak(shown[at]))
            ++at;
        if (word.empty())
            continue;
        if (shown.compare(at, word.size(), word) == 0) {
            at += word.size();
            continue;
        }
        // The word is not shown whole: the first ellipsis at or after at marks where a shortened
        // path lost its middle.
        size_t const cut = shown.find(ellipsis, at);
        // The word must hold '/', an ellipsis must follow, and the bytes from at up to that
        // ellipsis must be the word's start.
        if (word.find('/') == std::string::npos || cut == std::string::npos ||
            word.compare(0, cut - at, shown, at, cut - at) != 0)
            return ::testing::AssertionFailure()
                   << "\"" << word << "\" is not shown at byte " << at << " of \"" << shown << "\"";
        // tail starts at the most bytes the end could keep and shrinks to the longest run that
        // follows the ellipsis. For the word "/a/bcdef" shown as "/a", the ellipsis byte, then
        // "ef", cut − at is 2, so tail tries 6 and stops at 2 on "ef".
        size_t tail = word.size() - (cut - at);
        while (tail > 0 && shown.compare(cut + 1, tail, word, word.size() - tail, tail) != 0)
            --tail;
        // An empty kept start or an empty kept end fails: a shortened path must show both.
        if (cut == at || tail == 0)
            return ::testing::AssertionFailure()
                   << "the path \"" << word.substr(0, 40) << "...\" lost its start or its end";
        at = cut + 1 + tail;
    }
    while (at < shown.size() && isBreak(shown[at]))
        ++at;
    // Bytes left over that are not breaks mean the lines hold more than the message.
    if (at != shown.size())
        return ::testing::AssertionFailure() << "more is shown than the message: " << shown;
    return ::testing::AssertionSuccess();
}

// Notices naming a folder too long for the screen: every word of the sentence shows, each path
// loses its middle, and the box takes the height that the screen allows.
TEST(AlertLayout, AMessageTooTallForTheScreenKeepsEveryWordAndShortensItsPaths) {
    host::FontFace const& title = host::FontFace::find("Verdana", host::FontFace::kBold, 15);
    host::FontFace const& text = host::FontFace::find("Verdana", 0, 13);
    ASSERT_FALSE(text.resolvedFamily().empty()) << "no packaged font";
    std::string const path = tess_test::longPath();
    std::string const sentence =
        "Your saved puzzles and options are shown as they were stored, but the file that keeps "
        "them cannot be written. Puzzles you play and options you change now will not be kept "
        "until you have made the folder writable again, or have given the game another folder "
        "for them.";
    struct Case {
        char const* name;
        std::string message;
        int areaWidth;
        int areaHeight;
        bool shortened;
    };
    // On 1280 × 1024 the long notice fits without shortening; the smaller areas force it.
    std::vector<Case> const cases = {
        {"a long home folder on a large screen", gameNotices()[4], 1280, 1024, false},
        {"a long home folder on a 640 x 480 screen", gameNotices()[4], 640, 480, true},
        {"a long sentence around the path", sentence + " (" + path + ")", 640, 480, true},
        {"two paths", "The picture " + path + " could not be copied to " + path + ".", 800, 600,
         true},
        {"a small screen", gameNotices()[0], 480, 320, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AlertLayout::Input in;
        in.title = "Tessaloon";
        in.message = c.message;
        in.buttonLabels = {"OK"};
        in.titleFont = faceFont(title);
        in.textFont = faceFont(text);
        in.areaWidth = c.areaWidth;
        in.areaHeight = c.areaHeight;
        AlertLayout const box = AlertLayout::make(in);
        EXPECT_FALSE(box.cut);
        // shortened must match exactly, so a path is never cut when the box fits without cutting
        // it.
        EXPECT_EQ(box.shortened, c.shortened);
        EXPECT_TRUE(wordsShown(box.message, c.message));
        // The tallest box allowed once the margin is taken off above and below.
        int const maxHeight = c.areaHeight - 2 * AlertLayout::kScreenMargin;
        EXPECT_LE(box.width, c.areaWidth - 2 * AlertLayout::kScreenMargin);
        EXPECT_LE(box.height, maxHeight);
        if (c.shortened) {
            // Shortened no more than the height asks: less than two lines are left free.
            EXPECT_GT(box.height, maxHeight - 2 * in.textFont.lineHeight);
        }
        for (AlertLayout::Line const& line : box.message) {
            EXPECT_LE(line.x + AlertLayout::textWidth(line.bytes, in.textFont),
                      box.width - AlertLayout::kPadding);
            EXPECT_LE(line.baseline + text.info().descent, box.buttons[0].y);
        }
    }
}

// A text that no screen holds shows its start, ending in an ellipsis, in a box that fits.
TEST(AlertLayout, ATextTallerThanTheScreenIsCutToFit) {
    struct Area {
        int width;
        int height;
    };
    // From the test screen down to 10 × 10, each area must still get a box no larger than it
    // allows.
    for (Area const area : {Area{kScreenWidth, kScreenHeight}, Area{320, 200}, Area{10, 10}}) {
        AlertLayout::Input in;
        in.title = "Tessaloon";
        // One 200000-byte word with no breaks: at 7 px a byte it is 1,400,000 px long, more than
        // any of these areas can hold.
        in.message = std::string(200000, 'x');
        in.buttonLabels = {"OK"};
        in.titleFont = fixedFont();
        in.textFont = fixedFont();
        in.areaWidth = area.width;
        in.areaHeight = area.height;
        AlertLayout const box = AlertLayout::make(in);
        SCOPED_TRACE(area.width);
        EXPECT_TRUE(box.cut);
        // std::max(1, …) keeps the bound positive when the margins leave no room, as they may at
        // 10 × 10.
        EXPECT_LE(box.width, std::max(1, area.width - 2 * AlertLayout::kScreenMargin));
        EXPECT_LE(box.height, std::max(1, area.height - 2 * AlertLayout::kScreenMargin));
        // A tiny area may leave no message line; when lines remain, the last byte shown is the
        // ellipsis.
        if (!box.message.empty()) {
            EXPECT_EQ((unsigned char)box.message.back().bytes.back(), AlertLayout::kEllipsis);
        }
    }
}

} // namespace
