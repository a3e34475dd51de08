/*
 * Tests for ThumbnailSprite, the gallery tile that reads a puzzle pack's header, its saved record
 * and its thumbnail picture. The fixture sets the class-wide badges, placeholder and colours,
 * writes a pack into a temporary folder and builds a sprite on it. Its draw helper renders the
 * sprite into a fresh image so that single pixels can be checked. The tests cover the state and
 * badge from saved records, frame and picture geometry, name fitting beside the info button,
 * failed picture loads, and mouse hits.
 */
#include "game/ThumbnailSprite.h"

#include "core/PlatformIndependent.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "game/SavedPuzzle.h"
#include "sprite/ButtonSprite.h"
#include "tests/game/GalleryTesting.h"
#include "tests/game/SavedPuzzleTesting.h"
#include "tests/support/ThrownMessage.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

using gallery_testing::mouse;
using gallery_testing::pixel;
using gallery_testing::solid;
using gallery_testing::writePack;
using jigsaw::ThumbnailSprite;

namespace {

// Each drawn part gets its own colour, so a single pixel read tells which part covers it.
constexpr uint32_t kBack = 0xFF000000u;
constexpr uint32_t kPicture = 0xFF3060C0u;
constexpr uint32_t kFrame = 0xFFFFFFFFu;
constexpr uint32_t kSelected = 0xFFFFBB00u;
constexpr uint32_t kDone = 0xFF00FF00u;
constexpr uint32_t kInProgress = 0xFFFF0000u;
constexpr uint32_t kPlaceholder = 0xFF808080u;

// Badges, an info sheet of 10 x 20 (two 10 x 10 frames) and a placeholder of 60 x 40; all
// class-wide members back to their first values afterwards.
class Thumbnails : public ::testing::Test {
protected:
    Thumbnails() {
        ThumbnailSprite::setBadges(solid(8, 8, kDone).get(), solid(8, 8, kInProgress).get(),
                                   solid(10, 20, 0xFF0000FFu).get());
        ThumbnailSprite::setPlaceholder(solid(60, 40, kPlaceholder).get());
        // The last colour is 0 here, unlike the value the destructor restores; the name-shadow
        // test sets it back for its own run.
        ThumbnailSprite::setColors(0xFFFFFF, 0xFFFFFF, 0xFFBB00, 0);
    }
    ~Thumbnails() override {
        ThumbnailSprite::setBadges(nullptr, nullptr, nullptr);
        ThumbnailSprite::setPlaceholder(nullptr);
        ThumbnailSprite::setColors(0xFFFFFF, 0xFFFFFF, 0xFFBB00, 0x632163);
    }

    // Every call rewrites cat/a.jig with the given name and picture size, so each sprite built
    // here sees the latest pack. The user's record for it lives under the key "cat:a.jig".
    lang::Ref<ThumbnailSprite> make(std::string const& display = "Sunset", int w = 100,
                                    int h = 80) {
        writePack(folder, "cat/a.jig", display, w, h);
        auto t = lang::adoptRef(new ThumbnailSprite(lang::String((folder.path() / "cat").c_str()),
                                                    "cat", "a.jig", &user));
        return t;
    }

    // The thumbnail drawn at (20, 10) into a fresh black image of 200 x 200, shown.
    lang::Ref<window::Image> draw(ThumbnailSprite& t) {
        t.setPosition(20, 10);
        util::RectangleNM rect;
        util::Region region;
        // Without this frame the sprite stays hidden, and drawSprite would leave the image all
        // kBack.
        t.nextFrame(1, rect, region); // shown from this frame on
        auto image = solid(200, 200, kBack);
        auto g = lang::adoptRef(image->getGraphics());
        t.drawSprite(*g);
        // The graphics are disposed before the caller reads pixels back from the image.
        g->dispose();
        return image;
    }

    TempFolder folder;
    gallery_testing::MemoryUser user;
};

// The expected state and badge for each record are pinned in the table. A state of 15 draws the
// done badge and 1 draws the in-progress badge. 0 and -1 draw no badge, so the picture shows at
// the badge spot.
TEST_F(Thumbnails, SavedRecordsGiveTheStateAndTheBadge) {
    struct Case {
        std::string record;
        int state;
        uint32_t badge;
    } const cases[] = {
        {std::string("\x06\x0F", 2), 15, kDone}, {std::string("\x06\x01\x09", 3), 1, kInProgress},
        {std::string("\x05\x0F", 2), 15, kDone}, {std::string("\x03\x0F", 2), 0, kFrame},
        {std::string("\x06", 1), -1, kFrame},    {std::string(), 0, kFrame},
    };
    for (auto const& c : cases) {
        user.setData("cat:a.jig", c.record);
        auto t = make();
        // The state is known from construction alone, before any picture is loaded.
        EXPECT_EQ(t->getState(), c.state) << c.state;
        // The badge is drawn over the picture, so the picture is loaded first.
        t->loadImage();
        auto image = draw(*t);
        // Frame at (20 + 12, 10 + 12): the badge at the frame's (4, 3).
        EXPECT_EQ(pixel(*image, 32 + 4, 22 + 3), c.badge == kFrame ? kPicture : c.badge) << c.state;
    }
    // This leaves the user's record for the pack empty again.
    user.setData("cat:a.jig", "");
}

// A record keeps the checksum of the picture it was made on. When the pack now holds another
// picture (it was remade), the record earned no badge on it; a record that keeps no checksum
// cannot tell, and keeps its badge.
TEST_F(Thumbnails, ABadgeGoesWithThePictureItWasEarnedOn) {
    using saved_testing::appendInt;
    // writePack's picture, as the pack gives it back.
    std::vector<uint8_t> const picture{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8};
    // This checksum matches the picture writePack stores, so the "same" cases compare equal. same
    // + 1 and same ^ 0x100 both differ from it.
    uint32_t const same = jigsaw::SavedPuzzle::checksumOf(picture.data(), picture.size());
    auto completed = [](std::optional<uint32_t> checksum) {
        return jigsaw::SavedPuzzle::completedRecord(checksum);
    };
    // This is a hand-built record with no checksum appended unless one is given.
    auto inProgress = [](std::optional<uint32_t> checksum) {
        saved_testing::Bytes b = saved_testing::handBuilt(6);
        if (checksum)
            appendInt(b, *checksum);
        return b;
    };
    struct Case {
        char const* what;
        saved_testing::Bytes record;
        bool changed;
        uint32_t badge;
    } const cases[] = {
        {"completed on this picture", completed(same), false, kDone},
        {"completed on another picture", completed(same + 1), true, kFrame},
        {"completed, keeping no checksum", completed(std::nullopt), false, kDone},
        {"in progress on this picture", inProgress(same), false, kInProgress},
        {"in progress on another picture", inProgress(same ^ 0x100), true, kFrame},
        {"in progress, keeping no checksum", inProgress(std::nullopt), false, kInProgress},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        user.setData("cat:a.jig", std::string(c.record.begin(), c.record.end()));
        auto t = make();
        EXPECT_EQ(t->isPackChanged(), c.changed);
        // A changed pack hides the badge but leaves the state alone: the state still equals the
        // record's second byte.
        EXPECT_EQ(t->getState(), c.record[1]) << "the record stays as it is";
        t->loadImage();
        auto image = draw(*t);
        EXPECT_EQ(pixel(*image, 32 + 4, 22 + 3), c.badge == kFrame ? kPicture : c.badge);
    }
    user.setData("cat:a.jig", "");
}

TEST_F(Thumbnails, AHeaderThatDoesNotReadIsRefused) {
    folder.write("cat/bad.jig", "JIGC not a pack");
    // Construction itself reads the header, so a pack that does not parse throws before any sprite
    // exists.
    EXPECT_EQ(thrownMessage([&] {
                  ThumbnailSprite t(lang::String((folder.path() / "cat").c_str()), "cat", "bad.jig",
                                    &user);
              }),
              "Error Reading JIG Info");
}

TEST_F(Thumbnails, ReadsTheTextsAndPlacesTheInfoButton) {
    auto t = make("Harbour");
    EXPECT_STREQ(static_cast<char const*>(t->getName()), "Harbour");
    EXPECT_STREQ(static_cast<char const*>(t->getDescription()), "About Harbour");
    EXPECT_STREQ(static_cast<char const*>(t->getPackName()), "PK01");
    EXPECT_STREQ(static_cast<char const*>(t->getFileName()), "a.jig");
    // The tile is 128 wide. The 10 wide info button sits 2 pixels in from the right and bottom
    // edges: x = 128 - 10 - 2 = 116.
    EXPECT_EQ(t->getWidth(), 128);
    EXPECT_EQ(t->getHeight(), t->getTextHeight() + 99);
    EXPECT_EQ(t->getInfoButton()->getX(), 128 - 10 - 2);
    EXPECT_EQ(t->getInfoButton()->getY(), t->getHeight() - 10 - 2);
    EXPECT_TRUE(t->needsImage());
}

// Where the frame and the picture go, and the clip of pictures beyond 124 x 92.
TEST_F(Thumbnails, FrameAndPictureGeometry) {
    // The box is 128 x 96 with a 2 pixel frame. The frame is centred across and sits at the
    // bottom. For 100 x 80 the frame is 104 x 84, at x = (128 - 104) / 2 = 12 and y = 96 - 84 =
    // 12. Pictures larger than 124 x 92 are clipped, and their frame fills the whole box.
    struct Case {
        int w, h;
        int frameX, frameY, frameW, frameH; // relative to the sprite
    } const cases[] = {
        {100, 80, 12, 12, 104, 84},
        {150, 92, 0, 0, 128, 96},
        {124, 120, 0, 0, 128, 96},
        {124, 92, 0, 0, 128, 96},
    };
    for (auto const& c : cases) {
        auto t = make("N", c.w, c.h);
        t->loadImage();
        ASSERT_TRUE(t->isImageLoaded());
        auto image = draw(*t);
        int const fx = 20 + c.frameX, fy = 10 + c.frameY;
        std::string const what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(pixel(*image, fx, fy), kFrame) << what;
        EXPECT_EQ(pixel(*image, fx + c.frameW - 1, fy + c.frameH - 1), kFrame) << what;
        EXPECT_EQ(pixel(*image, fx + 2, fy + 2), kPicture) << what;
        EXPECT_EQ(pixel(*image, fx + c.frameW - 3, fy + c.frameH - 3), kPicture) << what;
        // The columns just outside the frame stay background on both sides.
        EXPECT_EQ(pixel(*image, fx - 1, fy + 5), kBack) << what;
        EXPECT_EQ(pixel(*image, fx + c.frameW, fy + 5), kBack) << what;
        // Nothing above the sprite, even for a picture taller than the box.
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(pixel(*image, x, 9), kBack) << what << " x " << x;
    }
}

TEST_F(Thumbnails, BeforeItsPictureOnlyASelectedThumbnailHasAFrame) {
    // The placeholder follows the same rule: 60 x 40 framed is 64 x 44, at x = (128 - 64) / 2 = 32
    // and y = 96 - 44 = 52. The frame colour is drawn only once the sprite is selected.
    auto t = make();
    auto image = draw(*t);
    // The 60 x 40 placeholder: frame at (20 + 32, 10 + 52).
    EXPECT_EQ(pixel(*image, 52, 62), kBack);
    EXPECT_EQ(pixel(*image, 54, 64), kPlaceholder);
    t->setSelected(1);
    image = draw(*t);
    EXPECT_EQ(pixel(*image, 52, 62), kSelected);
    EXPECT_EQ(pixel(*image, 54, 64), kPlaceholder);
}

// The columns in which the name row has lit pixels.
std::pair<int, int> nameColumns(window::Image& image, int top, int bottom) {
    // If no pixel is lit, left stays 1000 and right stays -1. Callers then fail their right >=
    // left check.
    int left = 1000, right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixel(image, x, y) != kBack) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(Thumbnails, AShortNameIsCentredAndALongOneCut) {
    ThumbnailSprite::setBadges(nullptr, nullptr, solid(10, 20, 0xFF0000FFu).get());
    auto shortOne = make("Ab");
    // The info button is hidden so that its pixels stay out of the name-row scan.
    shortOne->getInfoButton()->show(0);
    int const nameTop = 10 + shortOne->getHeight() - shortOne->getTextHeight();
    auto image = draw(*shortOne);
    auto [left, right] = nameColumns(*image, nameTop, 10 + shortOne->getHeight());
    ASSERT_GE(right, left);
    int const middle = (left + right) / 2;
    // The name row starts at 20 + 2, and its centre lies 124 / 2 = 62 further on.
    EXPECT_NEAR(middle, 20 + 2 + 62, 4) << "centred on the 124 pixels";

    auto longOne = make(std::string(60, 'W'));
    longOne->getInfoButton()->show(0);
    image = draw(*longOne);
    std::tie(left, right) = nameColumns(*image, nameTop, 10 + longOne->getHeight());
    // The button starts at 20 + 116 = 136. The long name must end before 136 - 4 and never start
    // left of the row.
    EXPECT_GE(left, 22);
    EXPECT_LT(right, 22 + 128 - 10 - 4) << "cut to the name rectangle";
}

// The thumbnails' font: the interface font, plain, 12 pixels.
int nameWidth(std::string const& text) {
    // The font is built the same way in the test below, so the widths measured here match what the
    // sprite draws.
    auto font = lang::adoptRef(new window::Font(
        static_cast<char const*>(platform_independent::FontName()), 0, 12, 0, 0, 0));
    auto metrics = lang::adoptRef(font->getFontMetrics());
    return metrics->stringWidth(lang::String(text.c_str()));
}

// A name is cut at its end, keeping the longest head that fits with the ellipsis.
TEST(ThumbnailNames, AreCutAtTheirEndToFit) {
    std::string const e = "\x85";
    struct Case {
        char const* name;
        std::string room; // the room is this text's width, plus `more` pixels
        int more;
        std::string fitted;
    } const cases[] = {
        {"Lightning Branches", "Lightning Branches", 0, "Lightning Branches"},
        {"Mountains at Dawn", "Mountains at Dawn", 0, "Mountains at Dawn"},
        {"Mountains at Dawn", "Mountains at Da" + e, 0, "Mountains at Da" + e},
        {"Mountains at Dawn", "Mountains at Da" + e, -1, "Mountains at D" + e},
        // No blank before the ellipsis.
        {"Mountains at Dawn", "Mountains at " + e, 0, "Mountains at" + e},
        {"Wide", e, 0, e},
        {"Wide", e, -1, ""},
        {"", "", 0, ""},
    };
    for (auto const& c : cases) {
        // The room is the width of c.room plus c.more. With more = -1 the ellipsis form no longer
        // fits, and one more character goes. "Wide" with room one pixel short of e alone fits
        // nothing and gives "".
        int const room = nameWidth(c.room) + c.more;
        std::string const fitted(
            static_cast<char const*>(ThumbnailSprite::fitName(lang::String(c.name), room)));
        EXPECT_EQ(fitted, c.fitted) << c.name << " in " << room;
        EXPECT_LE(nameWidth(fitted), room) << c.name;
    }
}

// With the game's info button (18 x 18) and the names' shadow: every name keeps two columns
// clear of the button; one that fits is centred on the picture box as far as the button lets
// it, and one that does not is cut at its end: it starts at the row's left, its head drawn as
// the whole name draws it there.
TEST_F(Thumbnails, NamesKeepClearOfTheInfoButton) {
    ThumbnailSprite::setBadges(nullptr, nullptr, solid(18, 36, 0xFF0000FFu).get());
    ThumbnailSprite::setColors(0xFFFFFF, 0xFFFFFF, 0xFFBB00, 0x632163);
    // With the 18 wide button, its left column is at 20 + 128 - 18 - 2 = 128, and the row starts
    // at 22.
    int const button = 20 + 128 - 18 - 2, rowLeft = 20 + 2;
    struct Case {
        std::string name;
        char const* head; // for a name that is cut: a head that it keeps
    } const cases[] = {
        {"Lightning Branches", nullptr},
        {"Dawn", nullptr},
        {"Mountains at Dawn", "Mountains at"},
        {std::string(40, 'W'), "WWWWWW"},
    };
    auto font = lang::adoptRef(new window::Font(
        static_cast<char const*>(platform_independent::FontName()), 0, 12, 0, 0, 0));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = make(c.name);
        t->getInfoButton()->show(0);
        int const top = 10 + t->getHeight() - t->getTextHeight(), bottom = 10 + t->getHeight();
        auto image = draw(*t);
        auto [left, right] = nameColumns(*image, top, bottom);
        ASSERT_GE(right, left) << "the name is drawn";
        // right <= 125 leaves columns 126 and 127 unlit in front of the button at 128.
        EXPECT_LE(right, button - 3) << "two columns clear of the button";
        if (c.name == "Dawn") {
            EXPECT_NEAR((left + right) / 2, 20 + 2 + 62, 4) << "centred on the 124 pixels";
        }
        if (c.head == nullptr)
            continue;
        // The whole name, uncut, from the row's left.
        auto whole = solid(400, 200, kBack);
        // The uncut name is drawn the way a thumbnail draws it: shadow one pixel down and right,
        // then the text. The 380 wide rectangle keeps it from being truncated.
        auto g = lang::adoptRef(whole->getGraphics());
        g->setFont(font.get());
        lang::String const text(c.name.c_str());
        g->setColor(ThumbnailSprite::s_textShadowColor);
        g->drawTruncated(text, util::RectangleNM(rowLeft + 1, top + 1, 380, t->getTextHeight()));
        g->setColor(ThumbnailSprite::s_textColor);
        g->drawTruncated(text, util::RectangleNM(rowLeft, top, 380, t->getTextHeight()));
        g->dispose();
        // Only the columns covered by the head's width are compared, so the ellipsis after the
        // head never counts.
        int differing = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = rowLeft; x < rowLeft + nameWidth(c.head); ++x)
                differing += pixel(*image, x, y) != pixel(*whole, x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "the head " << c.head << " as the whole name draws it";
    }
}

TEST_F(Thumbnails, APictureThatCannotBeReadFailsOnceAndKeepsThePlaceholder) {
    auto gone = make();
    // The header was already read by the constructor, so only the later picture load meets the
    // missing file.
    std::filesystem::remove(folder.path() / "cat" / "a.jig");
    gone->loadImage();
    EXPECT_TRUE(gone->hasFailed());
    EXPECT_FALSE(gone->isImageLoaded());
    // After a failure the sprite no longer asks for its picture, so it is not retried, and the
    // placeholder keeps being drawn.
    EXPECT_FALSE(gone->needsImage());
    EXPECT_EQ(pixel(*draw(*gone), 54, 64), kPlaceholder);

    // A thumbnail chunk that is no picture.
    makepack::PackContents c;
    c.name = "Broken";
    c.packID = "PK01";
    c.thumbnail = {1, 2, 3, 4, 5};
    c.picture = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4};
    auto bytes = makepack::PackWriter::bytes(c);
    folder.write("cat/b.jig", std::string(bytes.begin(), bytes.end()));
    ThumbnailSprite broken(lang::String((folder.path() / "cat").c_str()), "cat", "b.jig", &user);
    broken.loadImage();
    EXPECT_TRUE(broken.hasFailed());

    // A thumbnail beyond 1024 pixels a side is not decoded.
    writePack(folder, "cat/c.jig", "Wide", 1025, 4);
    // 1025 pixels wide fails, and 1024 loads. That places the limit exactly at 1024 a side.
    ThumbnailSprite wide(lang::String((folder.path() / "cat").c_str()), "cat", "c.jig", &user);
    wide.loadImage();
    EXPECT_TRUE(wide.hasFailed());
    writePack(folder, "cat/d.jig", "Widest allowed", 1024, 4);
    ThumbnailSprite widest(lang::String((folder.path() / "cat").c_str()), "cat", "d.jig", &user);
    widest.loadImage();
    EXPECT_TRUE(widest.isImageLoaded());
}

TEST_F(Thumbnails, PressesOnTheInfoButtonAndThePicture) {
    auto t = make();
    t->setPosition(100, 50);
    struct Case {
        int x, y;
        bool taken;
        int onInfo;
    } const cases[] = {
        {100 + 120, 50 + t->getHeight() - 6, true, 1}, // the info button
        {100 + 5, 50 + 5, true, 0},                    // the picture area
        {100 + 127, 50 + 95, true, 0},
        {100 + 128, 50 + 5, false, -1},
        {100 + 5, 50 + 96, false, -1},
        {99, 50, false, -1},
    };
    // The hit area is the 128 x 96 picture box, x 0 to 127 and y 0 to 95 relative to the sprite,
    // plus the info button. Only a hit on the button sets onInfo to 1, and a miss leaves it at -1.
    // mouseDown and mouseMove are expected to agree on every case.
    for (auto const& c : cases) {
        int onInfo = -1;
        EXPECT_EQ(t->mouseDown(mouse(window::Event::kMouseDown, c.x, c.y).get(), onInfo), c.taken)
            << c.x << "," << c.y;
        EXPECT_EQ(onInfo, c.onInfo) << c.x << "," << c.y;
        onInfo = -1;
        EXPECT_EQ(t->mouseMove(mouse(window::Event::kMouseMove, c.x, c.y).get(), onInfo), c.taken)
            << c.x << "," << c.y;
        EXPECT_EQ(onInfo, c.onInfo) << c.x << "," << c.y;
    }
    // Once the sprite is hidden, a press inside its picture area is no longer taken.
    t->show(0);
    int onInfo = -1;
    EXPECT_FALSE(t->mouseDown(mouse(window::Event::kMouseDown, 105, 55).get(), onInfo));
}

} // namespace
