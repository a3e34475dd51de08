#include "game/PieceSprite.h"

#include "core/CRand.h"
#include "core/Exception.h"
#include "core/Ref.h"

#include <algorithm>

namespace jigsaw {

int32_t PieceSprite::gWidth = 64;
int32_t PieceSprite::gHeight = 48;
int32_t PieceSprite::gMaxLobe = 24;
int32_t PieceSprite::gSlopTolerance = 7;
int32_t PieceSprite::gOverlapTolerance = 7;
int32_t PieceSprite::gRows = 0;
int32_t PieceSprite::gCols = 0;
lang::ObjectArray PieceSprite::gPieces;
uint8_t PieceSprite::gRotationAllowed = 0;

PieceSprite::PieceSprite(int row, int column, bool build) : row(row), column(column) {
    int index = indexOf(row, column);
    if (index < 0)
        throw new lang::Exception("Piece outside the grid");
    if (build && getRotationAllowed())
        rotation = (lang::rand() % 4) * 90;
    initSides(row, column);

    // The cell takes a reference of its own; an earlier occupant goes once it is replaced.
    auto earlier = lang::adoptRef(gPieces[index]);
    gPieces[index] = lang::retainRef(this).detach();
}

int PieceSprite::indexOf(int row, int column) {
    if (row < 1 || row > gRows || column < 1 || column > gCols)
        return -1;
    int index = row + (column - 1) * gRows - 1;
    return index < gPieces.length() ? index : -1;
}

PieceSprite* PieceSprite::getPiece(int row, int column) {
    int index = indexOf(row, column);
    return index < 0 ? nullptr : static_cast<PieceSprite*>(gPieces[index]);
}

PieceSprite& PieceSprite::neighbour(int row, int column) {
    PieceSprite* piece = getPiece(row, column);
    if (piece == nullptr)
        throw new lang::Exception("Neighbour piece missing");
    return *piece;
}

void PieceSprite::setPuzzleSize(int rows, int columns) {
    releasePieces();
    gRows = std::max(rows, 0);
    gCols = std::max(columns, 0);
    gPieces.setSize(gRows * gCols);
    for (int i = 0; i < gPieces.length(); ++i)
        gPieces[i] = nullptr;
}

void PieceSprite::releasePieces() {
    for (int i = 0; i < gPieces.length(); ++i) {
        // The cell is emptied first: a piece that goes finds no grid entry naming it.
        auto piece = lang::adoptRef(gPieces[i]);
        gPieces[i] = nullptr;
    }
}

void PieceSprite::setPieceSize(int w, int h) {
    gWidth = w;
    gHeight = h;
    Side::gBaseX = w / 16;
    Side::gBaseY = -(h / 4);
    Side::gBaseVariability = Side::baseVariabilityFor(w);
    // The constant is the double just above 11/15, so this is (11 x m) / 15 - 1 for m >= 2.
    Side::gLobeHeight = int32_t(0.7333333333333334 * double(std::min(w, h)) - 1);
    Side::gLobeX = w / 2;
    Side::gLobeY = h / 3;
    Side::gLobeVariability = Side::lobeVariabilityFor(h);
    calculateTolerance();
    gMaxLobe = h / 2 + 1;
}

void PieceSprite::calculateTolerance() {
    gSlopTolerance = gOverlapTolerance = std::max(7, gHeight / 11);
}

int PieceSprite::drawJitter() {
    int v = Side::gCornerVariability;
    if (v != 0)
        return Side::randomShift(v);
    // The draws are made all the same, so that the skew does not change the sequence.
    lang::rand();
    lang::rand();
    return 0;
}

void PieceSprite::moveCorner(int dx, int dy) {
    sides[kRight].adjustBezierPoints(0, 0, dx, dy);
    sides[kBottom].adjustBezierPoints(dx, dy, 0, 0);
}

void PieceSprite::initSides(int row, int column) {
    int const lastRow = gRows, lastColumn = gCols;
    Side& top = sides[kTop];
    Side& right = sides[kRight];
    Side& bottom = sides[kBottom];
    Side& left = sides[kLeft];

    if (row == 1)
        top.calculateEdge(gWidth, gHeight, gMaxLobe, gMaxLobe, 0);
    else
        top.copyBezierPoints(neighbour(row - 1, column).sides[kBottom], 0);

    if (column == lastColumn) {
        right.calculateEdge(gWidth, gHeight, gMaxLobe, gMaxLobe, 90);
    } else {
        right.calculateBezierPoints(gWidth, gHeight, gMaxLobe, gMaxLobe, 90);
        // The top-right corner is the bottom-right corner of the piece above, as it moved it.
        if (row > 1) {
            PieceSprite const& above = neighbour(row - 1, column);
            right.adjustBezierPoints(above.jitterX, above.jitterY, 0, 0);
        }
    }

    if (column == 1)
        left.calculateEdge(gWidth, gHeight, gMaxLobe, gMaxLobe, 270);
    else
        left.copyBezierPoints(neighbour(row, column - 1).sides[kRight], 270);

    if (row == lastRow) {
        bottom.calculateEdge(gWidth, gHeight, gMaxLobe, gMaxLobe, 180);
    } else {
        bottom.calculateBezierPoints(gWidth, gHeight, gMaxLobe, gMaxLobe, 180);
        // The bottom-left corner is the bottom-right corner of the piece to the left.
        if (column > 1) {
            PieceSprite const& before = neighbour(row, column - 1);
            bottom.adjustBezierPoints(0, 0, before.jitterX, before.jitterY);
        }
    }

    // The bottom-right corner moves only inside the grid; a border corner keeps the border
    // straight, though its draws are made all the same.
    jitterX = 0;
    jitterY = 0;
    if (column < lastColumn) {
        int m = drawJitter();
        if (row != lastRow) {
            moveCorner(m, 0);
            jitterX = m;
        }
    }
    if (row < lastRow) {
        int m = drawJitter();
        if (column != lastColumn) {
            moveCorner(0, m);
            jitterY = m;
        }
    }
}

} // namespace jigsaw
