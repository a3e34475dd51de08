/*
 * Chooses drag moves for an end-to-end jigsaw player and checks that a board read back after a
 * move kept its pieces where the game leaves them. Later pieces in a board's list lie on top.
 * grabPoints finds points inside a piece's cell that are in the free screen area and under no
 * later piece, and fits tests whether a group can be dragged by dx, dy while staying on the board
 * and ending with the pointer in the free area. JoinPlanner::next tries join (bring a group beside
 * a neighbour), then reveal (move a group so more pieces can be grabbed), then centre (put the
 * picture in the middle), then across. On a board it has seen before, it goes straight to across,
 * whose choice turns with the turn count. samePlaces compares two piece lists, allowing only the
 * moves the game itself makes.
 */
#include "tests/e2e/BoardMoves.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

namespace e2e {
namespace {

// The picture preview's place at the top left of the board.
constexpr int kPreviewWidth = 260;
constexpr int kPreviewHeight = 200;
// A move shorter than this would be a click, which picks a piece up to carry it.
constexpr int kShortestMove = 6;

int centreY(Board const& b, Piece const& p) {
    // Used both for grab points and, in samePlaces, to tell whether a piece lies in the bottom
    // band.
    return p.y + b.margin + b.cellHeight / 2;
}

// How far a piece's tabs reach beyond its cell, at most.
int tabReach(Board const& b) {
    // Example: 100 by 80 cells with margin 40 give min(40, 100 * 3 / 10) = 30; the margin caps the
    // result.
    return std::min(b.margin, std::max(b.cellWidth, b.cellHeight) * 3 / 10);
}

} // namespace

bool BoardMoves::free(int x, int y) const {
    // Keeps a 4-pixel border on the left, top and right, stops above the band at the bottom, and
    // excludes the preview rectangle at the top left.
    return x >= 4 && y >= 4 && x < w - 4 && y < h - band &&
           !(x < kPreviewWidth && y < kPreviewHeight);
}

bool BoardMoves::covered(Board const& b, size_t index, int x, int y) const {
    // Only pieces after index are checked, since they lie on top of it. Each is widened by the tab
    // reach on every side, so a point near a later neighbour's edge counts as covered.
    int const reach = tabReach(b);
    for (size_t j = index + 1; j < b.pieces.size(); ++j) {
        Piece const& q = b.pieces[j];
        int const left = q.x + b.margin - reach, top = q.y + b.margin - reach;
        if (x >= left && x < left + b.cellWidth + 2 * reach && y >= top &&
            y < top + b.cellHeight + 2 * reach)
            return true;
    }
    return false;
}

std::vector<std::pair<int, int>> BoardMoves::grabPoints(Board const& b, size_t index) const {
    Piece const& p = b.pieces[index];
    int const cx = p.x + b.margin + b.cellWidth / 2, cy = centreY(b, p);
    // The middle of the cell, then points toward its corners, in tenths of the cell: a
    // neighbour's tab cuts into the middle of an edge, never there.
    static constexpr int kOffsets[9][2] = {{0, 0},   {-2, -2}, {2, -2}, {-2, 2}, {2, 2},
                                           {-3, -3}, {3, -3},  {-3, 3}, {3, 3}};
    std::vector<std::pair<int, int>> out;
    for (auto const& o : kOffsets) {
        // With a 100-wide cell, offset -3 puts the point 30 pixels left of the centre. Points come
        // back in table order, so the first usable one is the nearest to the middle.
        int const x = cx + o[0] * b.cellWidth / 10, y = cy + o[1] * b.cellHeight / 10;
        if (free(x, y) && !covered(b, index, x, y))
            out.emplace_back(x, y);
    }
    return out;
}

// The first point grabPoints finds, or none when every candidate is outside the free area or
// covered.
std::optional<std::pair<int, int>> BoardMoves::grabPoint(Board const& b, size_t index) const {
    std::vector<std::pair<int, int>> const points = grabPoints(b, index);
    if (points.empty())
        return std::nullopt;
    return points.front();
}

bool BoardMoves::fits(Board const& b, int group, int dx, int dy, int x, int y) const {
    // The distance test is in total pixels along both axes, so dx 3 with dy 2 (5) is refused.
    if (std::abs(dx) + std::abs(dy) < kShortestMove || !free(x + dx, y + dy))
        return false;
    // A cell may stand a quarter of its size over an edge, as the game leaves a dropped group
    // there: a group that a join left over the top edge can still be joined where it lies.
    int const overW = b.cellWidth / 4, overH = b.cellHeight / 4;
    for (Piece const& p : b.pieces) {
        if (p.group != group)
            continue;
        int const left = p.x + b.margin + dx, top = p.y + b.margin + dy;
        // Unlike the other three sides, the bottom allows no overhang: a cell must end above the
        // band.
        if (left < -overW || top < -overH || left + b.cellWidth > w + overW ||
            top + b.cellHeight > h - band)
            return false;
    }
    return true;
}

// Scans from the top piece down and keeps the move for the smallest group found, so a single piece
// wins over a larger group, and on a tie the higher piece wins. For each grab point and each
// member with a neighbour from another group in the four directions, the shift puts the member in
// the cell beside that neighbour.
std::optional<Move> BoardMoves::join(Board const& b) const {
    static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    std::optional<Move> best;
    size_t bestSize = 0;
    for (size_t i = b.pieces.size(); i-- > 0;) {
        Piece const& grab = b.pieces[i];
        size_t const size = groupSize(b, grab.group);
        if (best && size >= bestSize)
            continue;
        // Each point that holds the piece: the pointer must also be free where the move ends
        // (not over the picture preview).
        for (auto const& [x, y] : grabPoints(b, i)) {
            for (Piece const& m : b.pieces) {
                // Once this group has a move, bestSize equals size, so its remaining members and
                // points are skipped.
                if (m.group != grab.group || (best && size >= bestSize))
                    continue;
                for (auto const& step : kSteps) {
                    Piece const* q = b.at(m.row + step[0], m.column + step[1]);
                    if (q == nullptr || q->group == grab.group)
                        continue;
                    // Example: for a neighbour to the right (step {0,1}), the member must end at
                    // q.x - cellWidth, so dx = q.x - cellWidth - m.x, and dy lines up the two
                    // rows.
                    int const dx = q->x - step[1] * b.cellWidth - m.x;
                    int const dy = q->y - step[0] * b.cellHeight - m.y;
                    if (fits(b, grab.group, dx, dy, x, y)) {
                        best = Move{grab, x, y, dx, dy};
                        bestSize = size;
                        break;
                    }
                }
            }
        }
    }
    return best;
}

// For each grabbable piece from the top down, tries shifts of up to 400 pixels in 100-pixel steps,
// smaller ones first on each axis. It returns the first shift after which more pieces of other
// groups can be grabbed than now. reachableOthers counts pieces, not groups.
std::optional<Move> BoardMoves::reveal(Board const& b) const {
    auto reachableOthers = [this](Board const& board, int group) {
        size_t n = 0;
        for (size_t i = 0; i < board.pieces.size(); ++i)
            n += board.pieces[i].group != group && grabPoint(board, i) ? 1 : 0;
        return n;
    };
    static constexpr int kSteps[] = {0, -100, 100, -200, 200, -300, 300, -400, 400};
    for (size_t i = b.pieces.size(); i-- > 0;) {
        std::optional<std::pair<int, int>> at = grabPoint(b, i);
        if (!at)
            continue;
        int const group = b.pieces[i].group;
        size_t const now = reachableOthers(b, group);
        for (int dy : kSteps) {
            for (int dx : kSteps) {
                if (!fits(b, group, dx, dy, at->first, at->second))
                    continue;
                // The board after the drop: the group moved and on top, in its order.
                Board after = b;
                after.pieces.clear();
                std::vector<Piece> moved;
                for (Piece p : b.pieces) {
                    if (p.group != group) {
                        after.pieces.push_back(p);
                        continue;
                    }
                    p.x += dx;
                    p.y += dy;
                    moved.push_back(p);
                }
                after.pieces.insert(after.pieces.end(), moved.begin(), moved.end());
                if (reachableOthers(after, group) > now)
                    return Move{b.pieces[i], at->first, at->second, dx, dy};
            }
        }
    }
    return std::nullopt;
}

// Keeps the largest grabbable group whose move fits, taking columns and rows as counted from 1.
// Example: grab at column 3, x = 500, cells 100 wide gives left = 500 - 200 = 300, the x that
// column 1 would have. Ties keep the first found, since an equal size is skipped.
std::optional<Move> BoardMoves::centre(Board const& b) const {
    std::optional<Move> best;
    size_t bestSize = 0;
    for (size_t i = b.pieces.size(); i-- > 0;) {
        std::optional<std::pair<int, int>> at = grabPoint(b, i);
        Piece const& grab = b.pieces[i];
        size_t const size = groupSize(b, grab.group);
        if (!at || (best && size <= bestSize))
            continue;
        // Where the picture's top left cell would lie, and where it should.
        int const left = grab.x - (grab.column - 1) * b.cellWidth;
        int const top = grab.y - (grab.row - 1) * b.cellHeight;
        int const wantLeft = (w - b.columns * b.cellWidth) / 2 - b.margin;
        int const wantTop = (h - band - b.rows * b.cellHeight) / 2 - b.margin;
        int const dx = wantLeft - left, dy = wantTop - top;
        if (fits(b, grab.group, dx, dy, at->first, at->second)) {
            best = Move{grab, at->first, at->second, dx, dy};
            bestSize = size;
        }
    }
    return best;
}

size_t BoardMoves::groupSize(Board const& b, int group) {
    size_t n = 0;
    for (Piece const& p : b.pieces)
        n += p.group == group ? 1 : 0;
    return n;
}

// The fallback move. It gathers every grabbable piece from the top down, then tries them starting
// at index n modulo their count, and tries the four quarter points starting at n modulo 4.
// Example: with 3 pieces and n = 4, pieces 1, 2, 0 are tried, each first toward quarters[0].
std::optional<Move> BoardMoves::across(Board const& b, int n) const {
    std::vector<size_t> reachable;
    std::vector<std::pair<int, int>> points;
    for (size_t i = b.pieces.size(); i-- > 0;) {
        if (std::optional<std::pair<int, int>> at = grabPoint(b, i)) {
            reachable.push_back(i);
            points.push_back(*at);
        }
    }
    if (reachable.empty())
        return std::nullopt;
    int const boardH = h - band;
    int const quarters[4][2] = {{w / 4, boardH / 4},
                                {w * 3 / 4, boardH * 3 / 4},
                                {w * 3 / 4, boardH / 4},
                                {w / 4, boardH * 3 / 4}};
    for (size_t k = 0; k < reachable.size(); ++k) {
        size_t const pick = (size_t(n) + k) % reachable.size();
        Piece const& grab = b.pieces[reachable[pick]];
        auto const [x, y] = points[pick];
        for (int q = 0; q < 4; ++q) {
            auto const& to = quarters[(n + q) % 4];
            // As far toward that quarter as the group fits.
            for (int part = 4; part >= 1; --part) {
                // Tries the full distance, then 3/4, 1/2 and 1/4 of it, so the longest shift that
                // fits is taken.
                int const dx = (to[0] - x) * part / 4, dy = (to[1] - y) * part / 4;
                if (fits(b, grab.group, dx, dy, x, y))
                    return Move{grab, x, y, dx, dy};
            }
        }
    }
    return std::nullopt;
}

std::optional<Move> JoinPlanner::next(Board const& b) {
    // The turn rises on every call, so across picks differently each time it is reached.
    int const turn = m_turn++;
    // m_seen keeps every board seen, so a repeated position skips join, reveal and centre: they
    // depend only on the board and would pick the same move again.
    bool const again = std::find(m_seen.begin(), m_seen.end(), b.pieces) != m_seen.end();
    m_seen.push_back(b.pieces);
    if (!again) {
        if (std::optional<Move> move = m_moves.join(b))
            return move;
        if (std::optional<Move> move = m_moves.reveal(b))
            return move;
        if (std::optional<Move> move = m_moves.centre(b))
            return move;
    }
    return m_moves.across(b, turn);
}

bool BoardMoves::beyondAnEdge(Board const& cells, Piece const& p) const {
    int const cx = p.x + cells.margin + cells.cellWidth / 2, cy = centreY(cells, p);
    // Judged by the cell centre against the whole window, band included.
    return cx < 0 || cy < 0 || cx >= w || cy >= h;
}

// Pieces are matched by their position in the two lists. Row, column, group and turns must not
// change. x and y may change only if the piece was lifted, meaning its centre was in the bottom
// band and it moved straight up, or brought on. A brought-on piece's group had a centre off screen
// before, the piece is on screen after, and it moved by the same shift as the first such piece of
// its group. why describes the first mismatch.
bool BoardMoves::samePlaces(std::vector<Piece> const& before, std::vector<Piece> const& after,
                            Board const& cells, std::string& why) const {
    if (before.size() != after.size()) {
        why = std::to_string(before.size()) + " pieces before, " + std::to_string(after.size()) +
              " after";
        return false;
    }
    std::set<int> mayMove;
    for (Piece const& p : before)
        if (beyondAnEdge(cells, p))
            mayMove.insert(p.group);
    std::map<int, std::pair<int, int>> shifts; // a group's move, as its first piece made it
    for (size_t i = 0; i < before.size(); ++i) {
        Piece const& a = before[i];
        Piece const& b = after[i];
        bool const lifted = centreY(cells, a) >= h - band && b.y < a.y && b.x == a.x;
        bool broughtOn = false;
        if (mayMove.count(a.group) && !beyondAnEdge(cells, b)) {
            std::pair<int, int> const shift{b.x - a.x, b.y - a.y};
            // Whole: every piece of the group by its first piece's shift.
            broughtOn = shifts.emplace(a.group, shift).first->second == shift;
        }
        if (a.row != b.row || a.column != b.column || a.group != b.group || a.turns != b.turns ||
            ((a.x != b.x || a.y != b.y) && !lifted && !broughtOn)) {
            why = "piece " + std::to_string(i) + " (" + std::to_string(a.row) + "," +
                  std::to_string(a.column) + ") was at " + std::to_string(a.x) + "," +
                  std::to_string(a.y) + " group " + std::to_string(a.group) + ", is at " +
                  std::to_string(b.x) + "," + std::to_string(b.y) + " group " +
                  std::to_string(b.group);
            return false;
        }
    }
    return true;
}

} // namespace e2e
