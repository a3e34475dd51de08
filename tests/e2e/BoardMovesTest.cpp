// The move planner that the end-to-end games use to finish a puzzle, on boards where it stalled.

#include "tests/e2e/BoardMoves.h"
#include "tests/e2e/PieceReading.h"

#include <gtest/gtest.h>

namespace {

using e2e::Board;
using e2e::BoardMoves;

// The game's 1020 x 764 board with its 64-pixel bottom band, as the on-screen games see it.
BoardMoves moves() {
    return BoardMoves(1020, 764, 64);
}

// Five pieces joined at the top left, the last one alone on the right, under the group's
// bottom right piece but for its right-hand corners. Held at its middle it is covered; from
// its top right corner, the move that joins it ends with the pointer over the picture preview.
Board lastPieceUnderTheGroup() {
    std::optional<Board> b = e2e::parseBoard("state 1 drops 40 rows 2 columns 3 cell 213 240 "
                                             "margin 121\n"
                                             "piece 1 1 453 145 0 0\n"
                                             "piece 1 2 82 -11 3 0\n"
                                             "piece 1 3 295 -11 3 0\n"
                                             "piece 2 1 -131 229 3 0\n"
                                             "piece 2 2 82 229 3 0\n"
                                             "piece 2 3 295 229 3 0\n");
    EXPECT_TRUE(b);
    return *b;
}

TEST(BoardMoves, AJoinIsHeldWhereThePointerEndsOutsideThePreview) {
    Board const b = lastPieceUnderTheGroup();
    std::optional<e2e::Move> move = moves().join(b);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->grab.row, 1);
    EXPECT_EQ(move->grab.column, 1);
    EXPECT_EQ(move->dx, 82 - 213 - 453);
    EXPECT_EQ(move->dy, -11 - 145);
    int const endX = move->x + move->dx, endY = move->y + move->dy;
    EXPECT_FALSE(endX < 260 && endY < 200) << "ends over the preview at " << endX << "," << endY;
}

TEST(BoardMoves, ABoardSeenAgainGetsAMoveAcrossThatDiffersEachTurn) {
    // The group's move that the game undid: the planner does not try it a second time.
    Board const b = lastPieceUnderTheGroup();
    e2e::JoinPlanner planner(moves());
    std::optional<e2e::Move> first = planner.next(b);
    ASSERT_TRUE(first);
    std::optional<e2e::Move> second = planner.next(b);
    std::optional<e2e::Move> third = planner.next(b);
    ASSERT_TRUE(second && third);
    auto const same = [](e2e::Move const& m, e2e::Move const& n) {
        return m.x == n.x && m.y == n.y && m.dx == n.dx && m.dy == n.dy;
    };
    EXPECT_FALSE(same(*first, *second));
    EXPECT_FALSE(same(*second, *third));
}

// A resumed board against the one that was saved: a group that hung with a piece's middle
// beyond an edge may come back moved onto the board, whole; nothing else may move but a piece
// lifted out of the bottom band.
TEST(BoardMoves, SamePlacesLetsOnlyAGroupHangingBeyondAnEdgeComeBackMovedWhole) {
    Board before = lastPieceUnderTheGroup();
    for (e2e::Piece& p : before.pieces)
        if (p.group == 3)
            p.x -= 200; // piece (2,1)'s middle now lies beyond the left edge
    auto shifted = [&before](auto change) {
        std::vector<e2e::Piece> after = before.pieces;
        for (e2e::Piece& p : after)
            change(p);
        return after;
    };
    struct Case {
        char const* name;
        std::vector<e2e::Piece> after;
        bool same;
    };
    Case const cases[] = {
        {"unchanged", before.pieces, true},
        {"the hanging group moved onto the board whole", shifted([](e2e::Piece& p) {
             if (p.group == 3) {
                 p.x += 300;
                 p.y += 50;
             }
         }),
         true},
        {"the hanging group moved apart", shifted([](e2e::Piece& p) {
             if (p.group == 3)
                 p.x += p.row == 2 && p.column == 1 ? 310 : 300;
         }),
         false},
        {"the hanging group moved but still beyond the edge",
         shifted([](e2e::Piece& p) { p.x -= p.group == 3 ? 10 : 0; }), false},
        {"a group on the board moved", shifted([](e2e::Piece& p) { p.x += p.group == 0 ? 5 : 0; }),
         false},
    };
    for (Case const& c : cases) {
        std::string why;
        EXPECT_EQ(moves().samePlaces(before.pieces, c.after, before, why), c.same)
            << c.name << ": " << why;
    }
}

} // namespace
