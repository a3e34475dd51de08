/*
 * Checks when two pieces may join and what joining does to their groups, on a 3 x 3 grid of 64 x
 * 48 pieces made without images. okToJoinTo is tried for every rotation and neighbour relation,
 * with shifts up to and just past the tolerance of 7. joinTo and okToJoinGroupTo are then checked
 * for group ids, glide destinations and the member that fits, and the group queries, moves,
 * shadows and stacking order are checked after add. The helpers turnTo and centreAt place pieces
 * by their centres, so the expected offsets can be written in cell sizes.
 */
#include "game/PieceSprite.h"

#include "core/Ref.h"
#include "core/Region.h"
#include "sprite/FancyContainer.h"
#include "tests/game/PieceTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using jigsaw::PieceSprite;

namespace {

// A 3 x 3 grid of 64 x 48 cells without images (tolerance 7), every piece at the origin.
class PieceJoin : public ::testing::Test {
protected:
    void SetUp() override {
        PieceSprite::setPuzzleSize(3, 3);
        PieceSprite::setPieceSize(64, 48);
        PieceSprite::setRotationAllowed(true);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                auto piece = lang::adoptRef(new PieceSprite(r, c, false));
        // The shifts of 7 and 8 in the tests below are built around this tolerance.
        ASSERT_EQ(PieceSprite::gSlopTolerance, 7);
    }
    static PieceSprite& at(int r, int c) { return *PieceSprite::getPiece(r, c); }
    // Turns a piece to the rotation, leaving it at the origin.
    static void turnTo(PieceSprite& p, int rotation) {
        // Clockwise quarter turns about the origin until the rotation matches, so rotation must be
        // 0, 90, 180 or 270.
        while (p.getRotation() != rotation)
            p.rotate(0, 0, true);
        // The turns move the piece, so both position and destination are put back at the origin.
        p.setPosition(0, 0);
        p.setDestination(0, 0, 0);
    }
    // Moves the piece so that its centre is at (cx, cy), destination included.
    static void centreAt(PieceSprite& p, int cx, int cy) {
        // The top-left is the centre less half the sprite size, rounding down; the destination is
        // set to match, so the piece has nowhere else to go.
        p.setPosition(cx - p.getWidth() / 2, cy - p.getHeight() / 2);
        p.setDestination(p.getX(), p.getY(), 0);
    }

    piece_testing::PieceStaticsGuard guard;
};

enum class Relation { kAbove, kBelow, kLeftOf, kRightOf };

struct Neighbour {
    Relation relation;
    int row, column; // of the other piece, this one being at (2, 2)
};

// relation says where the piece at (2, 2) lies from the other: kAbove pairs it with (3, 2), the
// piece below it in the grid.
Neighbour const kNeighbours[] = {{Relation::kAbove, 3, 2},
                                 {Relation::kBelow, 1, 2},
                                 {Relation::kLeftOf, 2, 3},
                                 {Relation::kRightOf, 2, 1}};

// Where the other piece's centre lies, from this one's, when they fit exactly, and which axis
// is across the joining direction (a) and along it (b).
void fitOffset(int rotation, Relation rel, int& ex, int& ey, bool& aIsX) {
    // dw and dh are the cell's width and height carried through the turn, with the signs a
    // clockwise turn gives: at 90 the cell below lands to the left, so kAbove gives ex = -48; at
    // 180 it lands above, so ey = -48.
    int dw = 0, dh = 0;
    int const w = 64, h = 48;
    switch (rotation) {
    case 90:
        dw = h, dh = w;
        break;
    case 180:
        dw = -w, dh = -h;
        break;
    case 270:
        dw = -h, dh = -w;
        break;
    default:
        dw = w, dh = h;
        break;
    }
    // At 0 and 180 vertical neighbours stay vertical; at 90 and 270 the axes swap.
    bool const upright = rotation == 0 || rotation == 180;
    ex = ey = 0;
    switch (rel) {
    case Relation::kAbove:
        upright ? void(ey = dh) : void(ex = -dw);
        break;
    case Relation::kBelow:
        upright ? void(ey = -dh) : void(ex = dw);
        break;
    case Relation::kLeftOf:
        upright ? void(ex = dw) : void(ey = dh);
        break;
    case Relation::kRightOf:
        upright ? void(ex = -dw) : void(ey = -dh);
        break;
    }
    // a runs across the direction in which the other piece lies.
    aIsX = ex == 0;
}

TEST_F(PieceJoin, EachRotationAndRelationJoinsWithinTheTolerancesAndNotBeyond) {
    PieceSprite& self = at(2, 2);
    for (int rotation : {0, 90, 180, 270})
        for (Neighbour n : kNeighbours) {
            PieceSprite& other = at(n.row, n.column);
            turnTo(self, rotation);
            turnTo(other, rotation);
            int ex = 0, ey = 0;
            bool aIsX = false;
            fitOffset(rotation, n.relation, ex, ey, aIsX);
            struct Shift {
                int a, b;
                bool joins;
            };
            // Shifts of up to 7 along either axis join and one of 8 on either axis does not; (7,
            // -7) joining shows each axis is held to 7 on its own, not a combined distance.
            for (Shift s :
                 {Shift{0, 0, true}, Shift{7, 0, true}, Shift{-7, 0, true}, Shift{0, 7, true},
                  Shift{0, -7, true}, Shift{7, -7, true}, Shift{8, 0, false}, Shift{-8, 0, false},
                  Shift{0, 8, false}, Shift{0, -8, false}}) {
                // Self always sits at (500, 400); the other goes to the exact fit plus the shift,
                // with a and b mapped onto x and y by aIsX.
                centreAt(self, 500, 400);
                int const dx = aIsX ? s.a : s.b, dy = aIsX ? s.b : s.a;
                centreAt(other, 500 + ex + dx, 400 + ey + dy);
                EXPECT_EQ(self.okToJoinTo(other), s.joins)
                    << "rotation " << rotation << ", other at " << n.row << "," << n.column
                    << ", a " << s.a << ", b " << s.b;
            }
        }
}

TEST_F(PieceJoin, TwoTurnedNeighboursSideBySideJoinWhenTheRightOneLiesACellWidthBelow) {
    PieceSprite& left = at(2, 1);
    PieceSprite& right = at(2, 2);
    turnTo(left, 90);
    turnTo(right, 90);
    // At 90 the grid's right neighbour lands below, one cell width, 64 pixels, down.
    centreAt(left, 300, 300);
    centreAt(right, 300, 300 + 64);
    EXPECT_TRUE(left.okToJoinTo(right));
    EXPECT_TRUE(right.okToJoinTo(left));
    centreAt(right, 300 + 64, 300);
    EXPECT_FALSE(left.okToJoinTo(right)) << "side by side on screen is not side by side turned";
}

TEST_F(PieceJoin, DifferentTurnsHiddenPiecesAndNonNeighboursNeverJoin) {
    PieceSprite& self = at(2, 2);
    PieceSprite& below = at(3, 2);
    centreAt(self, 300, 300);
    // 48 below is one cell height, the exact fit for (3, 2) under (2, 2).
    centreAt(below, 300, 348);
    ASSERT_TRUE(self.okToJoinTo(below));

    turnTo(below, 90);
    centreAt(below, 300, 348);
    EXPECT_FALSE(self.okToJoinTo(below)) << "different rotations";
    turnTo(below, 0);
    centreAt(below, 300, 348);

    // show(0) hides the piece; show(1) shows it again for the checks that follow.
    below.show(0);
    EXPECT_FALSE(self.okToJoinTo(below)) << "hidden";
    below.show(1);

    // Not grid neighbours: a = b = 100, whatever the distance.
    for (auto [r, c] : {std::pair{1, 1}, std::pair{3, 3}, std::pair{2, 2}}) {
        PieceSprite& far = at(r, c);
        // (2, 2) is self and is skipped; (1, 1) and (3, 3) are diagonal to it, and are placed
        // right on its centre.
        if (&far == &self)
            continue;
        centreAt(far, 300, 300);
        EXPECT_FALSE(self.okToJoinTo(far)) << r << "," << c;
    }
}

TEST_F(PieceJoin, AJoinGlidesTheGroupIntoPlaceAndMergesTheGroups) {
    // Group A: (1,1) and (1,2); group B: (2,1) alone, which joins below (1,1).
    PieceSprite& a1 = at(1, 1);
    PieceSprite& a2 = at(1, 2);
    PieceSprite& b = at(2, 1);
    // a2 sits one cell width to the right of a1, an exact fit, before joining.
    centreAt(a1, 200, 200);
    centreAt(a2, 264, 200);
    a2.joinTo(a1);
    EXPECT_EQ(a2.getGroup(), a1.getGroup());
    EXPECT_TRUE(a1.isConnected() && a2.isConnected());
    EXPECT_EQ(a1.piecesInGroup(), 2);

    centreAt(b, 205, 251); // 5 right and 3 down of its place below (1,1)
    ASSERT_TRUE(b.okToJoinTo(a1));
    // The id is read before the join, so it can be seen to survive unchanged.
    int const groupA = a1.getGroup();
    b.joinTo(a1);
    EXPECT_EQ(b.getGroup(), groupA) << "the other's id survives";
    EXPECT_EQ(b.piecesInGroup(), 3);
    EXPECT_EQ(a2.piecesInGroup(), 3);
    EXPECT_TRUE(b.isConnected());
    // The destination is the exact fit below (1, 1): x 200 and y 200 + 48 = 248, so b must move 5
    // left and 3 up.
    EXPECT_EQ(b.getCenterDestX(), 200);
    EXPECT_EQ(b.getCenterDestY(), 248);
    util::RectangleNM rect;
    util::Region region;
    for (int tick = 1; tick <= 4; ++tick)
        b.nextFrame(tick, rect, region);
    EXPECT_EQ(b.getCenterX(), 200);
    EXPECT_EQ(b.getCenterY(), 248);
    // a2 stays where it was: only the joining group glides.
    EXPECT_EQ(a2.getCenterDestX(), 264);
}

TEST_F(PieceJoin, AGroupLooksForItsFirstPieceThatFits) {
    PieceSprite& a = at(1, 2);
    PieceSprite& b = at(2, 2);
    PieceSprite& target = at(2, 3);
    centreAt(a, 100, 100);
    centreAt(b, 100, 148);
    b.joinTo(a);
    // target (2, 3) sits one cell width right of b, an exact fit; it is not a grid neighbour of a
    // at (1, 2), so only b can fit.
    centreAt(target, 164, 148);
    PieceSprite* found = nullptr;
    // found comes back as b, the member that fits, and stays null when nothing does.
    EXPECT_TRUE(a.okToJoinGroupTo(target, found, 1, 1, 3, 3));
    EXPECT_EQ(found, &b);
    found = nullptr;
    EXPECT_FALSE(a.okToJoinGroupTo(target, found, 1, 1, 3, 1)) << "row 2 is outside the range";
    EXPECT_EQ(found, nullptr);
}

// ---- groups ----

TEST_F(PieceJoin, GroupQueriesFollowTheGroupIds) {
    // Freshly made pieces are not all in one group.
    EXPECT_FALSE(PieceSprite::allInOneGroup());
    PieceSprite& centre = at(2, 2);
    EXPECT_FALSE(centre.isEdgePiece());
    EXPECT_FALSE(centre.isConnectedToEdge());
    int fc = 0, fr = 0, lc = 0, lr = 0;
    // A lone piece's range is just its own cell, (2, 2), on both axes.
    centre.getGroupRange(fc, fr, lc, lr);
    EXPECT_EQ((std::vector<int>{fc, fr, lc, lr}), (std::vector<int>{2, 2, 2, 2}));

    // calcConnected is called on each piece after the add, and isConnectedToEdge is read only
    // after that.
    at(2, 3).add(centre); // the right edge piece joins the centre's group
    centre.calcConnected();
    at(2, 3).calcConnected();
    EXPECT_TRUE(centre.isConnectedToEdge());
    at(3, 2).add(centre);
    at(3, 2).calcConnected();
    // With (2, 3) and (3, 2) in the group, the range reaches 3 on both axes.
    centre.getGroupRange(fc, fr, lc, lr);
    EXPECT_EQ((std::vector<int>{fc, fr, lc, lr}), (std::vector<int>{2, 2, 3, 3}));

    // The loop also adds (1, 1) to its own group; allInOneGroup must still hold afterwards.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            at(r, c).add(at(1, 1));
    EXPECT_TRUE(PieceSprite::allInOneGroup());
}

TEST_F(PieceJoin, GroupMovesShadowsAndStacking) {
    PieceSprite& a = at(1, 1);
    PieceSprite& b = at(3, 3);
    a.add(b);
    // The group id is read from b after the add, and setGroupShadow below uses it.
    int const group = b.getGroup();
    a.setPosition(10, 10);
    b.setPosition(50, 60);
    // a goes from (10, 10) to (20, 30), a shift of (10, 20), and b moves by the same shift, from
    // (50, 60) to (60, 80).
    a.moveGroupTo(20, 30);
    EXPECT_EQ(a.getX(), 20);
    EXPECT_EQ(b.getX(), 60);
    EXPECT_EQ(b.getY(), 80);
    EXPECT_EQ(at(2, 2).getX(), 0) << "other groups stay";

    PieceSprite::setGroupShadow(group, true);
    EXPECT_TRUE(a.hasShadow() && b.hasShadow());
    EXPECT_FALSE(at(2, 2).hasShadow());

    auto board = lang::adoptRef(new sprite::FancyContainer(800, 600));
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            board->add(&at(r, c));
    // Both members go to the top in grid order, so (3, 3) ends last, on top.
    a.bringGroupToFront(*board);
    int const n = board->getChildCount();
    EXPECT_EQ(board->elementAt(n - 1), &b) << "the last piece of the grid ends on top";
    EXPECT_EQ(board->elementAt(n - 2), &a);

    // Back above (2, 2), in grid order: a then b, both right above it.
    PieceSprite& above = at(2, 2);
    // moveBackTo places the group right after (2, 2); b must come directly after it and a after b.
    b.moveBackTo(*board, above);
    int index = -1;
    for (int i = 0; i < n; ++i)
        if (board->elementAt(i) == &above)
            index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(board->elementAt(index + 1), &b);
    EXPECT_EQ(board->elementAt(index + 2), &a);
}

} // namespace
