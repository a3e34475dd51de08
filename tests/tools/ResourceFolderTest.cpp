// The resources folder that the tool writes: the data file's lists, the pictures and their frame
// sheets, the layout that the integers give, the sounds, the strings and the named items.
#include "ToolSupport.h"

#include "host/Windows1252.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using namespace toolsupport;

namespace {

// The resources folder that the build made beside the program.
class ResourceFolder : public ::testing::Test {
protected:
    // A fatal failure here stops the test body, so every test below may assume a non-empty data
    // file that parsed into its lists.
    void SetUp() override {
        std::vector<std::uint8_t> bytes = readBytes(root() / "named/FILE/datfile");
        m_datfile.assign(bytes.begin(), bytes.end());
        ASSERT_FALSE(m_datfile.empty()) << "no data file in " << root();
        ASSERT_NO_THROW(m_lists = readDataLists(m_datfile));
    }

    static fs::path root() { return TESS_RESOURCES_DIR; }
    // Decodes the PNG named by entry `index` of the data file's image list; at() throws for an
    // index past the list.
    Rgba8 image(std::size_t index) const {
        return decodePng(readBytes(root() / m_lists.images.at(index).text));
    }
    long integer(std::size_t index) const { return m_lists.ints.at(index); }

    // Held as a string so the line-ending test can index and take substrings.
    std::string m_datfile;
    DataLists m_lists;
};

} // namespace

// --- The game data file --------------------------------------------------------------------

TEST_F(ResourceFolder, DataFileHoldsTheFourListsAtTheirLengths) {
    EXPECT_EQ(m_lists.images.size(), 98u);
    EXPECT_EQ(m_lists.sounds.size(), 9u);
    EXPECT_EQ(m_lists.ints.size(), 167u);
    EXPECT_EQ(m_lists.strings.size(), 10u);
}

// Only the three name and text lists must be quoted; the integers are not checked.
TEST_F(ResourceFolder, DataFileQuotesEveryNameAndString) {
    for (auto const* list : {&m_lists.images, &m_lists.sounds, &m_lists.strings})
        for (DataToken const& t : *list)
            EXPECT_TRUE(t.quoted) << t.text;
}

// Each LF must follow a CR and each CR must precede an LF, so neither bare LF nor bare CR passes;
// the last two bytes must also be CRLF.
TEST_F(ResourceFolder, DataFileLinesEndInCrLf) {
    ASSERT_FALSE(m_datfile.empty());
    for (std::size_t i = 0; i < m_datfile.size(); ++i) {
        if (m_datfile[i] == '\n') {
            ASSERT_TRUE(i > 0 && m_datfile[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (m_datfile[i] == '\r') {
            ASSERT_TRUE(i + 1 < m_datfile.size() && m_datfile[i + 1] == '\n')
                << "bare CR at byte " << i;
        }
    }
    EXPECT_EQ(m_datfile.substr(m_datfile.size() - 2), "\r\n");
}

// String 9 must name a folder that exists below the resources root.
TEST_F(ResourceFolder, DataFileStringsAreThePageLabelAndThePuzzlesFolder) {
    EXPECT_EQ(m_lists.strings[0].text, "Page %d of %d");
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(m_lists.strings[std::size_t(i)].text, "") << "string " << i;
    EXPECT_EQ(m_lists.strings[9].text, "Puzzles");
    EXPECT_TRUE(fs::is_directory(root() / m_lists.strings[9].text));
}

// Names become paths below the resources folder; none may leave it, and sound names hold no
// folder at all (the loader turns "/" into ":").
TEST_F(ResourceFolder, NamesStayInsideTheResourcesFolder) {
    for (DataToken const& t : m_lists.images) {
        // rfind with position 0 only matches at the start, so this requires an "img/" prefix.
        EXPECT_EQ(t.text.rfind("img/", 0), 0u) << t.text;
        EXPECT_EQ(t.text.find(".."), std::string::npos) << t.text;
    }
    for (DataToken const& t : m_lists.sounds)
        EXPECT_EQ(t.text.find_first_of("/\\"), std::string::npos) << t.text;
}

// --- Pictures --------------------------------------------------------------------------------

namespace {

// How the game cuts each picture (rows of its frame sheet; the timer strip has 15 columns) and
// the size of one frame as the layout is drawn for. Image 72 is cut both 4 and 3 ways, so its
// height is a multiple of 12. Image 3 and the tabs take their row counts from integers 6 and
// 109, checked against these separately.
struct Cut {
    // Position of the picture in the data file's image list.
    int index;
    int rows;
    int width, height; // of one frame
    // Columns of the frame sheet; only the timer strip, image 11, sets 15.
    int cols = 1;
};

// Entries run in image order and there are as many as the image list holds, which the
// static_assert in the decoding test enforces.
constexpr Cut kCuts[] = {
    {0, 2, 120, 24},   {1, 2, 16, 16},      {2, 2, 16, 16},    {3, 2, 160, 28},   {4, 1, 160, 28},
    {5, 1, 160, 28},   {6, 3, 160, 28},     {7, 3, 160, 28},   {8, 1, 160, 28},   {9, 1, 160, 28},
    {10, 1, 400, 120}, {11, 1, 14, 20, 15}, {12, 1, 1, 1},     {13, 1, 16, 16},   {14, 3, 36, 36},
    {15, 2, 36, 36},   {16, 1, 120, 36},    {17, 1, 1, 1},     {18, 1, 64, 64},   {19, 1, 64, 64},
    {20, 1, 64, 64},   {21, 1, 64, 64},     {22, 3, 184, 40},  {23, 3, 184, 40},  {24, 3, 184, 40},
    {25, 1, 176, 72},  {26, 1, 360, 44},    {27, 2, 112, 28},  {28, 2, 176, 28},  {29, 2, 176, 28},
    {30, 2, 176, 28},  {31, 1, 128, 128},   {32, 1, 128, 128}, {33, 1, 16, 16},   {34, 1, 16, 16},
    {35, 1, 16, 16},   {36, 1, 16, 16},     {37, 1, 16, 16},   {38, 1, 16, 16},   {39, 1, 16, 16},
    {40, 1, 16, 16},   {41, 1, 240, 36},    {42, 2, 180, 28},  {43, 1, 20, 20},   {44, 1, 16, 40},
    {45, 1, 1, 1},     {46, 2, 150, 28},    {47, 1, 1, 1},     {48, 3, 28, 28},   {49, 3, 28, 28},
    {50, 3, 40, 20},   {51, 3, 40, 20},     {52, 1, 64, 28},   {53, 1, 24, 24},   {54, 1, 24, 24},
    {55, 2, 18, 18},   {56, 1, 120, 90},    {57, 1, 600, 200}, {58, 2, 112, 40},  {59, 2, 100, 40},
    {60, 3, 152, 32},  {61, 3, 152, 32},    {62, 1, 16, 24},   {63, 2, 320, 24},  {64, 2, 224, 32},
    {65, 3, 96, 32},   {66, 3, 96, 32},     {67, 3, 96, 32},   {68, 2, 400, 32},  {69, 2, 160, 48},
    {70, 2, 160, 48},  {71, 2, 160, 48},    {72, 12, 440, 15}, {73, 1, 360, 120}, {74, 1, 300, 16},
    {75, 1, 360, 120}, {76, 1, 520, 320},   {77, 1, 40, 40},   {78, 2, 120, 36},  {79, 1, 20, 24},
    {80, 1, 48, 48},   {81, 1, 560, 360},   {82, 1, 1, 1},     {83, 1, 1, 1},     {84, 1, 440, 280},
    {85, 1, 520, 320}, {86, 1, 440, 56},    {87, 1, 480, 320}, {88, 4, 160, 44},  {89, 2, 160, 44},
    {90, 1, 1, 1},     {91, 17, 64, 64},    {92, 17, 64, 64},  {93, 2, 16, 16},   {94, 2, 16, 16},
    {95, 1, 20, 20},   {96, 3, 220, 36},    {97, 1, 440, 45},
};

// Images that must be single transparent pixels and that the frame tests skip.
constexpr int kUnused[] = {17, 45, 47, 82, 83, 90};

} // namespace

// Each picture must divide evenly into its rows and columns, and the quotient must be the listed
// frame size; e.g. image 72, 12 rows of 15 pixels, must be 180 pixels high.
TEST_F(ResourceFolder, EveryImageDecodesIntoFramesOfItsSize) {
    static_assert(std::size(kCuts) == 98);
    for (Cut const& cut : kCuts) {
        SCOPED_TRACE("image " + std::to_string(cut.index) + " " +
                     m_lists.images[std::size_t(cut.index)].text);
        Rgba8 png = image(std::size_t(cut.index));
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.height % cut.rows, 0) << "height " << png.height;
        EXPECT_EQ(png.width % cut.cols, 0) << "width " << png.width;
        EXPECT_EQ(png.width / cut.cols, cut.width) << "frame width";
        EXPECT_EQ(png.height / cut.rows, cut.height) << "frame height";
    }
}

// Integer 6 gives at least two rows for image 3, and integer 109 must be 3 and divide each tab
// sheet's height.
TEST_F(ResourceFolder, SheetRowCountsMatchTheirIntegers) {
    EXPECT_GE(integer(6), 2) << "menu item sheet rows";
    EXPECT_EQ(image(3).height % integer(6), 0);
    EXPECT_EQ(integer(109), 3) << "tab sheet rows";
    for (std::size_t tab : {22u, 23u, 24u})
        EXPECT_EQ(image(tab).height % integer(109), 0) << "tab " << tab;
}

TEST_F(ResourceFolder, UnusedImagesAreTransparentSinglePixels) {
    for (int index : kUnused) {
        Rgba8 png = image(std::size_t(index));
        ASSERT_TRUE(png.ok) << index;
        EXPECT_EQ(png.width, 1);
        EXPECT_EQ(png.height, 1);
        // pixels holds four bytes per pixel in RGBA order, so index 3 is the alpha of the only
        // pixel.
        EXPECT_EQ(png.pixels[3], 0) << "image " << index << " is not transparent";
    }
    // Image 12 is in use and so is not in kUnused, yet it must also be one transparent pixel.
    Rgba8 marker = image(12);
    EXPECT_EQ(marker.width * marker.height, 1) << "the z-order marker is drawn at (0, 0)";
    EXPECT_EQ(marker.pixels[3], 0);
}

// Pictures that the game shows must not be empty: a drawing fault that leaves a sheet cell
// transparent would hide a button in one of its states.
TEST_F(ResourceFolder, EveryFrameOfAShownPictureHasVisiblePixels) {
    // Counts pixels whose alpha exceeds 16 inside one frame, numbered row by row: frame / cols
    // gives the row and frame % cols the column. With 15 columns, frame 3 covers x from 3 fw up to
    // 4 fw in the top row.
    auto visible = [](Rgba8 const& png, int cols, int rows, int frame) {
        int fw = png.width / cols, fh = png.height / rows, count = 0;
        for (int y = (frame / cols) * fh; y < (frame / cols + 1) * fh; ++y)
            for (int x = (frame % cols) * fw; x < (frame % cols + 1) * fw; ++x)
                count += png.pixels[std::size_t(y * png.width + x) * 4 + 3] > 16;
        return count;
    };
    for (Cut const& cut : kCuts) {
        // The marker and the unused images are expected to be transparent, so they are skipped.
        if (cut.index == 12 || std::count(std::begin(kUnused), std::end(kUnused), cut.index))
            continue;
        Rgba8 png = image(std::size_t(cut.index));
        ASSERT_TRUE(png.ok);
        // Image 72 is cut two ways, so only the frames named below are checked, in whichever cut
        // each use takes.
        if (cut.index == 72) {
            // The exit panel shows frame 0 of 4 over a puzzle and frame 1 from the gallery,
            // the completed panel frame 2 of 3.
            EXPECT_GT(visible(png, 1, 4, 0), 0) << "exit caption";
            EXPECT_GT(visible(png, 1, 4, 1), 0) << "quit caption";
            EXPECT_GT(visible(png, 1, 3, 2), 0) << "completed caption";
            continue;
        }
        for (int f = 0; f < cut.rows * cut.cols; ++f)
            EXPECT_GT(visible(png, cut.cols, cut.rows, f), 0)
                << "image " << cut.index << " frame " << f << " is empty";
    }
}

// Buttons with several looks must show a different picture in each.
TEST_F(ResourceFolder, ButtonLooksDiffer) {
    // Only sheets of two or three rows are treated as button looks. Each row is a horizontal strip
    // stored contiguously, so an equal share of the pixel bytes is one frame; the set drops
    // duplicates, leaving fewer entries than rows when two looks match.
    for (Cut const& cut : kCuts) {
        if (cut.rows < 2 || cut.rows > 3)
            continue;
        Rgba8 png = image(std::size_t(cut.index));
        ASSERT_TRUE(png.ok);
        std::size_t frameBytes = png.pixels.size() / std::size_t(cut.rows);
        std::set<std::vector<std::uint8_t>> looks;
        for (int f = 0; f < cut.rows; ++f)
            looks.insert(std::vector<std::uint8_t>(
                png.pixels.begin() + std::ptrdiff_t(frameBytes * std::size_t(f)),
                png.pixels.begin() + std::ptrdiff_t(frameBytes * std::size_t(f + 1))));
        EXPECT_EQ(looks.size(), std::size_t(cut.rows)) << "image " << cut.index;
    }
}

TEST_F(ResourceFolder, FixedSizesHold) {
    Rgba8 timer = image(11);
    // Multi-column sheets are cut by width, so the timer strip must divide into 15 equal cells.
    EXPECT_EQ(timer.width % 15, 0) << "the timer strip holds 15 glyph cells";
    Rgba8 placeholder = image(56);
    EXPECT_LE(placeholder.width, 124);
    EXPECT_LE(placeholder.height, 92);
    Rgba8 captions = image(72);
    EXPECT_EQ(captions.height % 12, 0);
    Rgba8 bar = image(74);
    for (std::size_t notice : {73u, 75u}) {
        Rgba8 picture = image(notice);
        // Integers 161 and 162 place the bar image inside each notice picture, and the bar must
        // end within it.
        EXPECT_LE(integer(161) + bar.width, picture.width) << "bar in image " << notice;
        EXPECT_LE(integer(162) + bar.height, picture.height) << "bar in image " << notice;
    }
}

// The smallest window is 621 x 360: every panel that the game centres must fit it.
TEST_F(ResourceFolder, PanelsFitTheSmallestWindow) {
    for (std::size_t panel : {10u, 57u, 73u, 75u, 81u, 85u, 87u}) {
        Rgba8 png = image(panel);
        EXPECT_LE(png.width, 621) << "image " << panel;
        EXPECT_LE(png.height, 360) << "image " << panel;
    }
}

// These files are read by fixed path, not through the data file's lists.
TEST_F(ResourceFolder, StartUpPicturesHaveTheirSizes) {
    struct Expected {
        char const* file;
        int width, height;
    } const expected[] = {{"loading.png", 640, 480},
                          {"logo.png", 160, 48},
                          {"named/FILE/logo", 640, 480},
                          {"named/FILE/loading", 264, 48}};
    for (Expected const& e : expected) {
        Rgba8 png = decodePng(readBytes(root() / e.file));
        ASSERT_TRUE(png.ok) << e.file << ": " << png.error;
        EXPECT_EQ(png.width, e.width) << e.file;
        EXPECT_EQ(png.height, e.height) << e.file;
    }
}

// The hint bar's plate: the game keeps its outer 12 pixels as drawn and stretches the rest, so
// the rounded top corners lie within them, and what is stretched is wood all the way down to
// the square bottom edge that stands on the board's edge.
TEST_F(ResourceFolder, TheHintBarPlateIsStretchableWood) {
    // The first loop covers rows 12 to the bottom across the full width; the second covers columns
    // 12 to width - 12 in every row. On a 256 x 48 plate that leaves only the top-left and
    // top-right 12 x 12 squares free to be transparent. Pixels in both areas are counted twice,
    // which only matters if the total is non-zero.
    constexpr int kSlice = 12;
    Rgba8 png = decodePng(readBytes(root() / "named/FILE/hintbar"));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.width, 256);
    EXPECT_EQ(png.height, 48);
    auto alpha = [&](int x, int y) {
        return png.pixels[(std::size_t(y) * std::size_t(png.width) + std::size_t(x)) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0) << "rounded top left";
    EXPECT_EQ(alpha(png.width - 1, 0), 0) << "rounded top right";
    EXPECT_EQ(alpha(0, png.height - 1), 255) << "square bottom left";
    EXPECT_EQ(alpha(png.width - 1, png.height - 1), 255) << "square bottom right";
    int seeThrough = 0;
    for (int y = kSlice; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            seeThrough += alpha(x, y) != 255;
    for (int y = 0; y < png.height; ++y)
        for (int x = kSlice; x < png.width - kSlice; ++x)
            seeThrough += alpha(x, y) != 255;
    EXPECT_EQ(seeThrough, 0) << "the corners' curve stays inside the kept 12 pixels";
}

// --- Layout: the integers place every child inside its panel and apart from the others ----

namespace {

// Rectangles with their far edges excluded: inside() allows touching edges, and overlaps() is
// false for boxes that only share an edge, e.g. x = 0 with w = 10 against x = 10.
struct Box {
    long x, y, w, h;
    bool inside(Box const& outer) const {
        return x >= outer.x && y >= outer.y && x + w <= outer.x + outer.w &&
               y + h <= outer.y + outer.h;
    }
    bool overlaps(Box const& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

std::ostream& operator<<(std::ostream& out, Box const& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

} // namespace

class PanelLayout : public ResourceFolder {
protected:
    // The frame of image `index` (cut into `rows`) placed at (x, y).
    Box at(std::size_t index, long x, long y, int rows = 1) const {
        // Only the height is divided, so this fits sheets cut into rows; multi-column sheets would
        // give the whole strip's width.
        Rgba8 png = image(index);
        return {x, y, png.width, png.height / rows};
    }
    Box whole(std::size_t index) const { return at(index, 0, 0); }

    // Every child must lie inside the panel, and each pair must be apart unless both names are
    // found in mayOverlap, which std::count checks by comparing the char pointers.
    void expectInsideAndApart(Box const& panel, std::vector<std::pair<char const*, Box>> children,
                              std::vector<char const*> const& mayOverlap = {}) {
        for (auto const& [name, box] : children)
            EXPECT_TRUE(box.inside(panel)) << name << " " << box << " leaves " << panel;
        for (std::size_t i = 0; i < children.size(); ++i)
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                auto allowed = [&](char const* n) {
                    return std::count(mayOverlap.begin(), mayOverlap.end(), n) > 0;
                };
                if (allowed(children[i].first) && allowed(children[j].first))
                    continue;
                EXPECT_FALSE(children[i].second.overlaps(children[j].second))
                    << children[i].first << " " << children[i].second << " overlaps "
                    << children[j].first << " " << children[j].second;
            }
    }
};

TEST_F(PanelLayout, StartPanel) {
    // The knob's travel runs from its leftmost x, integer 20, to its rightmost, integer 22, plus
    // the knob's width. With 10 and 50 and an 8-pixel knob the box would be 48 wide, and the knob
    // halfway along must lie on the track.
    long knobMid = (integer(20) + integer(22)) / 2;
    Box knobTravel{integer(20), integer(21), integer(22) + image(62).width - integer(20),
                   image(62).height};
    expectInsideAndApart(whole(57),
                         {{"heading", at(68, integer(26), integer(27), 2)},
                          {"start", at(58, integer(10), integer(11), 2)},
                          {"back", at(59, integer(12), integer(13), 2)},
                          {"curved", at(60, integer(14), integer(15), 3)},
                          {"straight", at(61, integer(18), integer(19), 3)},
                          {"track", at(63, integer(30), integer(31), 2)},
                          {"knob travel", knobTravel},
                          {"rotation", at(64, integer(28), integer(29), 2)},
                          {"rotation mark", at(43, integer(16), integer(17))},
                          {"skew 0", at(65, integer(32), integer(33), 3)},
                          {"skew 1", at(66, integer(34), integer(35), 3)},
                          {"skew 2", at(67, integer(36), integer(37), 3)}},
                         {"track", "knob travel", "rotation", "rotation mark"});
    EXPECT_TRUE(at(62, knobMid, integer(21)).inside(at(63, integer(30), integer(31), 2)));
    EXPECT_TRUE(at(43, integer(16), integer(17)).inside(at(64, integer(28), integer(29), 2)))
        << "the rotation mark sits in the rotation switch";
}

TEST_F(PanelLayout, RestartPanel) {
    expectInsideAndApart(whole(57), {{"heading", at(68, integer(26), integer(27), 2)},
                                     {"continue", at(69, integer(38), integer(39), 2)},
                                     {"start again", at(70, integer(40), integer(41), 2)},
                                     {"back", at(71, integer(42), integer(43), 2)}});
}

// Children of the options panel are placed relative to the content picture at integers 68 and 69,
// except the hints mark, which uses its integers directly.
TEST_F(PanelLayout, OptionsPanel) {
    long ox = integer(68), oy = integer(69);
    Box content = at(76, ox, oy);
    Box knobTravel{ox + integer(46), integer(47), integer(48) - integer(46) + image(79).width,
                   image(79).height};
    std::vector<std::pair<char const*, Box>> children = {
        {"content", content},
        {"close", at(78, ox + integer(44), oy + integer(45), 2)},
        {"volume knob travel", knobTravel},
        {"hints mark", at(95, integer(70), integer(71))}};
    long rows = integer(49), cols = integer(50), side = integer(53);
    // The colour grid spans one square plus the spacing between squares; e.g. 5 columns spaced 20
    // apart with 16-pixel squares make 96 pixels.
    Box colours{ox + integer(54), oy + integer(55), (cols - 1) * integer(51) + side,
                (rows - 1) * integer(52) + side};
    children.push_back({"colour squares", colours});
    long count = integer(56);
    // Slot i reads integers 58 + 2i and 59 + 2i, so slot 4 uses 66 and 67, and a sixth slot would
    // read 68 and 69, the content's origin.
    EXPECT_LE(count, 5) << "pattern slots beyond 5 collide with the integers after them";
    for (long i = 0; i < count; ++i)
        children.push_back({"pattern square",
                            {ox + integer(std::size_t(58 + 2 * i)),
                             oy + integer(std::size_t(59 + 2 * i)), integer(57), integer(57)}});
    // Every control lies on the content picture, so overlaps within the whole panel are all
    // allowed here; the checks below hold them inside the content and apart from each other.
    expectInsideAndApart(whole(81), children,
                         {"content", "volume knob travel", "hints mark", "colour squares",
                          "pattern square", "close"});
    for (auto const& [name, box] : children) {
        if (std::string(name) != "content") {
            EXPECT_TRUE(box.inside(content)) << name << " " << box;
        }
    }
    // The controls themselves stay apart.
    std::vector<std::pair<char const*, Box>> controls(children.begin() + 1, children.end());
    // Drops the content entry, so no pair is excused from the overlap check.
    expectInsideAndApart(content, controls);
    EXPECT_LT(integer(46), integer(48));
    EXPECT_EQ(rows * cols, 15) << "fifteen board colours";
}

TEST_F(PanelLayout, ExitPanel) {
    long a = integer(153), b = integer(154);
    Box card = at(84, a, b);
    EXPECT_TRUE(card.inside(whole(85)));
    // The card is placed at integers 153 and 154, and every control is offset from the card's
    // corner, not the panel's.
    expectInsideAndApart(card, {{"caption", at(72, a + integer(147), b + integer(148), 4)},
                                {"save and quit", at(88, a + integer(151), b + integer(152), 4)},
                                {"cancel", at(89, a + integer(149), b + integer(150), 2)}});
    // The question over a puzzle that will not be kept stands in the caption's place.
    Box const question = at(72, a + integer(147), b + integer(148), 4);
    Box const unkept = at(97, a + integer(147), b + integer(148));
    // Each box inside the other means the two are equal, so the unkept picture must be exactly the
    // size of one caption frame.
    EXPECT_TRUE(unkept.inside(question) && question.inside(unkept))
        << unkept << " for " << question;
}

TEST_F(PanelLayout, InformationPanel) {
    long a = integer(133), b = integer(134);
    Box card = at(84, a, b);
    EXPECT_TRUE(card.inside(whole(87)));
    // The text area is the card inset by 30 pixels at the sides and 60 from the top, 150 pixels
    // tall.
    Box text{a + 30, b + 60, image(84).width - 60, 150};
    expectInsideAndApart(card, {{"heading", at(86, a, b)},
                                {"text", text},
                                {"OK", at(78, a + integer(131), b + integer(132), 2)}});
}

TEST_F(PanelLayout, CompletedPanel) {
    long a = integer(135), b = integer(136);
    Box card = at(84, a, b);
    Box panel = whole(85);
    EXPECT_TRUE(card.inside(panel));
    // The caption's third frame lies over the card's top.
    expectInsideAndApart(card, {{"caption", at(72, a, b, 3)},
                                {"OK", at(78, a + integer(137), b + integer(138), 2)}});
    // The OK button has two placements, alone or beside the desktop button, and each set must fit
    // the card apart from the caption.
    expectInsideAndApart(card,
                         {{"caption", at(72, a, b, 3)},
                          {"OK beside desktop", at(78, a + integer(163), b + integer(164), 2)},
                          {"desktop", at(96, a + integer(165), b + integer(166), 3)}});
    // The animations use panel coordinates directly, while the buttons are still offset from the
    // card.
    expectInsideAndApart(panel, {{"animation 1", at(91, integer(139), integer(140), 17)},
                                 {"animation 2", at(92, integer(141), integer(142), 17)},
                                 {"OK", at(78, a + integer(163), b + integer(164), 2)},
                                 {"desktop", at(96, a + integer(165), b + integer(166), 3)}});
}

TEST_F(PanelLayout, MenuAndTimer) {
    // The toggle is the first of two frames of image 0, at x = 2 on the top edge.
    Box toggle = at(0, 2, 0, 2);
    EXPECT_LE(toggle.x + toggle.w, image(3).width) << "the toggle lies over the item column";
    EXPECT_TRUE(at(2, integer(2), integer(3), 2).inside(toggle)) << "expand on the toggle";
    EXPECT_TRUE(at(1, integer(4), integer(5), 2).inside(toggle)) << "collapse on the toggle";
    EXPECT_EQ(integer(1), -toggle.h) << "the closed menu shows its toggle on the bottom edge";
    Box panel = whole(16);
    // y adds integer 8 to the panel's height, so for the glyph strip to end inside the panel
    // integer 8 must be no more than minus the strip's height.
    Box glyphs{0, panel.h + integer(8), 1, image(11).height}; // relative to the panel's top
    EXPECT_GE(glyphs.y, 0);
    EXPECT_LE(glyphs.y + glyphs.h, panel.h) << "the timer stands in its panel";
}

// The gallery's frame, tabs and grid work down to the smallest window.
TEST_F(PanelLayout, GalleryAtTheSmallestWindow) {
    long W = 621, H = 360;
    EXPECT_EQ(image(44).height, image(22).height / integer(109)) << "one notch per tab";
    // Tabs that fit the 360-pixel height are counted in notch heights, and at least one must fit.
    long visibleTabs = (H + integer(95) - integer(119) + integer(98)) / image(44).height;
    EXPECT_GE(visibleTabs, 1);
    // Integers 87 and 90 are offsets from the window's bottom and right edges; the thumbnail space
    // must hold at least one 122-pixel row and one 138-pixel column after 34 pixels.
    long top = integer(89), left = integer(88), bottom = H + integer(87);
    long right = W + integer(90) + image(35).width;
    EXPECT_GE((bottom - top) / 122, 1) << "thumbnail rows";
    EXPECT_GE((right - left - 34) / 138, 1) << "thumbnail columns";
    EXPECT_LE(image(25).width + integer(72), left) << "the logo stays left of the frame";
    EXPECT_LE(integer(117) + image(22).width, left + image(44).width) << "tabs reach the notches";
}

// --- Sounds -----------------------------------------------------------------------------------

namespace {

struct Sound {
    SF_INFO info{};
    std::vector<short> samples;
    bool ok = false;
};

// ok stays false when the file does not open or when fewer frames come back than the header
// reports.
Sound readSound(fs::path const& file) {
    Sound s;
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &s.info);
    if (!f)
        return s;
    // A frame holds one sample per channel, so the buffer takes frames times channels shorts.
    s.samples.resize(std::size_t(s.info.frames * s.info.channels));
    s.ok = sf_readf_short(f, s.samples.data(), s.info.frames) == s.info.frames;
    sf_close(f);
    return s;
}

} // namespace

TEST_F(ResourceFolder, SoundsAre16BitMonoAt22050Hz) {
    for (DataToken const& name : m_lists.sounds) {
        Sound s = readSound(root() / name.text);
        ASSERT_TRUE(s.ok) << name.text;
        EXPECT_EQ(s.info.samplerate, 22050) << name.text;
        EXPECT_EQ(s.info.channels, 1) << name.text;
        // The format must match exactly, so any container other than WAV or any sample encoding
        // other than 16-bit PCM fails.
        EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name.text;
        EXPECT_GT(s.info.frames, 0) << name.text;
        EXPECT_LE(s.info.frames, 2 * 22050) << name.text << " is not short";
    }
}

// Every event sound peaks near -3 dBFS and starts and ends at rest (no click); the unused
// entries are silent.
TEST_F(ResourceFolder, SoundsPeakNearMinus3DbfsAndStartAndEndQuietly) {
    for (std::size_t i = 0; i < m_lists.sounds.size(); ++i) {
        SCOPED_TRACE("sound " + std::to_string(i) + " " + m_lists.sounds[i].text);
        Sound s = readSound(root() / m_lists.sounds[i].text);
        ASSERT_TRUE(s.ok);
        int peak = 0;
        for (short v : s.samples)
            peak = std::max(peak, std::abs(int(v)));
        // Sounds 3 and 4 must be fully silent; they are checked before the logarithm, which has no
        // finite value for a zero peak.
        if (i == 3 || i == 4) {
            EXPECT_EQ(peak, 0);
            continue;
        }
        // Full scale is 32768, so -3 dBFS is a peak of about 23198, and the 0.2 dB tolerance
        // allows roughly 22670 to 23737.
        double dbfs = 20 * std::log10(peak / 32768.0);
        EXPECT_NEAR(dbfs, -3.0, 0.2);
        // First and last samples stay within 100 of zero, so playback neither starts nor stops
        // with a jump.
        EXPECT_LE(std::abs(int(s.samples.front())), 100);
        EXPECT_LE(std::abs(int(s.samples.back())), 100);
    }
}

TEST_F(ResourceFolder, PickUpSoundIsShort) {
    // It is also the sample that every move of the volume knob plays.
    Sound s = readSound(root() / m_lists.sounds[0].text);
    ASSERT_TRUE(s.ok);
    // A fifth of a second: 4410 frames at 22050 Hz.
    EXPECT_LE(s.info.frames, 22050 / 5);
}

// --- Strings and named items ------------------------------------------------------------------

TEST_F(ResourceFolder, StringsFileHoldsEveryNumberedString) {
    // Every line must end in LF, and strtol must stop exactly at the tab, so the id is decimal
    // digits alone; repeated ids fail the emplace.
    std::vector<std::uint8_t> bytes = readBytes(root() / "strings.txt");
    std::string text(bytes.begin(), bytes.end());
    std::map<long, std::string> strings;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line ends without a line feed";
        std::string line = text.substr(start, end - start);
        std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        char* rest = nullptr;
        long id = std::strtol(line.c_str(), &rest, 10);
        ASSERT_EQ(rest, line.c_str() + tab) << line;
        EXPECT_TRUE(strings.emplace(id, line.substr(tab + 1)).second) << "id " << id << " twice";
        start = end + 1;
    }
    // The ids the game asks for: a handful of single ones and the run from 50000 to 50015, each
    // non-empty and convertible to Windows-1252.
    std::vector<long> ids = {1002, 1009, 101, 102, 103, 104};
    for (long id = 50000; id <= 50015; ++id)
        ids.push_back(id);
    for (long id : ids) {
        ASSERT_TRUE(strings.count(id)) << "string " << id << " is missing";
        EXPECT_FALSE(strings[id].empty()) << "string " << id;
        std::string stored;
        EXPECT_TRUE(host::Windows1252::fromUtf8(strings[id], stored)) << "string " << id;
    }
    EXPECT_EQ(strings[102], "`l");
    EXPECT_EQ(strings[1002], "Tessaloon");
}

// The stored bytes keep the terminating NUL, so each item is the separator character followed by a
// zero byte.
TEST_F(ResourceFolder, SeparatorItemsEndWithTheirNul) {
    struct Expected {
        char const* name;
        std::vector<std::uint8_t> bytes;
    } const expected[] = {{"IDS_DECIMAL_SEPARATOR", {'.', 0}},
                          {"IDS_THOUSANDS_SEPARATOR", {',', 0}}};
    for (Expected const& e : expected)
        EXPECT_EQ(readBytes(root() / "named/FILE" / e.name), e.bytes) << e.name;
}

// --- The program's icons -----------------------------------------------------------------------

// The icon theme's folder that the build writes beside the resources folder: exactly the sizes
// that the build lists for installation, each a square of that size whose pieces fill the
// middle and leave the corners clear (desktops draw icons over their own ground).
TEST(ProgramIcons, EverySizeTheBuildInstallsIsDrawnAtThatSize) {
    fs::path const root = TESS_ICONS_DIR;
    std::set<std::string> expected, found;
    // The set of folder names must equal the set of "NxN" names built from the install sizes, so
    // extra and missing sizes both fail.
    for (int size : buildIconSizes())
        expected.insert(std::to_string(size) + "x" + std::to_string(size));
    for (fs::directory_entry const& entry : fs::directory_iterator(root))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);

    for (int size : buildIconSizes()) {
        fs::path const file =
            root / (std::to_string(size) + "x" + std::to_string(size)) / "apps/tessaloon.png";
        Rgba8 icon = decodePng(readBytes(file));
        ASSERT_TRUE(icon.ok) << file << ": " << icon.error;
        ASSERT_EQ(icon.width, size) << file;
        ASSERT_EQ(icon.height, size) << file;
        auto alpha = [&](int x, int y) {
            return icon.pixels[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4 + 3];
        };
        EXPECT_EQ(alpha(0, 0), 0) << file;
        EXPECT_EQ(alpha(size - 1, 0), 0) << file;
        // The quarter points must be fully opaque and the top corners fully clear; at size 48 that
        // checks (12, 12) and (36, 36).
        EXPECT_EQ(alpha(size / 4, size / 4), 255) << file;
        EXPECT_EQ(alpha(size * 3 / 4, size * 3 / 4), 255) << file;
    }
}
