/*
 * Checks the static cut settings shared by PieceSprite and Side, the grid that stores pieces by
 * 1-based row and column, and the cut itself. The tests cover how a cell size derives the lobe and
 * tolerance parameters, how getPiece and the constructor treat positions outside the grid, and how
 * the grid takes and drops its own reference. They also cover how many random draws building one
 * piece consumes, that a finished cut closes and shares its sides and corners between neighbours,
 * and that a seeded cut comes out the same on any thread. The cut_testing helpers set the statics,
 * build whole grids and count or hash what was drawn.
 */
#include "game/PieceSprite.h"

#include "core/CRand.h"
#include "core/Ref.h"
#include "game/Side.h"
#include "tests/game/CutTesting.h"

#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using cut_testing::applySettings;
using cut_testing::CutCase;
using cut_testing::cutGrid;
using cut_testing::CutStaticsGuard;
using cut_testing::drawsSince;
using cut_testing::gridHash;
using jigsaw::PieceSprite;
using jigsaw::Side;

namespace {

// Every test here writes statics of PieceSprite and Side; the guard member is what lets the first
// test find them at the program's values.
class PieceSpriteTest : public ::testing::Test {
protected:
    CutStaticsGuard guard;
};

// ---- cut parameters ----

struct SizeParameters {
    // The fields follow the order in which currentParameters reads the statics; tolerance stands
    // for both the slop and the overlap tolerance.
    int baseX, baseY, baseVariability, lobeHeight, lobeX, lobeY, lobeVariability, maxLobe,
        tolerance;
    bool operator==(SizeParameters const&) const = default;
};

// Reads the nine statics into one value so a case is compared whole, and checks first that the two
// tolerances agree, since only one of them is kept.
SizeParameters currentParameters() {
    EXPECT_EQ(PieceSprite::gSlopTolerance, PieceSprite::gOverlapTolerance);
    return {Side::gBaseX,           Side::gBaseY,          Side::gBaseVariability,
            Side::gLobeHeight,      Side::gLobeX,          Side::gLobeY,
            Side::gLobeVariability, PieceSprite::gMaxLobe, PieceSprite::gSlopTolerance};
}

// Lets gtest print a failing SizeParameters as a comma-separated list in field order instead of
// raw bytes.
void PrintTo(SizeParameters const& p, std::ostream* os) {
    *os << p.baseX << ", " << p.baseY << ", " << p.baseVariability << ", " << p.lobeHeight << ", "
        << p.lobeX << ", " << p.lobeY << ", " << p.lobeVariability << ", " << p.maxLobe << ", "
        << p.tolerance;
}

TEST_F(PieceSpriteTest, TheCutParametersStartAtTheirInitialValues) {
    // The guards of every other test put the statics back, so these are the program's own.
    EXPECT_EQ(currentParameters(), (SizeParameters{4, -12, 5, 40, 32, 16, 7, 24, 7}));
    // The default cell is 64 x 48, and no grid exists until setPuzzleSize is called, so rows and
    // columns read zero.
    EXPECT_EQ(PieceSprite::gWidth, 64);
    EXPECT_EQ(PieceSprite::gHeight, 48);
    EXPECT_EQ(Side::gCornerVariability, 4);
    EXPECT_EQ(Side::gStyle, jigsaw::kCutSmooth);
    EXPECT_EQ(PieceSprite::getRows(), 0);
    EXPECT_EQ(PieceSprite::getCols(), 0);
    EXPECT_FALSE(PieceSprite::getRotationAllowed());
}

TEST_F(PieceSpriteTest, ACellSizeGivesItsCutParameters) {
    struct Case {
        int w, h;
        SizeParameters expected;
    };
    // Expected parameters per size; for 64 x 48 the lobe height is 11 * 48 / 15 - 1 = 35 - 1 = 34.
    // This is not the initial 40, so setPieceSize for the default size does not reproduce the
    // starting values.
    Case const cases[] = {
        {64, 48, {4, -12, 4, 34, 32, 16, 7, 25, 7}},
        {24, 18, {1, -4, 1, 12, 12, 6, 2, 10, 7}},
        {15, 12, {0, -3, 0, 7, 7, 4, 1, 7, 7}},
        {200, 121, {12, -30, 5, 87, 100, 40, 7, 61, 11}},
        {213, 240, {13, -60, 5, 155, 106, 80, 7, 121, 21}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // A value no size could give, so the check after setPieceSize shows the call leaves the
        // corner variability alone.
        Side::gCornerVariability = 123;
        PieceSprite::setPieceSize(c.w, c.h);
        EXPECT_EQ(currentParameters(), c.expected);
        EXPECT_EQ(PieceSprite::getPieceWidth(), c.w);
        EXPECT_EQ(PieceSprite::getPieceHeight(), c.h);
        // The widest sprite carries a lobe on both sides and the "with lobe" size carries one; for
        // 64 x 48 that is 64 + 2 * 25 = 114 and 64 + 25 = 89.
        EXPECT_EQ(PieceSprite::getMaxWidth(), c.w + 2 * c.expected.maxLobe);
        EXPECT_EQ(PieceSprite::getMaxHeight(), c.h + 2 * c.expected.maxLobe);
        EXPECT_EQ(PieceSprite::getWidthWithLobe(), c.w + c.expected.maxLobe);
        EXPECT_EQ(PieceSprite::getHeightWithLobe(), c.h + c.expected.maxLobe);
        EXPECT_EQ(Side::gCornerVariability, 123) << "the skew decides it, not the size";
    }
}

// m is the smaller side, once as width and once as height; for m = 48 both give 11 * 48 / 15 - 1 =
// 34, and 11 * 16384 still fits in an int.
TEST_F(PieceSpriteTest, TheLobeHeightIsElevenFifteenthsOfTheSmallerSideLessOne) {
    for (int m = 2; m <= 16384; ++m) {
        PieceSprite::setPieceSize(m, m + 1);
        // Saved before the second setPieceSize call overwrites the same static.
        int32_t byWidth = Side::gLobeHeight;
        PieceSprite::setPieceSize(m + 1, m);
        ASSERT_EQ(byWidth, (11 * m) / 15 - 1) << m;
        ASSERT_EQ(Side::gLobeHeight, (11 * m) / 15 - 1) << m;
    }
}

// ---- the grid ----

TEST_F(PieceSpriteTest, GetPieceAnswersNullOutsideTheGrid) {
    EXPECT_EQ(PieceSprite::getPiece(1, 1), nullptr) << "before any grid";
    // Two rows and three columns of 64 x 48 cells, smooth style, skew 1 and seed 31; applySettings
    // sets these but adds no pieces, which buildGrid does next.
    applySettings({"grid", 64, 48, 2, 3, jigsaw::kCutSmooth, 1, 31});
    cut_testing::buildGrid(false);
    // Positions are 1-based, so row or column 0 and one past the last are outside, as is the most
    // negative int.
    std::pair<int, int> const outside[] = {
        {0, 1}, {1, 0}, {3, 1}, {1, 4}, {-1, -1}, {0, 0}, {2, 4}, {3, 3}, {1, -2147483647 - 1}};
    for (auto [r, c] : outside)
        EXPECT_EQ(PieceSprite::getPiece(r, c), nullptr) << r << ", " << c;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            PieceSprite* piece = PieceSprite::getPiece(r, c);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->getRow(), r);
            EXPECT_EQ(piece->getColumn(), c);
        }
}

TEST_F(PieceSpriteTest, APieceOutsideTheGridThrowsBeforeDrawingOrStoring) {
    PieceSprite::setRotationAllowed(true);
    std::pair<int, int> const outside[] = {{0, 1}, {1, 0}, {3, 1}, {1, 3}, {-1, -1}, {300, 2}};
    for (auto [r, c] : outside) {
        SCOPED_TRACE(std::to_string(r) + ", " + std::to_string(c));
        // The grid is recreated each time, so a piece stored by a failed construction in this
        // iteration would show in the scan below.
        PieceSprite::setPuzzleSize(2, 2);
        // Seeding right before the constructor lets drawsSince(5) count only its draws; zero means
        // the bounds check comes before any draw.
        lang::srand(5);
        EXPECT_NE(thrownMessage([&, r = r, c = c] { new PieceSprite(r, c, true); }), "");
        EXPECT_EQ(drawsSince(5), 0);
        for (int i = 0; i < PieceSprite::gPieces.length(); ++i)
            EXPECT_EQ(PieceSprite::gPieces[i], nullptr);
    }
    // With no rows or columns even (1, 1) is outside.
    PieceSprite::setPuzzleSize(0, 0);
    EXPECT_NE(thrownMessage([] { new PieceSprite(1, 1, false); }), "");
}

// The settings make an empty 2 x 2 grid, so (2, 1) has no piece above it and (1, 2) none to its
// left; the constructor throws and stores nothing.
TEST_F(PieceSpriteTest, AMissingNeighbourThrowsInsteadOfBeingRead) {
    applySettings({"grid", 64, 48, 2, 2, jigsaw::kCutSmooth, 1, 31});
    EXPECT_NE(thrownMessage([] { new PieceSprite(2, 1, false); }), "") << "none above";
    EXPECT_NE(thrownMessage([] { new PieceSprite(1, 2, false); }), "") << "none to the left";
    EXPECT_EQ(PieceSprite::getPiece(2, 1), nullptr);
    EXPECT_EQ(PieceSprite::getPiece(1, 2), nullptr);
}

// The grid has rows times columns cells, so one count clamped to zero leaves it empty while the
// other count is kept as given.
TEST_F(PieceSpriteTest, NegativeGridCountsAreTakenAsZero) {
    PieceSprite::setPuzzleSize(-3, 4);
    EXPECT_EQ(PieceSprite::getRows(), 0);
    EXPECT_EQ(PieceSprite::getCols(), 4);
    EXPECT_EQ(PieceSprite::gPieces.length(), 0);
    PieceSprite::setPuzzleSize(2, -1);
    EXPECT_EQ(PieceSprite::getRows(), 2);
    EXPECT_EQ(PieceSprite::getCols(), 0);
    EXPECT_EQ(PieceSprite::gPieces.length(), 0);
    EXPECT_EQ(PieceSprite::getPiece(1, 1), nullptr);
}

// adoptRef takes over the constructor's reference and the grid adds its own, which gives a count
// of 2.
TEST_F(PieceSpriteTest, TheGridHoldsOneReferenceOfItsOwn) {
    PieceSprite::setPuzzleSize(1, 1);
    auto first = lang::adoptRef(new PieceSprite(1, 1, false));
    EXPECT_EQ(first->refCount(), 2);
    EXPECT_EQ(PieceSprite::getPiece(1, 1), first.get());

    // A second piece built for the same cell replaces the first, whose only reference is then the
    // test's.
    auto second = lang::adoptRef(new PieceSprite(1, 1, false));
    EXPECT_EQ(first->refCount(), 1) << "the earlier occupant is released";
    EXPECT_EQ(PieceSprite::getPiece(1, 1), second.get());

    PieceSprite::releasePieces();
    EXPECT_EQ(second->refCount(), 1);
    EXPECT_EQ(PieceSprite::getPiece(1, 1), nullptr);
    EXPECT_EQ(PieceSprite::getRows(), 1) << "the grid keeps its size";

    auto third = lang::adoptRef(new PieceSprite(1, 1, false));
    // Resizing gives a fresh, empty grid of 2 * 2 cells without taking a reference to the piece
    // built before it.
    PieceSprite::setPuzzleSize(2, 2);
    EXPECT_EQ(third->refCount(), 1);
    EXPECT_EQ(PieceSprite::gPieces.length(), 4);
    // The runtime class name and typeof checks see both the class itself and its Object base.
    EXPECT_STREQ(third->classname(), "PieceSprite");
    EXPECT_TRUE(third->typeof("PieceSprite"));
    EXPECT_TRUE(third->typeof("Object"));
}

// ---- draws ----

struct DrawCase {
    std::string name;
    int rows, columns;
    jigsaw::CutStyleT style;
    int skew;
    bool build;
    // Draws each piece's constructor took, listed row by row.
    std::vector<int> draws; // per piece, in row order
};

// Building a piece adds exactly one draw to what its cut takes, so the built cases expect each
// count raised by one.
std::vector<int> plusOne(std::vector<int> draws) {
    for (int& n : draws)
        ++n;
    return draws;
}

TEST_F(PieceSpriteTest, EachPieceTakesTheDrawsOfTheContract) {
    // In a 3 x 3 grid a piece that cuts both an inner right and an inner bottom side takes 46
    // draws and one with a single inner side takes 23. The last piece takes none. Tabbed sides
    // cost 23 draws each and straight sides 3.
    std::vector<int> const tabbed = {46, 46, 23, 46, 46, 23, 23, 23, 0};
    std::vector<int> const straight = {6, 6, 3, 6, 6, 3, 3, 3, 0};
    DrawCase const cases[] = {
        {"3 x 3 tabbed", 3, 3, jigsaw::kCutSmooth, 1, false, tabbed},
        {"3 x 3 jagged", 3, 3, jigsaw::kCutJagged, 2, false, tabbed},
        {"3 x 3 straight", 3, 3, jigsaw::kCutStraight, 1, false, straight},
        {"3 x 3 tabbed, built", 3, 3, jigsaw::kCutSmooth, 1, true, plusOne(tabbed)},
        {"3 x 3 straight, built", 3, 3, jigsaw::kCutStraight, 2, true, plusOne(straight)},
        {"3 x 3 tabbed, skew 0", 3, 3, jigsaw::kCutSmooth, 0, false, tabbed},
        {"1 x 1", 1, 1, jigsaw::kCutSmooth, 2, false, {0}},
        {"1 x 1, built", 1, 1, jigsaw::kCutSmooth, 2, true, {1}},
        {"1 x 5", 1, 5, jigsaw::kCutSmooth, 2, false, {23, 23, 23, 23, 0}},
        {"4 x 1", 4, 1, jigsaw::kCutStraight, 2, false, {3, 3, 3, 0}},
    };
    // The cases show that jagged costs what smooth does, and that skew and the grid's shape change
    // nothing but the number of inner sides.
    for (DrawCase const& c : cases) {
        SCOPED_TRACE(c.name);
        applySettings({c.name, 64, 48, c.rows, c.columns, c.style, c.skew, 0, c.build});
        std::vector<int> draws;
        for (int r = 1; r <= c.rows; ++r)
            for (int col = 1; col <= c.columns; ++col) {
                // Each piece gets its own seed, 1000 plus its index, so drawsSince counts that
                // piece's draws alone.
                uint32_t seed = uint32_t(1000 + draws.size());
                lang::srand(seed);
                // The grid keeps its reference after `piece` is released, so later pieces can
                // still read their upper and left neighbours.
                auto piece = lang::adoptRef(new PieceSprite(r, col, c.build));
                draws.push_back(drawsSince(seed));
            }
        EXPECT_EQ(draws, c.draws);
    }
}

// The jitter is the move of the inner corner below and to the right of a piece; a single row has
// no such corner, so both stay zero even though the draws are taken.
TEST_F(PieceSpriteTest, ASingleRowDrawsJitterXButKeepsItZero) {
    cutGrid({"1 x 5", 64, 48, 1, 5, jigsaw::kCutSmooth, 2, 31});
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(PieceSprite::getPiece(1, c)->getJitterX(), 0) << c;
        EXPECT_EQ(PieceSprite::getPiece(1, c)->getJitterY(), 0) << c;
    }
}

// ---- the shape of the cut ----

// A side's point in the cell's coordinates (y down, origin at the cell's top-left corner).
tagPOINT inCell(Side const& side, int i) {
    // Points of a side at 90 are shifted right by the side's width and those at 180 down by its
    // height; other orientations are taken as stored.
    tagPOINT p = side.getBezierPoints()[i];
    if (side.getOrientation() == 90)
        p.x += side.getWidth();
    else if (side.getOrientation() == 180)
        p.y += side.getHeight();
    return p;
}

tagPOINT first(Side const& side) {
    return inCell(side, 0);
}
tagPOINT last(Side const& side) {
    return inCell(side, side.getBezierCount() - 1);
}

// The helpers below compare points whole, and tagPOINT has no equality of its own in the shown
// code.
bool operator==(tagPOINT a, tagPOINT b) {
    return a.x == b.x && a.y == b.y;
}

std::string text(tagPOINT p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Checks every property of a finished cut that does not depend on the values drawn.
::testing::AssertionResult cutIsSound(int w, int h) {
    int const rows = PieceSprite::getRows(), columns = PieceSprite::getCols();
    // The absolute value is used because tiny cells can give a negative corner variability, as the
    // test below counts.
    int const v = std::abs(Side::gCornerVariability);
    // Number of Bezier points expected on a side shared with a neighbour: 2 for the straight
    // style, 7 for the others.
    int const inner = Side::gStyle == jigsaw::kCutStraight ? 2 : 7;
    auto fail = [](int r, int c, std::string const& what) {
        return ::testing::AssertionFailure() << "piece (" << r << ", " << c << "): " << what;
    };
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            PieceSprite const* piece = PieceSprite::getPiece(r, c);
            if (piece == nullptr)
                return fail(r, c, "missing");
            Side const& top = piece->getTopSide();
            Side const& right = piece->getRightSide();
            Side const& bottom = piece->getBottomSide();
            Side const& left = piece->getLeftSide();
            // Going clockwise, each side must end where the next begins, so the outline is closed.
            if (!(last(top) == first(right) && last(right) == first(bottom) &&
                  last(bottom) == first(left) && last(left) == first(top)))
                return fail(r, c, "sides do not close");

            // Border sides lie straight on the cell's edge; inner ones have the style's points.
            struct {
                Side const& side;
                bool border;
                tagPOINT from, to;
            } const edges[] = {{top, r == 1, {0, 0}, {w, 0}},
                               {right, c == columns, {w, 0}, {w, h}},
                               {bottom, r == rows, {w, h}, {0, h}},
                               {left, c == 1, {0, h}, {0, 0}}};
            for (auto const& e : edges) {
                // A border side must have exactly two points, running clockwise from one cell
                // corner to the next.
                if (e.border && !(e.side.getBezierCount() == 2 && first(e.side) == e.from &&
                                  last(e.side) == e.to))
                    return fail(r, c, "border side not straight on the edge");
                if (!e.border && e.side.getBezierCount() != inner)
                    return fail(r, c, "inner side of " + std::to_string(e.side.getBezierCount()));
            }

            // Shared sides are exact reverses of each other.
            auto reversed = [](Side const& a, Side const& b) {
                if (a.getBezierCount() != b.getBezierCount())
                    return false;
                int n = a.getBezierCount();
                for (int i = 0; i < n; ++i)
                    if (!(a.getBezierPoints()[i] == b.getBezierPoints()[n - 1 - i]))
                        return false;
                return true;
            };
            if (c < columns && !reversed(right, PieceSprite::getPiece(r, c + 1)->getLeftSide()))
                return fail(r, c, "right side not the reverse of the next left side");
            if (r < rows && !reversed(bottom, PieceSprite::getPiece(r + 1, c)->getTopSide()))
                return fail(r, c, "bottom side not the reverse of the next top side");

            // A right side starts at the bottom-right corner of the piece above.
            tagPOINT start = right.getBezierPoints()[0];
            if (r == 1 && !(start == tagPOINT{0, 0}))
                return fail(r, c, "right side in row 1 starts at " + text(start));
            if (r > 1) {
                Side const& above = PieceSprite::getPiece(r - 1, c)->getRightSide();
                tagPOINT corner = above.getBezierPoints()[above.getBezierCount() - 1];
                if (!(start == tagPOINT{corner.x, corner.y - h}))
                    return fail(r, c, "right side starts away from the corner above");
            }

            // The inner corner below right: the same for its four pieces, moved by 1 to v
            // pixels per axis (not at all for v = 0).
            if (r < rows && c < columns) {
                // Moves a point from piece (pr, pc)'s cell into puzzle coordinates; for piece (2,
                // 3) with 64 x 48 cells the offset is (128, 48).
                auto at = [&](int pr, int pc, tagPOINT p) {
                    return tagPOINT{p.x + (pc - 1) * w, p.y + (pr - 1) * h};
                };
                tagPOINT corner = at(r, c, last(right));
                // The same corner as seen by the right neighbour's bottom end, the lower
                // neighbour's top end and the diagonal neighbour's top start.
                tagPOINT others[] = {
                    at(r, c + 1, last(PieceSprite::getPiece(r, c + 1)->getBottomSide())),
                    at(r + 1, c, last(PieceSprite::getPiece(r + 1, c)->getTopSide())),
                    at(r + 1, c + 1, first(PieceSprite::getPiece(r + 1, c + 1)->getTopSide()))};
                for (tagPOINT other : others)
                    if (!(other == corner))
                        return fail(r, c, "corner " + text(corner) + " seen as " + text(other));
                // Distance of the corner from its unmoved place (c * w, r * h); with v = 4, a
                // corner of piece (1, 1) at (67, 46) gives dx = 3 and dy = 2, which counts as
                // moved.
                int dx = std::abs(corner.x - c * w), dy = std::abs(corner.y - r * h);
                bool moved = v == 0 ? dx == 0 && dy == 0 : dx >= 1 && dx <= v && dy >= 1 && dy <= v;
                if (!moved)
                    return fail(r, c,
                                "corner moved to " + text(corner) + " with variability " +
                                    std::to_string(Side::gCornerVariability));
                // The jitter must equal the corner's signed move on each axis.
                if (piece->getJitterX() != corner.x - c * w ||
                    piece->getJitterY() != corner.y - r * h)
                    return fail(r, c, "jitter differs from the corner's move");
            } else if (piece->getJitterX() != 0 || piece->getJitterY() != 0) {
                return fail(r, c, "jitter on the border");
            }
        }
    return ::testing::AssertionSuccess();
}

// Covers every combination of cell size, style, skew, seed and grid shape, 756 cuts in all,
// including cells small enough to give a negative corner variability.
TEST_F(PieceSpriteTest, EveryCutIsSoundWhateverTheSettings) {
    std::pair<int, int> const cells[] = {{64, 48},   {24, 18}, {15, 12}, {18, 18},
                                         {213, 240}, {40, 40}, {10, 6}};
    std::pair<int, int> const grids[] = {{4, 5}, {1, 3}, {3, 1}, {2, 2}};
    int cuts = 0, negative = 0;
    for (auto [w, h] : cells)
        for (auto style : {jigsaw::kCutStraight, jigsaw::kCutSmooth, jigsaw::kCutJagged})
            for (int skew : {0, 1, 2})
                for (long seed : {31L, 977L, 1234567890L})
                    for (auto [rows, columns] : grids) {
                        // Only the even seed also builds the pieces.
                        CutCase c{"", w, h, rows, columns, style, skew, seed, seed % 2 == 0};
                        cutGrid(c);
                        negative += Side::gCornerVariability < 0;
                        ASSERT_TRUE(cutIsSound(w, h))
                            << w << " x " << h << ", " << rows << " x " << columns << ", style "
                            << int(style) << ", skew " << skew << ", seed " << seed;
                        ++cuts;
                    }
    EXPECT_EQ(cuts, 7 * 3 * 3 * 3 * 4);
    EXPECT_GT(negative, 0) << "tiny cells with a negative corner variability were cut";
}

// ---- seeding ----

TEST_F(PieceSpriteTest, ASeededCutIsTheSameOnAnyThreadWhateverOtherThreadsDraw) {
    // A 4 x 5 smooth cut with skew 2 and seed 31, built.
    CutCase const c{"threads", 64, 48, 4, 5, jigsaw::kCutSmooth, 2, 31, true};
    auto cutAndHash = [&] {
        cutGrid(c);
        // One draw taken after the cut shows the generator is left in the same state, not just the
        // grid.
        return std::make_pair(gridHash(), lang::rand());
    };

    // Draws made first on this thread, so the first result matches the fresh thread only if the
    // cut seeds itself instead of continuing from them.
    for (int i = 0; i < 12345; ++i)
        lang::rand();
    auto const here = cutAndHash();

    std::atomic<bool> stop{false};
    std::latch drawing(1);
    // Draws without pause while the cut runs on another thread; the latch makes sure it has begun
    // drawing before the cutter starts.
    std::thread drawer([&] {
        lang::rand();
        drawing.count_down();
        while (!stop.load())
            lang::rand();
    });
    drawing.wait();
    std::pair<uint64_t, int> fresh;
    // A thread that has never drawn before does the cut, and it is joined before the drawer is
    // told to stop.
    std::thread cutter([&] { fresh = cutAndHash(); });
    cutter.join();
    stop = true;
    drawer.join();

    EXPECT_EQ(fresh, here);
}

} // namespace
