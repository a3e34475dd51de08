/*
 * Checks the images and geometry of single puzzle pieces: sprite sizes with the lobe margin, the
 * pixels of straight and tabbed pieces, quarter turns of the image and of the position, the boxes
 * marked for redraw, and a group turning on one thread while another draws it. Each test sets the
 * static piece settings (puzzle size, piece size, rotation flag, picture) itself, either directly
 * or through buildPuzzle, and the fixture holds a PieceStaticsGuard for the test's length. The
 * expected pixels, coverage and turned images are worked out here from first principles by small
 * helpers rather than by calling the code being checked, and are then compared with what
 * PieceSprite produced.
 */
#include "game/PieceSprite.h"

#include "core/CRand.h"
#include "core/Polygon.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "game/Side.h"
#include "tests/game/CutTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/PixelCheck.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using cut_testing::CutCase;
using cut_testing::drawsSince;
using jigsaw::PieceSprite;
using jigsaw::Side;
using piece_testing::buildPuzzle;
using piece_testing::gradientPicture;
using piece_testing::picture;
using piece_testing::pixelAt;

namespace {

class PieceImages : public ::testing::Test {
protected:
    piece_testing::PieceStaticsGuard guard;
};

// The W x H part of an image, row by row.
std::vector<uint32_t> shownPart(window::Image& image, int w, int h) {
    // Row-major order, so two results compare equal only when every pixel matches at the same
    // place; this lets images whose buffers are larger than the sprite be compared on the sprite's
    // part alone.
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(pixelAt(image, x, y));
    return out;
}

// Every pixel of the image outside its top-left w x h part is fully transparent.
::testing::AssertionResult bandTransparent(window::Image& image, int w, int h) {
    // Scans the whole image, not just the sprite; any pixel at x ≥ w or y ≥ h whose top byte, the
    // alpha, is non-zero fails, and the first one found is reported.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if ((x >= w || y >= h) && (pixelAt(image, x, y) >> 24) != 0)
                return ::testing::AssertionFailure() << "opaque band pixel at " << x << ", " << y;
    return ::testing::AssertionSuccess();
}

// Puts a rectangle into an array so that EXPECT_EQ can compare and print all four fields at once.
std::array<int, 4> box(util::RectangleNM const& r) {
    return {r.x, r.y, r.width, r.height};
}

// ---- sizes ----

TEST_F(PieceImages, TheSpriteIsTheCellWithTheMarginAndSquareWhenTurnsAreAllowed) {
    struct Case {
        bool rotation;
        int width, height;
    };
    // With a lobe margin of 25 on every side, a 64 x 48 cell gives 64 + 50 = 114 by 48 + 50 = 98;
    // with turns allowed the height is also 114, so the sprite is square at the larger size.
    for (Case c : {Case{false, 114, 98}, Case{true, 114, 114}}) {
        PieceSprite::setPuzzleSize(1, 1);
        PieceSprite::setPieceSize(64, 48);
        ASSERT_EQ(PieceSprite::getMaxLobe(), 25);
        PieceSprite::setRotationAllowed(c.rotation);
        // Seeds with 3, the value drawsSince is given below, so the count covers only what happens
        // after this point, the construction among it.
        lang::srand(3);
        auto piece = lang::adoptRef(new PieceSprite(1, 1, false));
        EXPECT_EQ(piece->getWidth(), c.width);
        EXPECT_EQ(piece->getHeight(), c.height);
        // The centre is half the sprite size, rounding down: 57 and 49 without turns, 57 and 57
        // with them.
        EXPECT_EQ(piece->getCenterX(), c.width / 2);
        EXPECT_EQ(piece->getCenterY(), c.height / 2);
        EXPECT_EQ(piece->getImage(), nullptr) << "build 0 makes no image";
        EXPECT_EQ(piece->getRotation(), 0);
        EXPECT_EQ(drawsSince(3), 0) << "no rotation draw, and a 1 x 1 grid has no jitter";
    }
}

TEST_F(PieceImages, WithoutAPictureNoImageIsMade) {
    // With no picture set, neither construction nor makeImage makes an image, even with the third
    // constructor argument true.
    PieceSprite::gImage = nullptr;
    PieceSprite::setPuzzleSize(1, 1);
    auto piece = lang::adoptRef(new PieceSprite(1, 1, true));
    EXPECT_EQ(piece->getImage(), nullptr);
    EXPECT_EQ(piece->makeImage(), nullptr);
}

TEST_F(PieceImages, TheImageKeepsTheSpriteSizeAndTheCellAtTheMargin) {
    auto image = gradientPicture(128, 96);
    // A 2 x 2 grid of 64 x 48 cells over a 128 x 96 picture with turns allowed, so each sprite is
    // 114 square.
    buildPuzzle(CutCase{"", 64, 48, 2, 2, jigsaw::kCutSmooth, 0, 5}, *image, true);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            PieceSprite* p = PieceSprite::getPiece(r, c);
            ASSERT_NE(p->getImage(), nullptr);
            EXPECT_EQ(p->getWidth(), 114);
            EXPECT_EQ(p->getHeight(), 114);
            // The unrotated image is checked, so the comparison holds whatever turn the piece was
            // dealt.
            window::Image& u = *p->getUnrotatedImage();
            // The cell's centre shows the picture's pixel under it.
            int const cx = 25 + 32, cy = 25 + 24;
            // The cell starts 25 pixels in, at the lobe margin, so its centre in the sprite is
            // (57, 49); in the picture that cell's centre is at (c - 1) x 64 + 32 and (r - 1) x 48
            // + 24.
            EXPECT_EQ(pixelAt(u, cx, cy), pixelAt(*image, (c - 1) * 64 + 32, (r - 1) * 48 + 24));
        }
}

// ---- pixels ----

int blendChannel(int d, int s, int t) {
    // Moves d toward s by t/256 of the gap, the shift dropping the fraction: d = 60, s = 255, t =
    // 128 gives 60 + (128 x 195 >> 8) = 60 + 97 = 157.
    return d + ((t * (s - d)) >> 8);
}

// The bevel's blend of a rim colour over an opaque pixel at alpha balance 24.
uint32_t bevelled(uint32_t d, uint32_t s) {
    // The weight scales the balance by 255/128, dropping the fraction; alpha is forced opaque and
    // red, green and blue are each blended on their own.
    int const t = (255 * PieceSprite::kBevelBalance) >> 7;
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= uint32_t(blendChannel(int(d >> shift & 255), int(s >> shift & 255), t)) << shift;
    return out;
}

TEST_F(PieceImages, AStraightPieceIsThePictureWithALightAndADarkRim) {
    uint32_t const colour = 0xFF3C7AB4u;
    // A single 20 x 16 straight-cut cell of one flat colour, so every expected pixel follows from
    // the rim rules alone.
    auto image = picture(20, 16, [&](int, int) { return colour; });
    buildPuzzle(CutCase{"", 20, 16, 1, 1, jigsaw::kCutStraight, 0, 1}, *image, false);
    PieceSprite* p = PieceSprite::getPiece(1, 1);
    int const lobe = PieceSprite::getMaxLobe(), w = p->getWidth(), h = p->getHeight();
    ASSERT_EQ(w, 20 + 2 * lobe);
    std::vector<uint32_t> expected;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int const cx = x - lobe, cy = y - lobe;
            // Pixels in the lobe margin around the cell must be fully transparent, that is zero.
            if (cx < 0 || cy < 0 || cx >= 20 || cy >= 16) {
                expected.push_back(0);
                continue;
            }
            uint32_t v = colour;
            // The first two rows and columns are lightened toward white and the last two darkened
            // toward black; a corner such as cx = 19, cy = 0 gets both, light first, then dark.
            if (cx < 2 || cy < 2)
                v = bevelled(v, 0xFFFFFFFFu);
            if (cx >= 18 || cy >= 14)
                v = bevelled(v, 0xFF000000u);
            expected.push_back(v);
        }
    window::Image& shown = *p->getImage();
    // The row stride passed is the buffer width over four, the 4-byte pixels in a row, since the
    // buffer can be wider than the sprite.
    EXPECT_TRUE(tess_test::pixelsMatch("straight-piece", shown.getImageBuffer(),
                                       shown.getImageBufferWidth() / 4, expected, w, h));
    EXPECT_TRUE(bandTransparent(shown, w, h));
}

// Even-odd test of a pixel centre against a closed polygon, written out here. A centre that
// lies on an edge, or right next to a corner where the filler's stepping of the edges decides,
// is left to the filler's own rule: the answer is then "either".
enum class Inside { kNo, kYes, kEither };

// Casts a ray to the left of the point: j trails i, so each pass looks at the edge from pts[j] to
// pts[i], the closing edge from last to first included. An empty list never enters the loop and
// answers kNo.
Inside insidePolygon(std::vector<tagPOINT> const& pts, double px, double py) {
    bool inside = false, tie = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        double const xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
        // Only edges that straddle the horizontal line through the point count; the strict > gives
        // a vertex lying on that line to exactly one of its two edges.
        if ((yi > py) == (yj > py))
            continue;
        // The x at which the edge meets that line, by linear interpolation; yi and yj differ here,
        // so the division is never by zero.
        double const cross = (xj - xi) * (py - yi) / (yj - yi) + xi;
        // A vertex within 1.5 pixels across and 1 pixel up or down of the point makes the answer a
        // tie.
        tie = tie || (std::abs(xi - px) < 1.5 && std::abs(yi - py) < 1);
        // The filler places edges on a 1/256 grid: a crossing that close to the centre ties.
        tie = tie || std::abs(cross - px) < 1.0 / 128;
        // Each crossing to the left of the point flips the parity.
        if (cross < px)
            inside = !inside;
    }
    return tie ? Inside::kEither : inside ? Inside::kYes : Inside::kNo;
}

TEST_F(PieceImages, ATabbedPiecesAlphaIsTheThreeByThreeAverageOfItsOutline) {
    auto image = gradientPicture(3 * 40, 2 * 36);
    // The 41 set here is also passed to bezierPoints below, so the picture's outline and the
    // reference outline use the same value.
    window::Graphics::setBezierSmoothness(41);
    // Two rows by three columns of 40 x 36 cells, matching the 120 x 72 picture.
    buildPuzzle(CutCase{"", 40, 36, 2, 3, jigsaw::kCutSmooth, 2, 11}, *image, false);
    int const lobe = PieceSprite::getMaxLobe();
    // The top-left corner, the middle of the bottom row and the top-right corner.
    for (auto [r, c] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 3}}) {
        PieceSprite* p = PieceSprite::getPiece(r, c);
        int const w = p->getWidth(), h = p->getHeight();
        util::Polygon outline;
        struct Anchor {
            Side const& side;
            int x, y;
        };
        // Each side is shifted by the lobe into sprite space; the right side starts at its own
        // width and the bottom side at its own height, so the four join into one closed outline.
        // The sampling below works at three times pixel scale, matching the 3 passed here.
        for (Anchor a : {Anchor{p->getTopSide(), 0, 0},
                         Anchor{p->getRightSide(), p->getRightSide().getWidth(), 0},
                         Anchor{p->getBottomSide(), 0, p->getBottomSide().getHeight()},
                         Anchor{p->getLeftSide(), 0, 0}})
            window::Graphics::bezierPoints(a.side.getBezierPoints(), a.side.getBezierCount(),
                                           a.x + lobe, a.y + lobe, 3, 41, outline);
        std::vector<tagPOINT> pts(outline.getPoints(), outline.getPoints() + outline.getCount());
        int mismatches = 0, partial = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // least counts the samples surely inside and most those inside or tied, giving a
                // range the true coverage must fall in.
                int least = 0, most = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        Inside in = insidePolygon(pts, 3 * x + sx + 0.5, 3 * y + sy + 0.5);
                        least += in == Inside::kYes;
                        most += in != Inside::kNo;
                    }
                // The area average of the 3 x 3 block: alpha = 255 - blue, blue = 255 x outside
                // / 9.
                int const high = 255 - (255 * (9 - most)) / 9;
                int const low = 255 - (255 * (9 - least)) / 9;
                // A pixel with some but not all samples surely inside lies on the edge; more than
                // 40 of them show the edge is shaded rather than cut hard.
                partial += least > 0 && least < 9;
                int const alpha = int(pixelAt(*p->getImage(), x, y) >> 24);
                // Every mismatch is counted, but only the first three are reported, so one wrong
                // piece does not flood the output.
                if ((alpha < low || alpha > high) && ++mismatches <= 3)
                    ADD_FAILURE() << "piece " << r << "," << c << " pixel " << x << "," << y
                                  << ": alpha " << alpha << ", expected " << low << " to " << high;
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(partial, 40) << "the edge is anti-aliased";
        EXPECT_TRUE(bandTransparent(*p->getImage(), w, h));
    }
}

TEST_F(PieceImages, TheSmoothnessIsReadOncePerImage) {
    auto image = gradientPicture(80, 72);
    window::Graphics::setBezierSmoothness(41);
    buildPuzzle(CutCase{"", 40, 36, 2, 2, jigsaw::kCutSmooth, 0, 2}, *image, false);
    PieceSprite* p = PieceSprite::getPiece(2, 2);
    // The image is first built at smoothness 41, then rebuilt by setupImage at 6 and again at 41.
    // The jagged image has to differ and the last has to match the first exactly, so each build
    // reads the current setting and keeps nothing from the one before.
    std::vector<uint32_t> before = shownPart(*p->getImage(), p->getWidth(), p->getHeight());
    window::Graphics::setBezierSmoothness(6);
    p->setupImage();
    std::vector<uint32_t> jagged = shownPart(*p->getImage(), p->getWidth(), p->getHeight());
    EXPECT_NE(before, jagged) << "a jagged image follows the smoothness";
    window::Graphics::setBezierSmoothness(41);
    p->setupImage();
    EXPECT_EQ(before, shownPart(*p->getImage(), p->getWidth(), p->getHeight()));
}

// ---- turns ----

// The image of a w x w part turned clockwise by quarter turns, written out here.
std::vector<uint32_t> quarterTurns(std::vector<uint32_t> const& part, int w, int turns) {
    // Each pass sends (x, y) to row x, column w - 1 - y, a clockwise quarter turn: with w = 3 the
    // top-left pixel lands top-right. Zero turns return the part unchanged.
    std::vector<uint32_t> out = part;
    for (int t = 0; t < turns; ++t) {
        std::vector<uint32_t> next(out.size());
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x)
                next[size_t(x) * size_t(w) + size_t(w - 1 - y)] =
                    out[size_t(y) * size_t(w) + size_t(x)];
        out = next;
    }
    return out;
}

TEST_F(PieceImages, ATurnedImageIsTheQuarterTurnOfTheShownPartAndTheBandStaysEmpty) {
    // 18 x 18 cells: tabs come within 2.5 pixels of the sprite's edge.
    auto image = gradientPicture(3 * 18, 3 * 18);
    // Turns are allowed, so pieces may start turned; the loop below reads each piece's own
    // rotation rather than assuming 0.
    buildPuzzle(CutCase{"", 18, 18, 3, 3, jigsaw::kCutSmooth, 2, 9}, *image, true);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            PieceSprite* p = PieceSprite::getPiece(r, c);
            int const w = p->getWidth();
            ASSERT_EQ(w, p->getHeight());
            // The reference and its empty band are taken once from the unrotated image, which the
            // turns below are expected to leave as it is.
            std::vector<uint32_t> unturned = shownPart(*p->getUnrotatedImage(), w, w);
            ASSERT_TRUE(bandTransparent(*p->getUnrotatedImage(), w, w));
            for (int turn = 0; turn < 4; ++turn) {
                // The quarter count comes from the rotation in degrees, so four clockwise turns
                // visit each of the four rotations once, whatever the start.
                int const quarters = p->getRotation() / 90;
                window::Image& shown = *p->getImage();
                EXPECT_EQ(shownPart(shown, w, w), quarterTurns(unturned, w, quarters))
                    << r << "," << c << " at " << p->getRotation();
                EXPECT_TRUE(bandTransparent(shown, w, w));
                // The turn is about (0, 0); only the image matters here, not where the piece ends
                // up.
                p->rotate(0, 0, true);
            }
        }
}

TEST_F(PieceImages, TurnsMoveTheBoxAboutThePointAndFourRestoreIt) {
    PieceSprite::setPuzzleSize(1, 1);
    PieceSprite::setPieceSize(40, 30);
    PieceSprite::setRotationAllowed(true);
    auto piece = lang::adoptRef(new PieceSprite(1, 1, false));
    int const w = piece->getWidth();
    struct Case {
        int x, y, px, py;
    };
    // For a clockwise turn about (px, py) the new top-left is where the old bottom-left corner
    // lands: x' = px + py - y - w and y' = py + x - px, w being the square sprite's side. (100,
    // 50) about (130, 90) goes to (170 - w, 60); four such turns bring both the box and the
    // rotation back.
    for (Case c : {Case{0, 0, 0, 0}, Case{100, 50, 130, 90}, Case{-20, 300, 7, -4}}) {
        piece->setPosition(c.x, c.y);
        int const rotation = piece->getRotation();
        for (int turn = 0; turn < 4; ++turn) {
            int const x = piece->getX(), y = piece->getY();
            piece->rotate(c.px, c.py, true);
            EXPECT_EQ(piece->getX(), c.px + c.py - y - w);
            EXPECT_EQ(piece->getY(), c.py + x - c.px);
        }
        EXPECT_EQ(piece->getRotation(), rotation);
        EXPECT_EQ(piece->getX(), c.x);
        EXPECT_EQ(piece->getY(), c.y);
        // A counter-clockwise turn undoes a clockwise one.
        piece->rotate(c.px, c.py, true);
        piece->rotate(c.px, c.py, false);
        EXPECT_EQ(piece->getRotation(), rotation);
        EXPECT_EQ(piece->getX(), c.x);
        EXPECT_EQ(piece->getY(), c.y);
    }
}

TEST_F(PieceImages, ATurnMarksTheOldAndTheNewBox) {
    PieceSprite::setPuzzleSize(1, 1);
    PieceSprite::setPieceSize(40, 30);
    PieceSprite::setRotationAllowed(true);
    auto piece = lang::adoptRef(new PieceSprite(1, 1, false));
    piece->setPosition(100, 20);
    util::RectangleNM rect;
    util::Region region;
    // A first frame takes in the placing, so what the second frame reports comes from the turn
    // alone.
    piece->nextFrame(0, rect, region);
    util::RectangleNM const before = *piece->getBounding();
    piece->rotate(200, 200, true);
    util::RectangleNM const after = *piece->getBounding();
    // Cleared so the rectangle holds only what frame 1 adds.
    rect.reshape(0, 0, 0, 0);
    ASSERT_TRUE(piece->nextFrame(1, rect, region));
    util::RectangleNM both = before;
    // The redraw box has to be the union of the old and the new box, since the piece leaves one
    // and appears in the other.
    both.add(after);
    EXPECT_EQ(box(rect), box(both));
    EXPECT_NE(box(before), box(after));
}

TEST_F(PieceImages, AShadowWidensTheBoundingByFour) {
    PieceSprite::setPuzzleSize(1, 1);
    auto piece = lang::adoptRef(new PieceSprite(1, 1, false));
    piece->setPosition(10, 20);
    util::RectangleNM const rest = *piece->getBounding();
    piece->setHasShadow(true);
    util::RectangleNM const carried = *piece->getBounding();
    // Only width and height grow, by 4; the origin stays, so the extra room lies to the right and
    // below.
    EXPECT_EQ(carried.x, rest.x);
    EXPECT_EQ(carried.y, rest.y);
    EXPECT_EQ(carried.width, rest.width + 4);
    EXPECT_EQ(carried.height, rest.height + 4);
}

TEST_F(PieceImages, TheActualBoundsAreTheCentralThreeQuarters) {
    PieceSprite::setPuzzleSize(1, 1);
    PieceSprite::setPieceSize(64, 48);
    auto piece = lang::adoptRef(new PieceSprite(1, 1, false));
    piece->setPosition(10, 20);
    util::RectangleNM const b = piece->getActualBounds();
    // The sprite is 114 x 98 with centre (57, 49); three quarters of each side, rounded down, is
    // 85 and 73, so the box starts at 10 + 57 - 42 = 25 and 20 + 49 - 36 = 33.
    EXPECT_EQ(box(b), (std::array<int, 4>{10 + 57 - 85 / 2, 20 + 49 - 73 / 2, 85, 73}));
}

} // namespace

namespace {

TEST_F(PieceImages, AGroupTurnsOnOneThreadWhileAnotherDrawsIt) {
    auto image = gradientPicture(2 * 30, 2 * 30);
    buildPuzzle(CutCase{"", 30, 30, 2, 2, jigsaw::kCutSmooth, 0, 4}, *image, true);
    PieceSprite& first = *PieceSprite::getPiece(1, 1);
    // Every piece, (1, 1) included, is added to first's group, so rotateGroup turns all four.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            PieceSprite::getPiece(r, c)->add(first);
    // Rotations before the turns, in row-major order, for the check at the end.
    std::vector<int> rotations;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            rotations.push_back(PieceSprite::getPiece(r, c)->getRotation());

    // A 300 x 300 back buffer for the drawer; the turns are about its centre, (150, 150).
    auto back = lang::adoptRef(new window::Image(300, 300, 1, 1));
    constexpr int kTurns = 8;
    // A latch of two holds both threads until each is ready, so the turns and the draws overlap
    // instead of running one after the other; the drawer makes its Graphics before arriving.
    std::latch start(2);
    std::thread turner([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kTurns; ++i)
            first.rotateGroup(150, 150, true);
    });
    std::thread drawer([&] {
        auto g = lang::adoptRef(back->getGraphics());
        start.arrive_and_wait();
        // Thirty-two rounds of shadow and sprite draws of all four pieces run while the eight
        // turns happen.
        for (int i = 0; i < 4 * kTurns; ++i)
            for (int r = 1; r <= 2; ++r)
                for (int c = 1; c <= 2; ++c) {
                    PieceSprite* p = PieceSprite::getPiece(r, c);
                    p->drawShadow(*g);
                    p->drawSprite(*g);
                }
        g->dispose();
    });
    turner.join();
    drawer.join();
    // Eight quarter turns about one point: every piece is back as it was.
    size_t i = 0;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(PieceSprite::getPiece(r, c)->getRotation(), rotations[i++]);
}

} // namespace
