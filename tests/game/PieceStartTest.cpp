/*
 * Checks how PieceSprite::start and startAgain load a pack's picture and scale it into a box, and
 * when startAgain keeps the image it already holds. The tests also check how fitToBox rounds the
 * kept size, and what happens when a picture does not decode or was flushed. The fixture writes
 * grey packs into a temporary folder and hands their paths to PieceSprite, and its guard restores
 * the piece statics after each test.
 */
#include "game/PieceSprite.h"

#include "core/String.h"
#include "game/JigsawCanvas.h"
#include "tests/game/BoardTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/Picture.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using jigsaw::PieceSprite;

namespace {

class PieceStart : public ::testing::Test {
protected:
    // A pack whose picture is a w x h grey picture.
    lang::String pack(int w, int h, char const* name = "p.jig") {
        // greyPack builds the contents, and write stores them in the temporary folder under the
        // given name and returns the file's path.
        return write(board_testing::greyPack(w, h), name);
    }
    lang::String write(makepack::PackContents const& contents, char const* name = "p.jig") {
        return lang::String(folder.write(name, board_testing::packFile(contents)).c_str());
    }

    piece_testing::PieceStaticsGuard guard;
    TempFolder folder;
};

TEST_F(PieceStart, APictureLargerThanTheBoxInEitherDirectionIsScaledDownKeepingItsShape) {
    struct Case {
        int w0, h0, w, h;
    };
    // A picture is scaled as soon as either side exceeds the box; 640 x 481 uses the ratio 480 /
    // 481, so the width becomes about 638.7, rounded to 639. Pictures that fit, such as 400 x 300,
    // keep their size.
    for (Case c : {Case{1000, 400, 640, 256}, Case{1280, 960, 640, 480}, Case{2000, 1000, 640, 320},
                   Case{400, 300, 400, 300}, Case{600, 1200, 240, 480}, Case{2000, 300, 640, 96},
                   Case{50, 40, 50, 40}, Case{640, 481, 639, 480}}) {
        PieceSprite::start(pack(c.w0, c.h0), 640, 480);
        EXPECT_EQ(PieceSprite::getOrigWidth(), c.w0);
        EXPECT_EQ(PieceSprite::getOrigHeight(), c.h0);
        EXPECT_EQ(PieceSprite::getScaledWidth(), c.w) << c.w0 << " x " << c.h0;
        EXPECT_EQ(PieceSprite::getScaledHeight(), c.h) << c.w0 << " x " << c.h0;
        window::Image* picture = PieceSprite::getPuzzleImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getWidth(), c.w);
        EXPECT_EQ(picture->getHeight(), c.h);
        EXPECT_TRUE(picture->valid());
    }
}

TEST_F(PieceStart, StartingAgainKeepsThePictureOnlyForTheSamePackAtTheSameSize) {
    lang::String const first = pack(1280, 960);
    lang::String const second = pack(1280, 960, "q.jig");
    PieceSprite::start(first, 640, 480);
    window::Image* loaded = PieceSprite::getPuzzleImage();

    PieceSprite::startAgain(first, 640, 480); // the same box
    EXPECT_EQ(PieceSprite::getPuzzleImage(), loaded);
    // 1280 x 960 in an 800 x 480 box uses min(480 / 960, 800 / 1280) = 0.5, which gives 640 x 480
    // again, so the image is kept.
    PieceSprite::startAgain(first, 800, 480); // another box, the same kept size
    EXPECT_EQ(PieceSprite::getPuzzleImage(), loaded);
    EXPECT_EQ(PieceSprite::getOrigWidth(), 1280);
    EXPECT_EQ(PieceSprite::getScaledWidth(), 640);

    PieceSprite::startAgain(first, 320, 240); // another size
    EXPECT_NE(PieceSprite::getPuzzleImage(), loaded);
    EXPECT_EQ(PieceSprite::getPuzzleImage()->getWidth(), 320);
    loaded = PieceSprite::getPuzzleImage();
    // A different pack is loaded again even when its size matches.
    PieceSprite::startAgain(second, 320, 240); // another pack
    EXPECT_NE(PieceSprite::getPuzzleImage(), loaded);

    // A picture set from elsewhere is never taken for the pack's.
    auto other = piece_testing::gradientPicture(320, 240);
    // The image was set directly rather than loaded from the pack, so startAgain must not reuse
    // it.
    PieceSprite::setPuzzleImage(other.get());
    PieceSprite::startAgain(second, 320, 240);
    EXPECT_NE(PieceSprite::getPuzzleImage(), other.get());
}

TEST_F(PieceStart, AResumedPictureGetsBackTheSizeItsRecordHolds) {
    // Fitting 601 x 1200 into 640 x 480 keeps 240 x 480; fitting it again into 240 x 480
    // would give 240 x 479, a picture the pieces were not cut from.
    lang::String const portrait = pack(601, 1200);
    PieceSprite::start(portrait, 640, 480);
    ASSERT_EQ(PieceSprite::getScaledWidth(), 240);
    ASSERT_EQ(PieceSprite::getScaledHeight(), 480);
    struct Case {
        char const* what;
        int boxW, boxH, origW, origH, w, h;
    };
    // Only a record whose original size matches the pack, with a kept size that fits within it,
    // restores 240 x 480; any other record refits into the box. For 240 x 1300 the ratio is 240 /
    // 601, so 1200 becomes about 479.2 and is rounded to 479.
    for (Case c : {Case{"the record's sizes", 240, 480, 601, 1200, 240, 480},
                   Case{"no sizes (an older record)", 240, 480, 0, 0, 240, 479},
                   Case{"a pack whose picture changed", 240, 480, 600, 1200, 240, 479},
                   Case{"a kept size above the picture's", 240, 1300, 601, 1200, 240, 479}}) {
        SCOPED_TRACE(c.what);
        auto other = piece_testing::gradientPicture(8, 8);
        // Another image is set first, so the size is read from the picture startAgain loads, not
        // from a kept one.
        PieceSprite::setPuzzleImage(other.get()); // loaded again, not kept
        PieceSprite::startAgain(portrait, c.boxW, c.boxH, c.origW, c.origH);
        EXPECT_EQ(PieceSprite::getOrigWidth(), 601);
        EXPECT_EQ(PieceSprite::getScaledWidth(), c.w);
        EXPECT_EQ(PieceSprite::getScaledHeight(), c.h);
        EXPECT_EQ(PieceSprite::getPuzzleImage()->getHeight(), c.h);
    }
    // The picture start made is kept when it already has the record's size.
    PieceSprite::start(portrait, 640, 480);
    window::Image* loaded = PieceSprite::getPuzzleImage();
    PieceSprite::startAgain(portrait, 240, 480, 601, 1200);
    EXPECT_EQ(PieceSprite::getPuzzleImage(), loaded);
}

TEST_F(PieceStart, FourByThreePicturesKeepTheSizeTheyHadWhenOnlyLargerOnesWereScaled) {
    // The box of every canvas: set by its width alone up to 640, or by its height up to 480.
    // A 4:3 picture is larger than such a box in both directions or in neither, so the rule
    // for either keeps the size that the rule for both gave it.
    std::vector<std::pair<int, int>> canvases;
    for (int cw = 1; cw <= 640; ++cw)
        canvases.emplace_back(cw, 2000);
    for (int ch = 1; ch <= 480; ++ch)
        canvases.emplace_back(2000, ch);
    for (auto [cw, ch] : canvases) {
        int bw = 0, bh = 0;
        // practicalSize turns the canvas size into the box that pictures are fitted to.
        jigsaw::JigsawCanvas::practicalSize(cw, ch, bw, bh);
        for (int k = 1; k <= 400; ++k) {
            int const w0 = 4 * k, h0 = 3 * k;
            int w = 0, h = 0;
            PieceSprite::fitToBox(w0, h0, bw, bh, w, h);
            int ow = w0, oh = h0;
            // The older rule, reproduced here: scale only when the picture is larger in both
            // directions, taking the ratio in single precision and rounding the size in double.
            if (w0 > bw && h0 > bh) {
                float const r = std::min(float(bh) / float(h0), float(bw) / float(w0));
                ow = int(double(w0) * double(r) + 0.5);
                oh = int(double(h0) * double(r) + 0.5);
            }
            ASSERT_EQ(std::pair(w, h), std::pair(ow, oh))
                << w0 << " x " << h0 << " in " << bw << " x " << bh;
        }
    }
}

TEST_F(PieceStart, TheKeptSizeRoundsInDoublePrecisionFromASinglePrecisionRatio) {
    struct Case {
        int w0, h0, bw, bh, w, h;
    };
    // For 1024 x 769 the height ratio 480 / 769 is the smaller one, giving about 639.2 for the
    // width and 480 for the height, so 639 x 480. The expected results depend on that order of
    // float ratio, then double product plus 0.5.
    for (Case c : {Case{2000, 1000, 640, 480, 640, 320}, Case{1024, 769, 640, 480, 639, 480},
                   Case{3, 3, 2, 2, 2, 2}, Case{1001, 1000, 1000, 999, 1000, 999},
                   Case{601, 1200, 640, 480, 240, 480}, Case{601, 1200, 240, 480, 240, 479}}) {
        int w = 0, h = 0;
        PieceSprite::fitToBox(c.w0, c.h0, c.bw, c.bh, w, h);
        float const r = std::min(float(c.bh) / float(c.h0), float(c.bw) / float(c.w0));
        EXPECT_EQ(w, int(double(c.w0) * double(r) + 0.5));
        EXPECT_EQ(h, int(double(c.h0) * double(r) + 0.5));
        EXPECT_EQ(w, c.w) << c.w0 << " x " << c.h0;
        EXPECT_EQ(h, c.h) << c.w0 << " x " << c.h0;
    }
}

// The picture bytes are one repeated value, which the test expects not to decode; start must throw
// and leave the image that was set before.
TEST_F(PieceStart, APictureThatDoesNotDecodeThrowsAndKeepsThePicture) {
    auto kept = piece_testing::gradientPicture(10, 10);
    PieceSprite::setPuzzleImage(kept.get());
    makepack::PackContents contents;
    contents.name = "Broken";
    contents.packID = "BRKN";
    contents.version = 4;
    contents.thumbnail = std::vector<uint8_t>(40, 0x11);
    contents.picture = std::vector<uint8_t>(400, 0x5A);
    EXPECT_NE(thrownMessage([&] { PieceSprite::start(write(contents), 640, 480); }), "");
    EXPECT_EQ(PieceSprite::getPuzzleImage(), kept.get());
    // A pack file that does not exist also throws.
    EXPECT_NE(thrownMessage([&] { PieceSprite::start(folder.path("none.jig").c_str(), 640, 480); }),
              "");
}

TEST_F(PieceStart, AFlushedPictureIsReloadedWhenSet) {
    makepack::Picture p(8, 8);
    std::vector<uint8_t> jpeg = p.encodeJpeg(90);
    folder.write("pic.jpg", std::string(jpeg.begin(), jpeg.end()));
    auto picture = lang::adoptRef(new window::Image(lang::String(folder.path("pic.jpg").c_str())));
    ASSERT_TRUE(picture->valid());
    // Flushing leaves the image invalid; setPuzzleImage must make it valid again and keep a
    // reference of its own, hence a count of 2.
    picture->flush();
    ASSERT_FALSE(picture->valid());
    PieceSprite::setPuzzleImage(picture.get());
    EXPECT_TRUE(picture->valid());
    EXPECT_EQ(picture->refCount(), 2);
}

} // namespace
