#pragma once

#include "tests/e2e/PieceReading.h"

#include <optional>
#include <string>

namespace e2e {

// The moves a player makes to finish a puzzle, worked out from the piece report.
//
// A move holds a piece that the pointer can reach (no later piece's sprite and no gadget of the
// bottom bar or the picture preview over its cell's centre) and drags its group by (dx, dy).
struct Move {
    Piece grab;
    int dx = 0;
    int dy = 0;
};

class BoardMoves {
public:
    // The board's size in the window, and the band at its bottom that the gadgets cover.
    BoardMoves(int width, int height, int bottomBand) : w(width), h(height), band(bottomBand) {}

    // A join: one piece of a reachable group brought next to its neighbour of another group,
    // the whole group staying on the board. None when no reachable group has such a move.
    std::optional<Move> join(Board const& b) const;
    // The topmost reachable piece's group brought to the middle of the board (to get it out
    // of a corner where no join fits).
    std::optional<Move> toMiddle(Board const& b) const;

    bool reachable(Board const& b, size_t index) const;
    // Two stacks of the same pieces agree: same order, cells and groups; same place, except
    // that a piece whose centre lay under the bottom band may have been lifted out of it.
    static bool samePlaces(std::vector<Piece> const& before, std::vector<Piece> const& after,
                           Board const& cells, int height, int bottomBand, std::string& why);

private:
    bool fits(Board const& b, int group, int dx, int dy, Piece const& grab) const;

    int w;
    int h;
    int band;
};

} // namespace e2e
