#pragma once

#include "core/Object.h"
#include "core/ObjectArray.h"
#include "game/Side.h"

#include <cstdint>

namespace jigsaw {

// One puzzle piece: its cell in the grid, its rotation, its four sides and the corner jitter
// that it gave to its own bottom-right corner. The statics hold the cell size and the cut
// parameters that follow from it, and the grid of the current puzzle.
//
// Ownership: a new piece belongs to its creator with one reference; the constructor stores it
// in gPieces, which holds one reference of its own until setPuzzleSize or releasePieces.
//
// Threads: the statics and the grid are shared by the piece thread (cutting a new puzzle,
// rebuilding a saved one) and the input thread (the cut preview). Their callers hold the
// board's canvas lock while they change the cell size or build pieces; nothing here locks.
// Every draw is lang::rand on the calling thread, whose state belongs to that thread, so a
// preview never disturbs a cut in progress (the draw order is in game/Side.h).
class PieceSprite : public lang::Object {
public:
    // A piece for the cell (row, column), counted from 1. When build is set and rotation is
    // allowed its rotation is drawn first ((lang::rand() % 4) x 90); then its sides are cut;
    // then it takes its place in the grid, releasing an earlier occupant. A cell outside the
    // grid, or a neighbour above or to the left that is missing, throws lang::Exception.
    PieceSprite(int row, int column, bool build);
    PieceSprite(PieceSprite const&) = delete;
    PieceSprite& operator=(PieceSprite const&) = delete;

    // Cuts the four sides and the corner jitter of the piece at (row, column), reading the
    // pieces above and to the left, which must have been built before.
    void initSides(int row, int column);

    int getRow() const { return row; }
    int getColumn() const { return column; }
    int getRotation() const { return rotation; }
    int getJitterX() const { return jitterX; }
    int getJitterY() const { return jitterY; }
    Side const& getTopSide() const { return sides[kTop]; }
    Side const& getRightSide() const { return sides[kRight]; }
    Side const& getBottomSide() const { return sides[kBottom]; }
    Side const& getLeftSide() const { return sides[kLeft]; }

    // The cell size and every cut parameter that follows from it, in this order: gWidth,
    // gHeight, the base and lobe parameters, the tolerances, gMaxLobe. The corner variability
    // stays: it follows the skew setting, applied again after a size change.
    static void setPieceSize(int w, int h);
    // Both join tolerances: max(7, gHeight / 11).
    static void calculateTolerance();

    // The piece at (row, column), or null when the cell lies outside the grid or is empty.
    static PieceSprite* getPiece(int row, int column);
    // Empties the grid and gives it rows x columns empty cells (negative counts as 0).
    static void setPuzzleSize(int rows, int columns);
    // Drops the grid's reference to every piece and empties every cell.
    static void releasePieces();

    static int getRows() { return gRows; }
    static int getCols() { return gCols; }
    static int getPieceWidth() { return gWidth; }
    static int getPieceHeight() { return gHeight; }
    static int getMaxLobe() { return gMaxLobe; }
    static int getMaxWidth() { return gWidth + 2 * gMaxLobe; }
    static int getMaxHeight() { return gHeight + 2 * gMaxLobe; }
    static int getWidthWithLobe() { return gWidth + gMaxLobe; }
    static int getHeightWithLobe() { return gHeight + gMaxLobe; }
    static bool getRotationAllowed() { return gRotationAllowed != 0; }
    static void setRotationAllowed(bool on) { gRotationAllowed = on ? 1 : 0; }

    bool typeof(char const* name) const override {
        return isName(name, type()) || Object::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "PieceSprite"; }

    static int32_t gWidth;
    static int32_t gHeight;
    static int32_t gMaxLobe;
    static int32_t gSlopTolerance;
    static int32_t gOverlapTolerance;
    static int32_t gRows;
    static int32_t gCols;
    // Column-major: the piece at (r, c) sits at r + (c - 1) x gRows - 1.
    static lang::ObjectArray gPieces;
    static uint8_t gRotationAllowed;

private:
    enum { kTop, kRight, kBottom, kLeft };

    // The grid index of a cell, or -1 outside the grid.
    static int indexOf(int row, int column);
    // The piece at (row, column), which the cut of another piece needs; throws when missing.
    static PieceSprite& neighbour(int row, int column);
    // The corner shift of one axis: two draws, zero when the corner variability is 0.
    static int drawJitter();
    // Moves the piece's bottom-right corner (the right side's last point and the bottom
    // side's first point) by (dx, dy).
    void moveCorner(int dx, int dy);

    int32_t row;
    int32_t column;
    int32_t rotation = 0;
    int32_t jitterX = 0;
    int32_t jitterY = 0;
    Side sides[4];
};

} // namespace jigsaw
