#pragma once

#include "tests/e2e/PieceReading.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The moves a player makes to finish a puzzle, worked out from the piece report.
//
// A move holds a piece where the pointer reaches it: a point well inside its cell (where no tab
// is cut away) that no later piece can cover and that no gadget of the bottom bar or the
// picture preview lies over; it drags the piece's group by (dx, dy).
struct Move {
    Piece grab;
    int x = 0; // the point held, in the window
    int y = 0;
    int dx = 0;
    int dy = 0;
};

class BoardMoves {
public:
    // The board's size in the window, and the band at its bottom that the gadgets cover.
    BoardMoves(int width, int height, int bottomBand) : w(width), h(height), band(bottomBand) {}

    // A join: one piece of a reachable group brought next to its neighbour of another group,
    // the whole group staying on the board; the smallest such group is moved, so that large
    // ones stay where they were put. None when no reachable group has such a move.
    std::optional<Move> join(Board const& b) const;
    // A reachable group moved off pieces that it covers: after the move (and the drop, which
    // brings the group to the top) some piece of another group that no press could reach
    // before can be held. None when no such move fits.
    std::optional<Move> reveal(Board const& b) const;
    // The largest reachable group moved so that the whole picture, were it built around that
    // group, would lie in the middle of the board: every other piece then fits beside it.
    // None when it lies there already or cannot be moved there.
    std::optional<Move> centre(Board const& b) const;
    // A reachable group moved a long way across the board: it then lies on top, and pieces
    // that it covered come free. Turn n takes the n-th reachable group from the top (counting
    // round) to the n-th quarter of the board, so that turns one after another do not just move
    // one group to and fro.
    std::optional<Move> across(Board const& b, int n = 0) const;

    // Where the pointer can hold the piece at `index`; none when it is covered there.
    std::optional<std::pair<int, int>> grabPoint(Board const& b, size_t index) const;
    // Every such point, the middle of the cell first.
    std::vector<std::pair<int, int>> grabPoints(Board const& b, size_t index) const;
    // Two stacks of the same pieces agree: same order, cells and groups; same place, except
    // that a piece whose centre lay under the bottom band may have been lifted out of it, and
    // that a group with a piece whose centre lay beyond an edge of the board (a join can leave
    // one there) may have been brought onto it whole, as play that starts or resumes does.
    bool samePlaces(std::vector<Piece> const& before, std::vector<Piece> const& after,
                    Board const& cells, std::string& why) const;

private:
    bool beyondAnEdge(Board const& cells, Piece const& p) const;
    bool covered(Board const& b, size_t index, int x, int y) const;
    static size_t groupSize(Board const& b, int group);
    bool free(int x, int y) const;
    bool fits(Board const& b, int group, int dx, int dy, int x, int y) const;

    int w;
    int h;
    int band;
};

// The moves of a whole game, one after another: a join where one can be made, else a move that
// frees covered pieces. A board seen before means that the game did not leave the pieces where
// a move meant them to go (a drop pushed back from an edge, or stacked under another group):
// the next move is then one across the board, which differs each turn, so that two moves
// cannot undo each other for ever.
class JoinPlanner {
public:
    explicit JoinPlanner(BoardMoves moves) : m_moves(moves) {}
    // None when no piece can be held.
    std::optional<Move> next(Board const& b);

private:
    BoardMoves m_moves;
    int m_turn = 0;
    std::vector<std::vector<Piece>> m_seen;
};

} // namespace e2e
