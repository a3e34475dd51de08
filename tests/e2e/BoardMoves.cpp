#include "tests/e2e/BoardMoves.h"

namespace e2e {
namespace {

// The picture preview's place at the top left of the board.
constexpr int kPreviewWidth = 260;
constexpr int kPreviewHeight = 200;

int centreX(Board const& b, Piece const& p) {
    return p.x + b.margin + b.cellWidth / 2;
}

int centreY(Board const& b, Piece const& p) {
    return p.y + b.margin + b.cellHeight / 2;
}

} // namespace

bool BoardMoves::reachable(Board const& b, size_t index) const {
    Piece const& p = b.pieces[index];
    int const x = centreX(b, p), y = centreY(b, p);
    if (x < 4 || y < 4 || x >= w - 4 || y >= h - band)
        return false;
    if (x < kPreviewWidth && y < kPreviewHeight)
        return false;
    int const spriteW = b.cellWidth + 2 * b.margin, spriteH = b.cellHeight + 2 * b.margin;
    for (size_t j = index + 1; j < b.pieces.size(); ++j) {
        Piece const& q = b.pieces[j];
        if (x >= q.x && x < q.x + spriteW && y >= q.y && y < q.y + spriteH)
            return false;
    }
    return true;
}

bool BoardMoves::fits(Board const& b, int group, int dx, int dy, Piece const& grab) const {
    int const x = centreX(b, grab) + dx, y = centreY(b, grab) + dy;
    if (x < 4 || y < 4 || x >= w - 4 || y >= h - band)
        return false;
    for (Piece const& p : b.pieces) {
        if (p.group != group)
            continue;
        int const left = p.x + b.margin + dx, top = p.y + b.margin + dy;
        if (left < 0 || top < 0 || left + b.cellWidth > w || top + b.cellHeight > h - band)
            return false;
    }
    return true;
}

std::optional<Move> BoardMoves::join(Board const& b) const {
    static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (size_t i = b.pieces.size(); i-- > 0;) {
        if (!reachable(b, i))
            continue;
        Piece const& grab = b.pieces[i];
        for (Piece const& m : b.pieces) {
            if (m.group != grab.group)
                continue;
            for (auto const& step : kSteps) {
                Piece const* q = b.at(m.row + step[0], m.column + step[1]);
                if (q == nullptr || q->group == grab.group)
                    continue;
                int const dx = q->x - step[1] * b.cellWidth - m.x;
                int const dy = q->y - step[0] * b.cellHeight - m.y;
                if (fits(b, grab.group, dx, dy, grab))
                    return Move{grab, dx, dy};
            }
        }
    }
    return std::nullopt;
}

std::optional<Move> BoardMoves::toMiddle(Board const& b) const {
    for (size_t i = b.pieces.size(); i-- > 0;) {
        if (!reachable(b, i))
            continue;
        Piece const& grab = b.pieces[i];
        return Move{grab, w / 2 - centreX(b, grab), (h - band) / 2 - centreY(b, grab)};
    }
    return std::nullopt;
}

bool BoardMoves::samePlaces(std::vector<Piece> const& before, std::vector<Piece> const& after,
                            Board const& cells, int height, int bottomBand, std::string& why) {
    if (before.size() != after.size()) {
        why = std::to_string(before.size()) + " pieces before, " + std::to_string(after.size()) +
              " after";
        return false;
    }
    for (size_t i = 0; i < before.size(); ++i) {
        Piece const& a = before[i];
        Piece const& b = after[i];
        bool const lifted = centreY(cells, a) >= height - bottomBand && b.y < a.y && b.x == a.x;
        if (a.row != b.row || a.column != b.column || a.group != b.group || a.turns != b.turns ||
            ((a.x != b.x || a.y != b.y) && !lifted)) {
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
