/*
 * Tests the puzzle gallery against folders and pack files written under a temporary resources
 * folder. The fixture fills the three data-file lists (pictures, numbers, strings) and builds a
 * GallerySprite over them with an in-memory user store. The tests then drive it with presses,
 * pointer moves, page scrolls and frame steps. Categories are the folders under the puzzles folder
 * and packs are the .jig files inside them; stored user options and records decide which packs are
 * shown. Frame steps decode thumbnails one at a time, and standard error is captured to check
 * which broken files are named, and how often.
 */
#include "game/GallerySprite.h"

#include "core/Dimension.h"
#include "core/IntArray.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "core/StringArray.h"
#include "game/SavedPuzzle.h"
#include "game/ThumbnailSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/TextSprite.h"
#include "tests/game/GalleryTesting.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using gallery_testing::mouse;
using gallery_testing::solid;
using gallery_testing::writePack;
using jigsaw::GalleryScanner;
using jigsaw::GallerySprite;
using jigsaw::ThumbnailSprite;

namespace {

// The game data file's lists for a gallery laid out on 600 x 400 as 2 x 3 thumbnails a page,
// with a resources folder holding the puzzles folder "Puzzles".
class Gallery : public ::testing::Test {
protected:
    // Every slot of the three lists is filled below before make() hands them to a gallery.
    Gallery() : images(57), ints(147), strings(10) {
        // Pictures at these indices get the listed width and height; every other index gets a 4 x
        // 4 square. For example, index 22 is 60 x 90 and index 5 is 4 x 4.
        std::map<int, std::pair<int, int>> const sizes = {
            {13, {10, 10}}, {22, {60, 90}}, {23, {60, 90}}, {24, {60, 90}}, {27, {40, 40}},
            {28, {40, 40}}, {29, {40, 40}}, {30, {40, 40}}, {35, {10, 10}}, {41, {100, 10}},
            {42, {40, 40}}, {43, {10, 10}}, {44, {20, 30}}, {46, {40, 40}}, {48, {30, 60}},
            {49, {30, 60}}, {50, {30, 60}}, {51, {30, 60}}, {52, {20, 10}},
        };
        for (int i = 0; i < 57; ++i) {
            auto it = sizes.find(i);
            auto [w, h] = it == sizes.end() ? std::pair<int, int>{4, 4} : it->second;
            // Each picture gets its own opaque colour with the index times four in the low byte,
            // so index 3 gives 0xFF00000C. detach hands the array the reference that the
            // destructor adopts back.
            images[i] = solid(w, h, 0xFF000000u | uint32_t(i * 4)).detach();
        }
        // All numbers start at zero, so only the indices listed below hold anything else.
        for (int i = 0; i < 147; ++i)
            ints[i] = 0;
        // Index and value pairs written over the zeroed list. The loop only assigns, so their
        // order does not matter.
        struct {
            int index, value;
        } const values[] = {
            {87, -56},       {88, 60},        {89, 10},   {90, -20},  {95, -40},  {96, 5},
            {97, 35},        {109, 3},        {117, 5},   {118, 10},  {119, 40},  {120, 5},
            {121, -30},      {122, -5},       {123, -30}, {125, 10},  {126, -30}, {127, 60},
            {128, -30},      {129, 110},      {130, 370}, {80, 160},  {81, -30},  {99, 210},
            {100, -30},      {79, 10},        {77, 10},   {145, -30}, {146, -30}, {111, 0xFFFFFF},
            {112, 0xFFFFFF}, {113, 0xFFBB00},
        };
        for (auto const& v : values)
            ints[v.index] = v.value;
        // String 0 is the page label format, which gives labels such as "Page 1 of 2", and string
        // 9 is the puzzles folder name; the rest are empty. TheFolderNameMustBePlain overwrites
        // string 9 in place.
        for (int i = 0; i < 10; ++i)
            strings[i] = new lang::String(i == 0 ? "Page %d of %d" : i == 9 ? "Puzzles" : "");
        // The temporary folder is the gallery's base, so categories are read from its Puzzles
        // folder.
        base = lang::String(res.path().c_str());
        // The thumbnail statics are set before any gallery exists and reset in the destructor, so
        // one test's badge and placeholder do not carry into the next.
        ThumbnailSprite::setBadges(nullptr, nullptr, solid(10, 20, 0xFF0000FFu).get());
        ThumbnailSprite::setPlaceholder(solid(60, 40, 0xFF808080u).get());
    }
    ~Gallery() override {
        // The gallery goes first, while the lists it was given still hold their pictures and
        // strings.
        gallery = nullptr;
        // Each picture detached in the constructor is adopted into a temporary Ref, which drops it
        // at the end of the statement; the strings are released the same way.
        for (int i = 0; i < images.length(); ++i)
            auto gone = lang::Ref<window::Image>::adopt(images[i]);
        for (int i = 0; i < strings.length(); ++i)
            auto gone = lang::Ref<lang::String>::adopt(strings.at(i));
        ThumbnailSprite::setBadges(nullptr, nullptr, nullptr);
        ThumbnailSprite::setPlaceholder(nullptr);
        ThumbnailSprite::setColors(0xFFFFFF, 0xFFFFFF, 0xFFBB00, 0x632163);
    }

    // Makes a category folder, or a nested path, under Puzzles. create_directories also makes any
    // missing parents and does nothing if the folder is already there.
    void folder(std::string const& relative) {
        std::filesystem::create_directories(res.path() / "Puzzles" / relative);
    }
    // Writes a pack file through writePack at Puzzles/category/file. As packs() shows, no folder()
    // call is needed first.
    void pack(std::string const& category, std::string const& file, std::string const& name) {
        writePack(res, "Puzzles/" + category + "/" + file, name);
    }
    // Packs "p1.jig" ... named "Puzzle 1" ...
    void packs(std::string const& category, int n) {
        // Numbering starts at 1, so packs("a", 3) writes p1.jig to p3.jig named Puzzle 1 to Puzzle
        // 3.
        for (int i = 1; i <= n; ++i)
            pack(category, "p" + std::to_string(i) + ".jig", "Puzzle " + std::to_string(i));
    }
    // Builds a new gallery and replaces any earlier one, so a test may call it in a loop after
    // changing the user store or the strings. Categories and skip messages exist as soon as it
    // returns, so folders and packs must be written before the call.
    GallerySprite& make(int w = 600, int h = 400) {
        gallery = lang::adoptRef(
            new GallerySprite(util::Dimension(w, h), images, base, strings, ints, &user));
        return *gallery;
    }
    // Category names in tab order, as the gallery reports them.
    std::vector<std::string> categories() {
        std::vector<std::string> out;
        for (int i = 0; i < gallery->getCategoryCount(); ++i)
            out.emplace_back(static_cast<char const*>(gallery->getCategoryName(i)));
        return out;
    }
    // The names of the shown thumbnails, in sorted order.
    std::vector<std::string> shown() {
        // The gallery holds a thumbnail for every pack of the category. Only those visible now are
        // returned, which leaves out other pages and hidden completed packs.
        std::vector<std::string> out;
        for (int i = 0; i < gallery->getThumbnailCount(); ++i)
            if (gallery->getThumbnail(i)->visible())
                out.emplace_back(static_cast<char const*>(gallery->getThumbnail(i)->getName()));
        return out;
    }
    std::string label() { return static_cast<char const*>(gallery->getPageLabel()->getText()); }
    // One frame step with a new tick on each call. The rectangle and region it fills are thrown
    // away and only its bool result is kept.
    bool frame() {
        util::RectangleNM rect;
        util::Region region;
        return gallery->nextFrame(++tick, rect, region);
    }
    // Presses the centre of a sprite, taking its x and y as gallery coordinates, and returns the
    // code the gallery answers; 0 means the press did nothing that needs a reply.
    int press(sprite::Sprite& s) {
        return gallery->mouseDown(mouse(window::Event::kMouseDown, s.getX() + s.getWidth() / 2,
                                        s.getY() + s.getHeight() / 2)
                                      .get());
    }
    int press(GallerySprite::Button b) { return press(*gallery->getButton(b)); }

    // Members are destroyed in reverse order, so the gallery goes before the user store, the lists
    // and the temporary folder it reads; the destructor also clears it first.
    TempFolder res;
    window::ImageArray images;
    lang::IntArray ints;
    lang::StringArray strings;
    lang::String base;
    gallery_testing::MemoryUser user;
    lang::Ref<GallerySprite> gallery;
    // Increased by every frame() call, so each step sees a later time.
    int tick = 0;
};

// The text file is ignored. The three folders sort as apples, Birds, cats, although byte order
// would put Birds first. The first category becomes current and is stored as the category option.
TEST_F(Gallery, CategoriesAreTheFoldersSortedWithoutLetterCase) {
    folder("cats");
    folder("Birds");
    folder("apples");
    res.write("Puzzles/notes.txt", "not a folder");
    make();
    EXPECT_EQ(categories(), (std::vector<std::string>{"apples", "Birds", "cats"}));
    EXPECT_EQ(gallery->getCurCategory(), 0);
    EXPECT_TRUE(gallery->getButton(GallerySprite::kScrollUp)->visible());
    EXPECT_EQ(user.getIntOption("category", -5), 0);
}

TEST_F(Gallery, TheFirstThirtyTwoOfMoreFoldersGetTabsAndTheOthersAreNamedOnce) {
    for (int i = 0; i < 33; ++i)
        folder("c" + std::to_string(100 + i));
    // First in byte order, last in tab order: it is one of those left out.
    folder("Zebras");
    ::testing::internal::CaptureStderr();
    // Changing the category and the size after the scan must not name the left-out folders again.
    // The single "left out" match below checks that.
    make();
    gallery->setCurCategory(3);
    gallery->setSize(700, 500);
    std::string const said = ::testing::internal::GetCapturedStderr();
    // c100 to c131 are the 32 that are kept. c132 and Zebras, which come last when letter case is
    // ignored, are left out.
    EXPECT_EQ(gallery->getCategoryCount(), 32);
    EXPECT_EQ(categories().front(), "c100");
    EXPECT_EQ(categories().back(), "c131");
    EXPECT_NE(said.find("32 categories"), std::string::npos) << said;
    EXPECT_NE(said.find("left out: c132, Zebras\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("left out"), said.rfind("left out")) << "once: " << said;
    // Ten tab places: the column scrolls.
    gallery->setSize(600, 400);
    // With ten tab places and 32 tabs, the first tab can be anything from 0 to 32 - 10 = 22. One
    // press of scroll down from the top moves it by one.
    gallery->setCurCategory(0);
    EXPECT_EQ(gallery->getVisibleTabs(), 10);
    EXPECT_FALSE(gallery->getButton(GallerySprite::kScrollUp)->enabled());
    EXPECT_TRUE(gallery->getButton(GallerySprite::kScrollDown)->enabled());
    EXPECT_EQ(press(GallerySprite::kScrollDown), 0);
    EXPECT_EQ(gallery->getFirstTab(), 1);
    // Selecting the last tab scrolls just far enough to show it: 31 - 10 + 1 = 22 becomes the
    // first tab, which hides tab 0.
    gallery->setCurCategory(31);
    EXPECT_EQ(gallery->getFirstTab(), 22) << "the current tab is scrolled into view";
    EXPECT_TRUE(gallery->getTab(31)->visible());
    EXPECT_FALSE(gallery->getTab(0)->visible());
}

// Exactly 32 folders all fit, so the scan writes nothing to standard error.
TEST_F(Gallery, ThirtyTwoFoldersSayNothing) {
    for (int i = 0; i < 32; ++i)
        folder("c" + std::to_string(100 + i));
    ::testing::internal::CaptureStderr();
    make();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gallery->getCategoryCount(), 32);
}

TEST_F(Gallery, OneCategoryHidesBothScrollButtons) {
    folder("only");
    make();
    EXPECT_FALSE(gallery->getButton(GallerySprite::kScrollUp)->visible());
    EXPECT_FALSE(gallery->getButton(GallerySprite::kScrollDown)->visible());
    EXPECT_TRUE(gallery->getTab(0)->visible()) << "without categoryName.png the tab stays";
}

TEST_F(Gallery, TabLabelsAreTheCategoriesOwnPictures) {
    folder("a");
    folder("b");
    // b's label is a 30 x 12 picture made by pngBytes, so its label sprite takes that size. a has
    // no picture and keeps its plain tab.
    auto png = gallery_testing::pngBytes(res, 30, 12, 0xFF112233u);
    res.write("Puzzles/b/categoryName.png", std::string(png.begin(), png.end()));
    make();
    EXPECT_EQ(gallery->getTabLabel(1)->getWidth(), 30);
    EXPECT_EQ(gallery->getTabLabel(1)->getHeight(), 12);
    EXPECT_TRUE(gallery->getTabLabel(1)->visible());
    EXPECT_TRUE(gallery->getTab(0)->visible()) << "a: no picture, the tab stays";
    // The current category's label is offset further, 10 against 5.
    EXPECT_EQ(gallery->getTabLabel(1)->getX(), 5);
    EXPECT_EQ(gallery->getTabLabel(0)->getX(), 10) << "the current category stands out";
}

TEST_F(Gallery, AStoredCategoryOutsideTheListSelectsTheFirst) {
    folder("a");
    folder("b");
    // Each stored value is tried on a fresh gallery. Only 1 lies within the two categories; 2, 7,
    // -1 and -40 all fall back to the first.
    for (int stored : {2, 7, -1, -40, 1}) {
        user.setIntOption("category", stored);
        make();
        EXPECT_EQ(gallery->getCurCategory(), stored == 1 ? 1 : 0) << stored;
    }
}

TEST_F(Gallery, WithoutCategoriesNothingIsCurrentAndEveryPressAnswersZero) {
    // Nothing has been written under the resources folder. The current index is -1, quit and hot
    // spot presses both answer 0, and no thumbnails exist.
    make();
    EXPECT_EQ(gallery->getCategoryCount(), 0);
    EXPECT_EQ(gallery->getCurCategory(), -1);
    EXPECT_EQ(press(GallerySprite::kQuit), 0);
    EXPECT_EQ(press(*gallery->getHotSpot()), 0);
    EXPECT_EQ(gallery->getThumbnailCount(), 0);
}

TEST_F(Gallery, TheFolderNameMustBePlain) {
    folder("a");
    std::filesystem::create_directories(res.path() / "outside");
    // Each name is written into string 9 and a new gallery is made. An empty name, the dot names
    // and names with a separator all give no categories, even where the folder they point to
    // exists, as Puzzles/a and ../outside do.
    for (char const* name : {"", ".", "..", "Puzzles/a", "../outside"}) {
        *strings.at(9) = name;
        make();
        EXPECT_EQ(gallery->getCategoryCount(), 0) << name;
    }
}

TEST_F(Gallery, SevenPacksOnTwoByThreeGiveTwoPages) {
    // Seven packs on six places a page give two pages. The next-page press answers 0 but still
    // turns the page, and scrollPage limits a step of -5 or 5 to the first or last page.
    packs("a", 7);
    make();
    EXPECT_EQ(gallery->getRows(), 2);
    EXPECT_EQ(gallery->getColumns(), 3);
    EXPECT_EQ(gallery->getPageCount(), 2);
    EXPECT_EQ(shown().size(), 6u);
    EXPECT_EQ(label(), "Page 1 of 2");
    EXPECT_FALSE(gallery->getButton(GallerySprite::kPreviousPage)->enabled());
    EXPECT_TRUE(gallery->getButton(GallerySprite::kNextPage)->enabled());
    EXPECT_EQ(press(GallerySprite::kNextPage), 0);
    EXPECT_EQ(gallery->getPage(), 2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Puzzle 7"}));
    EXPECT_EQ(label(), "Page 2 of 2");
    EXPECT_TRUE(gallery->getButton(GallerySprite::kPreviousPage)->enabled());
    EXPECT_FALSE(gallery->getButton(GallerySprite::kNextPage)->enabled());
    gallery->scrollPage(-5);
    EXPECT_EQ(gallery->getPage(), 1);
    gallery->scrollPage(5);
    EXPECT_EQ(gallery->getPage(), 2);
    // The grid: columns 168 apart, rows 202 apart, from (96, 30).
    ThumbnailSprite* first = gallery->getThumbnail(0);
    ThumbnailSprite* sixth = gallery->getThumbnail(5);
    // Back on page 1, thumbnail 0 sits at the grid origin and thumbnail 5, the last on the page,
    // at column 3 and row 2: 96 + 2 * 168 = 432 and 30 + 202 = 232.
    gallery->scrollPage(-1);
    EXPECT_EQ(first->getX(), 96);
    EXPECT_EQ(first->getY(), 30);
    EXPECT_EQ(sixth->getX(), 96 + 2 * 168);
    EXPECT_EQ(sixth->getY(), 30 + 202);
}

TEST_F(Gallery, ThumbnailsAreSortedByNameWithoutLetterCase) {
    // The order comes from the names given to writePack; the file names 1.jig to 5.jig give a
    // different one.
    pack("a", "1.jig", "delta");
    pack("a", "2.jig", "Bravo");
    pack("a", "3.jig", "alpha");
    pack("a", "4.jig", "Echo");
    pack("a", "5.jig", "charlie");
    make();
    EXPECT_EQ(shown(), (std::vector<std::string>{"alpha", "Bravo", "charlie", "delta", "Echo"}));
}

TEST_F(Gallery, HiddenCompletedPuzzlesAreNotCounted) {
    packs("a", 5);
    // p2 and p4 get the same stored record under keys of the form category:file, and with
    // showCompleted 0 they are hidden. The three left fit on one page; the toggle press then
    // stores 1 and shows all five.
    user.setData("a:p2.jig", std::string("\x06\x0F", 2));
    user.setData("a:p4.jig", std::string("\x06\x0F", 2));
    user.setIntOption("showCompleted", 0);
    make();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Puzzle 1", "Puzzle 3", "Puzzle 5"}));
    EXPECT_EQ(gallery->getPageCount(), 1);
    EXPECT_TRUE(gallery->getHideMark()->visible());
    EXPECT_EQ(press(GallerySprite::kToggle), 0);
    EXPECT_EQ(user.getIntOption("showCompleted", -1), 1);
    EXPECT_EQ(shown().size(), 5u);
    EXPECT_FALSE(gallery->getHideMark()->visible());
}

TEST_F(Gallery, APageStartsAtItsFirstVisibleThumbnail) {
    // Sorted a b c d e with states 0 15 15 0 0, two a page.
    pack("k", "a.jig", "a");
    pack("k", "b.jig", "b");
    pack("k", "c.jig", "c");
    pack("k", "d.jig", "d");
    pack("k", "e.jig", "e");
    user.setData("k:b.jig", std::string("\x06\x0F", 2));
    user.setData("k:c.jig", std::string("\x06\x0F", 2));
    user.setIntOption("showCompleted", 0);
    // 400 x 200 leaves two places a page. Page 2 starts at e, the first pack shown after d, and
    // not at c, the third pack, which is hidden.
    make(400, 200);
    ASSERT_EQ(gallery->getRows() * gallery->getColumns(), 2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "d"}));
    gallery->scrollPage(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"e"}));
    EXPECT_EQ(label(), "Page 2 of 2");
}

TEST_F(Gallery, ACategoryWithNothingToShowIsPageOneOfOne) {
    folder("empty");
    packs("done", 2);
    user.setData("done:p1.jig", std::string("\x06\x0F", 2));
    user.setData("done:p2.jig", std::string("\x06\x0F", 2));
    user.setIntOption("showCompleted", 0);
    // An empty folder and a folder whose packs are all hidden both show nothing. Each is on page 1
    // of zero pages with both page buttons off, yet the label reads Page 1 of 1.
    make();
    for (char const* category : {"empty", "done"}) {
        SCOPED_TRACE(category);
        // done sorts before empty, so comparing with the first name gives done index 0 and empty
        // index 1.
        gallery->setCurCategory(category == categories()[0] ? 0 : 1);
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(gallery->getPage(), 1);
        EXPECT_EQ(gallery->getPageCount(), 0);
        EXPECT_FALSE(gallery->getButton(GallerySprite::kPreviousPage)->enabled());
        EXPECT_FALSE(gallery->getButton(GallerySprite::kNextPage)->enabled());
        EXPECT_EQ(label(), "Page 1 of 1");
    }
}

TEST_F(Gallery, ACanvasTooSmallPagesOneAtATime) {
    packs("a", 3);
    // 100 x 100 leaves room for a single thumbnail, so three packs make three pages.
    make(100, 100);
    EXPECT_EQ(gallery->getRows(), 1);
    EXPECT_EQ(gallery->getColumns(), 1);
    EXPECT_EQ(gallery->getPageCount(), 3);
}

// Every file passed over is named on standard error with its path; other files say nothing.
TEST_F(Gallery, PacksThatDoNotReadAreSkipped) {
    packs("a", 2);
    // The cases are a .jig with bad content, a folder named like a pack, and a text file.
    // UPPER.JIG still counts as a pack because the extension is matched without letter case.
    res.write("Puzzles/a/broken.jig", "JIGC damaged");
    folder("a/x.jig");
    res.write("Puzzles/a/readme.txt", "text");
    pack("a", "UPPER.JIG", "Upper");
    // The picture is the pack's last chunk: the end of the file cuts it short.
    std::ifstream in(writePack(res, "Puzzles/a/cut.jig", "Cut short"), std::ios::binary);
    std::string const whole{std::istreambuf_iterator<char>(in), {}};
    res.write("Puzzles/a/cut.jig", whole.substr(0, whole.size() - 5));
    ::testing::internal::CaptureStderr();
    make();
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Puzzle 1", "Puzzle 2", "Upper"}));
    // The expected text is built from the full path of each skipped file.
    std::string const a = res.path("Puzzles/a/");
    for (char const* name : {"broken.jig", "x.jig", "cut.jig"})
        EXPECT_NE(said.find("puzzle " + a + name + " skipped"), std::string::npos)
            << name << " in:\n"
            << said;
    // Packs that load, and files that are not packs at all, are never mentioned.
    for (char const* name : {"readme.txt", "p1.jig", "UPPER.JIG"})
        EXPECT_EQ(said.find(name), std::string::npos) << name << " in:\n" << said;
}

// A skipped pack is told once a start, however often its category is read again, with the
// plain path (the resources folder may be given with ".." in it) and what is wrong with it.
TEST_F(Gallery, ASkippedPackIsToldOnceWithItsPlainPathAndWhy) {
    // One good pack stays listed among four broken ones, each failing a different check: the
    // opening bytes, the header version, the JVER chunk or the file's length.
    packs("a", 1);
    std::ifstream in(writePack(res, "Puzzles/a/cut.jig", "Cut short"), std::ios::binary);
    std::string const whole{std::istreambuf_iterator<char>(in), {}};
    struct Case {
        char const* file;
        std::string bytes;
        char const* why;
    } const cases[] = {
        {"other.jig", std::string("NOPE\x03\0\0\0", 8), "it does not begin as a puzzle pack does"},
        {"old.jig", std::string("JIGC\x02\0\0\0", 8), "its header version is older than 3"},
        {"bare.jig", std::string("JIGC\x03\0\0\0", 8), "it has no JVER chunk"},
        {"cut.jig", whole.substr(0, whole.size() - 5), "a chunk runs past the end of the file"},
    };
    for (Case const& c : cases)
        res.write("Puzzles/a/" + std::string(c.file), c.bytes);
    std::filesystem::create_directories(res.path() / "bin");
    // The base is given through bin/.., so the scan works from a path with .. in it; every message
    // must still name the plain path.
    base = lang::String((res.path() / "bin" / "..").c_str());
    ::testing::internal::CaptureStderr();
    make();
    // Two more reads of the same category must not repeat any message.
    gallery->setCurCategory(0);
    gallery->setCurCategory(0);
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Puzzle 1"}));
    for (Case const& c : cases) {
        std::string const line =
            "Tessaloon: puzzle " + res.path("Puzzles/a/") + c.file + " skipped: " + c.why + "\n";
        size_t const first = said.find(line);
        EXPECT_NE(first, std::string::npos) << line << "in:\n" << said;
        // Searching again from one past the first match shows that the line appears only once.
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "once: " << line;
    }
    EXPECT_EQ(said.find(".."), std::string::npos) << said;
}

// A thumbnail that does not decode is named with its pack's path (the decoders' own complaints
// do not name it); the pack stays listed with the placeholder.
TEST_F(Gallery, ThumbnailsThatDoNotDecodeAreNamed) {
    // Each pack carries a thumbnail that cannot decode: text bytes, half of a PNG, or nothing at
    // all. Their pictures are the same short run of bytes.
    auto const png = gallery_testing::pngBytes(res, 100, 80, 0xFF3060C0u);
    struct Case {
        char const* file;
        std::vector<uint8_t> thumbnail;
    } const cases[] = {
        {"words.jig", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}},
        {"cut.jig", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
        {"empty.jig", {}},
    };
    for (Case const& c : cases) {
        makepack::PackContents p;
        p.name = c.file;
        p.description = "About it";
        p.packID = "PK01";
        p.thumbnail = c.thumbnail;
        p.picture = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4};
        std::vector<uint8_t> bytes = makepack::PackWriter::bytes(p);
        res.write(std::string("Puzzles/a/") + c.file, std::string(bytes.begin(), bytes.end()));
    }
    pack("a", "good.jig", "good.jig");
    make();
    // Thumbnails decode only while the gallery is shown, one per frame, so four frames reach all
    // four packs.
    gallery->show(1);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 4; ++i)
        frame();
    std::string const said = ::testing::internal::GetCapturedStderr();
    // The broken packs stay listed, so there are four thumbnails counting the good one.
    EXPECT_EQ(gallery->getThumbnailCount(), 4);
    for (Case const& c : cases)
        EXPECT_NE(said.find("thumbnail of " + res.path("Puzzles/a/") + c.file), std::string::npos)
            << c.file << " in:\n"
            << said;
    EXPECT_EQ(said.find("good.jig"), std::string::npos) << said;
}

// A label file that is there and shows nothing is named; a category without one is not.
TEST_F(Gallery, BrokenCategoryLabelsAreNamed) {
    // plain has no label file, empty has a zero-length one and words has text in it. The writes
    // make those two folders themselves.
    folder("plain");
    res.write("Puzzles/empty/categoryName.png", "");
    res.write("Puzzles/words/categoryName.png", "not a picture");
    ::testing::internal::CaptureStderr();
    make();
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        said.find("category label " + res.path("Puzzles/empty/categoryName.png") + " is empty"),
        std::string::npos)
        << said;
    EXPECT_NE(said.find("category label " + res.path("Puzzles/words/categoryName.png") +
                        " is not a picture"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("plain"), std::string::npos) << said;
}

TEST(GalleryFilters, PacksAndCategories) {
    // A folder is a category unless it is . or .., and a file is a pack when its name ends in .jig
    // in any letter case, the bare name .jig included. A folder named a.jig is a category and not
    // a pack.
    struct Case {
        char const* name;
        bool isFolder, category, pack;
    } const cases[] = {
        {"a.jig", false, false, true},  {"B.JiG", false, false, true},
        {".jig", false, false, true},   {"a.jig", true, true, false},
        {"jig", false, false, false},   {"a.jigs", false, false, false},
        {"a.jpg", false, false, false}, {".", true, false, false},
        {"..", true, false, false},     {"Birds", true, true, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(GalleryScanner::FolderFilter(c.name, c.isFolder), c.category) << c.name;
        EXPECT_EQ(GalleryScanner::PictureFilter(c.name, c.isFolder), c.pack) << c.name;
    }
}

TEST_F(Gallery, PageLabelsTakeNoFormatFromTheFile) {
    // Only %d, %i and %ld are filled, with the page first and then the count. Other conversions
    // pass through as text, %% becomes %, and a third %d is left as it is. An empty format or a
    // lone % comes back unchanged.
    struct Case {
        char const* format;
        std::string out;
    } const cases[] = {
        {"Page %d of %d", "Page 2 of 5"},  {"%i/%ld", "2/5"}, {"%s %n %d", "%s %n 2"},
        {"100%% %d %d %d", "100% 2 5 %d"}, {"", ""},          {"%", "%"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(GallerySprite::formatPageLabel(c.format, 2, 5), c.out) << c.format;
}

TEST_F(Gallery, PressesAnswerTheirCodes) {
    folder("b");
    packs("a", 2);
    // SHOWLINK3 is on and SHOWLINK2 is never set, so link 2 stays hidden and answers 0 although
    // its address is set.
    user.setIntOption("SHOWLINK3", 1);
    for (char const* key : {"VISITURL", "VISITURL2", "VISITURL3", "MOREPUZZLES"})
        user.setStringOption(key, "https://example.org/");
    make();
    EXPECT_EQ(press(*gallery->getHotSpot()), GallerySprite::kGalleryHotSpot);
    EXPECT_EQ(press(GallerySprite::kLink1), GallerySprite::kGalleryLink1);
    EXPECT_FALSE(gallery->getButton(GallerySprite::kLink2)->visible());
    EXPECT_EQ(press(GallerySprite::kLink2), 0) << "SHOWLINK2 0";
    EXPECT_EQ(press(GallerySprite::kLink3), GallerySprite::kGalleryLink3);
    EXPECT_EQ(press(GallerySprite::kQuit), GallerySprite::kGalleryQuit);
    EXPECT_EQ(press(GallerySprite::kMorePuzzles), GallerySprite::kGalleryMorePuzzles);
    // Two toggle presses leave the showCompleted choice as it started.
    EXPECT_EQ(press(GallerySprite::kToggle), 0);
    EXPECT_EQ(press(GallerySprite::kToggle), 0);
    EXPECT_EQ(press(GallerySprite::kScrollDown), 0);

    ThumbnailSprite* second = gallery->getThumbnail(1);
    sprite::ButtonSprite* info = second->getInfoButton();
    // A press inside the info button of the second thumbnail answers the info code and makes that
    // thumbnail current, which gives p2.jig as the current file.
    EXPECT_EQ(gallery->mouseDown(mouse(window::Event::kMouseDown, second->getX() + info->getX() + 2,
                                       second->getY() + info->getY() + 2)
                                     .get()),
              GallerySprite::kGalleryInfo);
    EXPECT_EQ(gallery->getCurThumbnail(), second);
    EXPECT_STREQ(static_cast<char const*>(gallery->getCurFile()), "p2.jig");
    // A press on the first thumbnail's body answers play, makes item 0 current and clears the
    // second thumbnail's selection. The current path joins the base with Puzzles/a/p1.jig.
    EXPECT_EQ(
        gallery->mouseDown(mouse(window::Event::kMouseDown, gallery->getThumbnail(0)->getX() + 5,
                                 gallery->getThumbnail(0)->getY() + 5)
                               .get()),
        GallerySprite::kGalleryPlay);
    EXPECT_EQ(gallery->getCurItem(), 0);
    EXPECT_FALSE(second->isSelected());
    EXPECT_STREQ(static_cast<char const*>(gallery->getCurPath()),
                 (res.path().string() + "/Puzzles/a/p1.jig").c_str());
    EXPECT_STREQ(static_cast<char const*>(gallery->getCurFolder()), "a");

    // Tab 1 is b, which has no packs: after the press there are no thumbnails and no current one,
    // and a page press answers 0.
    EXPECT_EQ(press(*gallery->getTab(1)), 0);
    EXPECT_EQ(gallery->getCurCategory(), 1);
    EXPECT_EQ(gallery->getThumbnailCount(), 0);
    EXPECT_EQ(gallery->getCurThumbnail(), nullptr);
    EXPECT_EQ(press(GallerySprite::kNextPage), 0);
}

// A link shows when its switch is on and its option holds an address that can be opened.
TEST_F(Gallery, LinksShowOnlyWithAnAddress) {
    struct Case {
        GallerySprite::Button button;
        int code;
        char const* address; // null: the option is not set
        bool shown;
    } const cases[] = {
        {GallerySprite::kLink1, GallerySprite::kGalleryLink1, nullptr, false},
        {GallerySprite::kLink1, GallerySprite::kGalleryLink1, "", false},
        {GallerySprite::kLink1, GallerySprite::kGalleryLink1, "example.org/puzzles", true},
        {GallerySprite::kLink1, GallerySprite::kGalleryLink1, "ftp://example.org/", false},
        {GallerySprite::kLink1, GallerySprite::kGalleryLink1, "two words", false},
        {GallerySprite::kLink2, GallerySprite::kGalleryLink2, "https://example.org/2", true},
        {GallerySprite::kLink3, GallerySprite::kGalleryLink3, "https://example.org/3", true},
        {GallerySprite::kMorePuzzles, GallerySprite::kGalleryMorePuzzles, nullptr, false},
        {GallerySprite::kMorePuzzles, GallerySprite::kGalleryMorePuzzles, "http://example.org/m",
         true},
    };
    folder("a");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(not set)");
        // Each case gets its own user store and gallery, so no option set for one case reaches the
        // next. The option key comes from linkAddressKey for the case's code.
        gallery_testing::MemoryUser fresh;
        fresh.setIntOption("SHOWLINK2", 1);
        fresh.setIntOption("SHOWLINK3", 1);
        if (c.address)
            fresh.setStringOption(GallerySprite::linkAddressKey(c.code), c.address);
        gallery = lang::adoptRef(
            new GallerySprite(util::Dimension(600, 400), images, base, strings, ints, &fresh));
        EXPECT_EQ(gallery->getButton(c.button)->visible(), c.shown);
        // A hidden link answers 0 when pressed.
        EXPECT_EQ(press(c.button), c.shown ? c.code : 0);
        gallery = nullptr;
    }
    // The switch still hides a link that has an address.
    user.setStringOption("VISITURL2", "https://example.org/2");
    make();
    EXPECT_FALSE(gallery->getButton(GallerySprite::kLink2)->visible()) << "SHOWLINK2 0";
}

TEST_F(Gallery, PointerMovesSelectAndHover) {
    folder("b");
    packs("a", 2);
    make();
    auto move = [&](int px, int py) {
        return gallery->mouseMove(mouse(window::Event::kMouseMove, px, py).get());
    };
    ThumbnailSprite* first = gallery->getThumbnail(0);
    // Moving onto a thumbnail selects it and returns true.
    EXPECT_TRUE(move(first->getX() + 5, first->getY() + 5));
    EXPECT_EQ(gallery->getCurItem(), 0);
    EXPECT_TRUE(first->isSelected());
    sprite::ButtonSprite* info = first->getInfoButton();
    // Moving onto the thumbnail's info button clears the selection, so no item is current.
    EXPECT_TRUE(move(first->getX() + info->getX() + 2, first->getY() + info->getY() + 2));
    EXPECT_EQ(gallery->getCurItem(), -1) << "none while on the info button";
    EXPECT_FALSE(first->isSelected());
    sprite::ButtonSprite* tab = gallery->getTab(1);
    EXPECT_TRUE(move(tab->getX() + 5, tab->getY() + 5));
    // The hovered tab shows frame 1 and the current tab frame 2. Moving to (560, 200) returns
    // false and puts the hovered tab back to frame 0.
    EXPECT_EQ(tab->getFrame(), 1) << "hover";
    EXPECT_EQ(gallery->getTab(0)->getFrame(), 2) << "the current tab stays selected";
    EXPECT_FALSE(move(560, 200));
    EXPECT_EQ(tab->getFrame(), 0);
    EXPECT_EQ(gallery->getCurItem(), -1);
}

TEST_F(Gallery, PagePressesTurnThePage) {
    packs("a", 7);
    make();
    // The disabled previous-page button still answers 0 and leaves the gallery on page 1.
    EXPECT_EQ(press(GallerySprite::kPreviousPage), 0);
    EXPECT_EQ(gallery->getPage(), 1) << "disabled";
    EXPECT_EQ(press(GallerySprite::kNextPage), 0);
    EXPECT_EQ(gallery->getPage(), 2);
    EXPECT_EQ(press(GallerySprite::kPreviousPage), 0);
    EXPECT_EQ(gallery->getPage(), 1);
}

TEST_F(Gallery, OneThumbnailIsDecodedAFrameAndOnlyOnThePageShown) {
    packs("a", 7);
    make();
    gallery->show(1);
    // Each step decodes one more thumbnail of page 1 until all six are loaded.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_TRUE(frame());
        int loaded = 0;
        for (int i = 0; i < 7; ++i)
            loaded += gallery->getThumbnail(i)->isImageLoaded();
        EXPECT_EQ(loaded, n);
    }
    // A seventh step on page 1 has nothing left there to decode.
    frame();
    EXPECT_FALSE(gallery->getThumbnail(6)->isImageLoaded()) << "on page 2";
    // The seventh pack, on page 2, waits until its page is shown and the gallery itself is shown.
    gallery->show(0);
    gallery->scrollPage(1);
    frame();
    EXPECT_FALSE(gallery->getThumbnail(6)->isImageLoaded()) << "the gallery is hidden";
    gallery->show(1);
    frame();
    EXPECT_TRUE(gallery->getThumbnail(6)->isImageLoaded());
}

TEST_F(Gallery, APackGoneAfterTheScanFailsOnce) {
    packs("a", 3);
    make();
    gallery->show(1);
    // p1 is removed after the scan, so its decode fails on the first frame. The failure is kept on
    // that thumbnail and the next frame moves on to the second one.
    std::filesystem::remove(res.path() / "Puzzles" / "a" / "p1.jig");
    frame();
    EXPECT_TRUE(gallery->getThumbnail(0)->hasFailed());
    frame();
    EXPECT_TRUE(gallery->getThumbnail(1)->isImageLoaded()) << "the next one, on the next frame";
}

// A saved record keeps the checksum of the picture it was made on, which every read of its
// category compares with the pack's: the pack's picture is read for it once, and again only
// once the pack file has changed.
TEST_F(Gallery, APacksPictureIsReadForItsChecksumOnceUntilThePackChanges) {
    packs("a", 3);
    // writePack's picture, as the packs give it back.
    std::vector<uint8_t> const picture{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Every pack gets a completed record carrying the checksum of that picture, so reading the
    // category compares each record with its pack.
    std::vector<uint8_t> const done = jigsaw::SavedPuzzle::completedRecord(
        jigsaw::SavedPuzzle::checksumOf(picture.data(), picture.size()));
    for (int i = 1; i <= 3; ++i)
        user.setData("a:p" + std::to_string(i) + ".jig", std::string(done.begin(), done.end()));
    make();
    // Three packs give three picture reads on the first visit. On the second visit the packs are
    // unchanged and none is read.
    EXPECT_EQ(gallery->getPictureReads(), 3) << "the first visit";
    gallery->setCurCategory(0);
    EXPECT_EQ(gallery->getPictureReads(), 3) << "the second visit reads no picture";

    // p2 remade from another picture, its size kept.
    makepack::PackContents remade;
    remade.name = "Puzzle 2";
    remade.description = "About Puzzle 2";
    remade.packID = "PK01";
    remade.thumbnail = gallery_testing::pngBytes(res, 100, 80, 0xFF3060C0u);
    remade.picture = {0xFF, 0xD8, 0xFF, 0xE0, 8, 7, 6, 5, 4, 3, 2, 1};
    std::vector<uint8_t> const bytes = makepack::PackWriter::bytes(remade);
    std::filesystem::path const p2 = res.path() / "Puzzles" / "a" / "p2.jig";
    auto const written = std::filesystem::last_write_time(p2);
    res.write("Puzzles/a/p2.jig", std::string(bytes.begin(), bytes.end()));
    // The write time is set one second past the old one, so the rewritten file differs in time as
    // well as in content while its size stays the same.
    std::filesystem::last_write_time(p2, written + std::chrono::seconds(1));
    gallery->setCurCategory(0);
    EXPECT_EQ(gallery->getPictureReads(), 4) << "the changed pack alone is read again";
    // Only p2 is marked as changed.
    for (int i = 0; i < gallery->getThumbnailCount(); ++i) {
        ThumbnailSprite* t = gallery->getThumbnail(i);
        EXPECT_EQ(t->isPackChanged(), t->getFileName().equals("p2.jig")) << t->getFileName();
    }
}

// Taken out as a game starts, they go with the next step, although the gallery is hidden for
// the whole game: they are not kept in memory while it is played.
TEST_F(Gallery, ThumbnailsTakenOutAreReleasedByTheNextGalleryStep) {
    packs("a", 2);
    make();
    gallery->show(0); // as while a game runs
    auto watched = lang::retainRef(gallery->getThumbnail(0));
    // removeThumbnails moves both thumbnails to the parked list. The next frame releases them even
    // though the gallery is hidden, which leaves the test's reference as the only one.
    gallery->removeThumbnails();
    EXPECT_EQ(gallery->getThumbnailCount(), 0);
    EXPECT_EQ(gallery->getParkedCount(), 2);
    frame();
    EXPECT_EQ(gallery->getParkedCount(), 0);
    EXPECT_EQ(watched->refCount(), 1) << "only the test holds it";
    gallery->show(1);
    // Setting the same category again scans it once more and rebuilds both thumbnails.
    gallery->setCurCategory(gallery->getCurCategory()); // the way back from a game
    EXPECT_EQ(gallery->getThumbnailCount(), 2);
}

TEST_F(Gallery, TheRenderThreadStepsWhileTheInputThreadRescans) {
    packs("a", 8);
    make();
    gallery->show(1);
    // The threads take turns, as the frame loop and the board controller do under the canvas
    // lock (the input thread reads the disk before its turn); the thumbnails and the parked
    // ones pass between them. The gallery is on no canvas here, so a frame decodes its
    // thumbnail at once, which the canvas lock would refuse.
    std::mutex turn;
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    // The render thread steps one frame at a time, holding the turn for each step and counting it.
    std::thread render([&] {
        while (!done.load()) {
            std::lock_guard hold(turn);
            frame();
            ++frames;
        }
    });
    for (int i = 0; i < 20; ++i) {
        // The scan runs outside the turn, like the disk read the input thread does before its
        // turn. Only showing the result happens while holding the turn.
        auto scan = gallery->scanCategory(0);
        std::lock_guard hold(turn);
        gallery->showCategory(std::move(scan));
    }
    // Waiting for one frame after the last rescan lets the render thread release the thumbnails
    // parked by that rescan before the counts are checked.
    int const afterRescans = frames.load();
    while (frames.load() < afterRescans + 1) // one step after the last rescan
        std::this_thread::yield();
    done.store(true);
    render.join();
    // All eight packs are listed and nothing is left parked.
    EXPECT_EQ(gallery->getThumbnailCount(), 8);
    EXPECT_EQ(gallery->getParkedCount(), 0);
}

} // namespace
