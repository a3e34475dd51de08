#pragma once

#include "core/InputStream.h"
#include "core/OutputStream.h"
#include "core/tagPOINT.h"

#include <cstdint>

// The generator contract of the cut.
//
// A puzzle's shapes are a pure function of the cut parameters and of the calling thread's
// lang::rand sequence; saved puzzles keep only the seed and are rebuilt by replaying the cut,
// and the cut preview shows the same shapes for the same settings. So the number and order of
// draws below are part of the saved format and must never change:
// - every draw is lang::rand() on the calling thread (each thread has its own state);
// - a side between two pieces draws its sign first, one value, in the straight style too;
// - a point added with variability 0 draws nothing, a shifted one four values: x size, x sign,
//   y size, y sign;
// - a piece draws jitter x (column < C) and jitter y (row < R) as two values each, also when the
//   corner variability is 0 and when the value is then zeroed in the last row or column;
// - top and left sides are copies or straight edges and never draw;
// - per piece, in this order: the rotation (built with its image and rotation allowed), the
//   right side (column < C), the bottom side (row < R), jitter x, jitter y;
// - pieces are built row by row, columns inside rows, and util::Random::seed is the only
//   seeding: srand on the calling thread and the draws that it discards.
// With both variabilities non-zero an inner piece of a tabbed cut takes 46 draws and one of a
// straight cut 6 (one more each with the rotation draw).

namespace jigsaw {

// The cut style, one byte in saved puzzles. Any non-zero style makes tabbed sides; jagged
// differs from smooth only in how smoothly the curves are drawn.
enum CutStyleT : uint8_t {
    kCutStraight = 0,
    kCutSmooth = 1,
    kCutJagged = 2,
};

// One side of a piece: the control points of one Bezier curve (degree count - 1), relative to
// the side's anchor in the piece's cell: the top-left corner for the top and left sides, the
// top-right corner for the right side, the bottom-left corner for the bottom side. Taken top,
// right, bottom, left, the four sides trace the cell's outline clockwise.
//
// A side is built along its own length from (0, 0) to (c, 0), the second coordinate across it,
// and each point is mapped into the piece's frame by the orientation as it is added.
//
// Threads: a plain value, used by one thread at a time. The cut parameters below are shared by
// the piece thread (new and saved puzzles) and the input thread (the cut preview); their
// callers serialise them with the board's canvas lock. Nothing here locks.
class Side {
public:
    static constexpr int kMaxPoints = 8;
    // Cut parameters read from a saved puzzle lie within this magnitude: no cell within the
    // picture size limit gives more, and larger values overflow the points and the outline.
    static constexpr int32_t kMaxSavedValue = 16384;

    Side() = default;

    // Appends (x, y), mapped by the orientation; with a variability v other than 0 the stored
    // point then moves by 1 to |v| pixels in each axis (four draws). A ninth point is dropped.
    void addPoint(int x, int y, int variability);
    // A new side between two pieces: one sign draw, then two points (straight style) or seven
    // with the tab. a and b are not used.
    void calculateBezierPoints(int width, int height, int a, int b, int orientation);
    // A straight side on the puzzle's border; no draw. a and b are not used.
    void calculateEdge(int width, int height, int a, int b, int orientation);
    // This side becomes the shared side of a neighbour: other's points in reverse order, as
    // they are stored (not mapped again), with the given orientation.
    void copyBezierPoints(Side const& other, int orientation);
    // Moves the first point by (dx0, dy0) and the last by (dx1, dy1); nothing without points.
    void adjustBezierPoints(int dx0, int dy0, int dx1, int dy1);

    tagPOINT const* getBezierPoints() const { return points; }
    int getBezierCount() const { return count; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getOrientation() const { return orientation; }

    // Reads one side of a version 4 saved puzzle: a count byte, then count points of signed
    // 16-bit x and y; width and height become the current cell size. A count above 8 or a
    // stream that ends early throws lang::Exception "File error" and leaves the side as it was.
    void load(io::InputStream& stream);

    static void setStyle(CutStyleT style) { gStyle = style; }
    // Called when a new puzzle picture is set; nothing depends on the picture yet.
    static void start() {}

    // The cut fields of a saved puzzle: gBaseX, gBaseY, gCornerVariability, gLobeHeight,
    // gLobeX, gLobeY as signed 32-bit big-endian values, then gStyle as one byte.
    static void saveGlobals(io::OutputStream& stream);
    // Reads them back (version is not used). A stream that ends early, a style above 2 or a
    // value beyond kMaxSavedValue throws lang::Exception "File error" and changes nothing.
    // The base and lobe variabilities, which the record lacks, are set from the cell size that
    // the grid's fields (read just before) hold, so the rebuild gives the saved puzzle's cut.
    static void loadGlobals(io::InputStream& stream, int version);

    // The corner variability for a skew setting (0 none, 1 some, 2 more), a style and a cell
    // height: 0 for skew 0; otherwise h / 2 - 3 straight or h / 4 - 2 tabbed (0 for an unknown
    // style), halved for skew 1. Tiny cells give negative values, which the cut takes as their
    // magnitude.
    static int skewVariability(int skew, int style, int cellHeight);

    // The base and lobe variabilities that a cell size gives.
    static int baseVariabilityFor(int cellWidth);
    static int lobeVariabilityFor(int cellHeight);

    // A random shift of 1 to |variability| pixels with a random sign: two draws, the size
    // (rand() % variability + 1, C's remainder) and then the sign (odd: negative). variability
    // must not be 0.
    static int randomShift(int variability);

    static CutStyleT gStyle;
    static int32_t gBaseX;
    static int32_t gBaseY;
    static int32_t gBaseVariability;
    static int32_t gLobeHeight;
    static int32_t gLobeX;
    static int32_t gLobeY;
    static int32_t gLobeVariability;
    static int32_t gCornerVariability;

private:
    // The length of the side along its own frame: the width across, the height down.
    int length() const;

    tagPOINT points[kMaxPoints] = {};
    int32_t count = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t orientation = 0;
};

} // namespace jigsaw
