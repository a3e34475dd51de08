#pragma once

#include "core/ClassDecl.h"
#include "core/InputStream.h"
#include "core/OutputStream.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "core/String.h"
#include "game/Side.h"
#include "sprite/AnimateSprite.h"
#include "sprite/SpriteArray.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace window {
class Graphics;
class Image;
} // namespace window

namespace sprite {
class FancyContainer;
}

namespace jigsaw {

// One puzzle piece on the board: a one-frame sprite whose image is the puzzle picture cut along
// the piece's outline, with a bevelled rim, an anti-aliased edge, an optional drop shadow and a
// rotation in quarter turns. Its cell in the grid, its four sides and the corner jitter that it
// gave to its own bottom-right corner make the cut; pieces with equal group ids move as one.
//
// The sprite is the cell plus gMaxLobe on every side (square when rotation is allowed), with the
// cell's top-left corner at (gMaxLobe, gMaxLobe); it stays that size whatever its image's size.
// The statics hold the cell size and the cut parameters that follow from it, the puzzle
// picture and the grid of the current puzzle.
//
// Ownership: a new piece belongs to its creator with one reference; the constructor stores it
// in gPieces, which holds one reference of its own until setPuzzleSize or releasePieces. The
// piece owns its image and its unrotated image; gImage holds one reference to the picture.
//
// Threads: the statics and the grid are shared by the piece thread (new and saved puzzles) and
// the input thread (cut preview, drops, joins, turns with the keys). Their
// callers hold the board's canvas lock while they build or rebuild the grid, move or turn a
// group; nothing here takes that lock. A piece's own monitor guards the swap of its image in
// rotate (rotateGroup holds it for the whole turn) and drawShadow, so the main thread, which
// draws the redraws, never draws a half-installed image. Every draw is lang::rand on the calling
// thread, whose state belongs to that thread (the draw order is in game/Side.h).
class PieceSprite : public sprite::AnimateSprite {
public:
    TESS_CLASS(PieceSprite, AnimateSprite);

    // A piece for the cell (row, column), counted from 1. When build is set and rotation is
    // allowed its rotation is drawn first ((lang::rand() % 4) x 90); then its sides are cut;
    // with build set its image is made; then it takes its place in the grid, releasing an
    // earlier occupant. A cell outside the grid, or a neighbour above or to the left that is
    // missing, throws lang::Exception.
    PieceSprite(int row, int column, bool build);
    // One piece record of a saved puzzle (big-endian): x, y (16-bit), the group (one byte in
    // version 4, else 32-bit), row, column and rotation / 90 (one byte each), and in version 4
    // the four sides. A record that ends early, names a cell outside the grid or one already
    // taken, or a rotation above 3 (or any while rotation is not allowed) throws
    // lang::Exception "File error" before the grid is touched. The image stays empty.
    PieceSprite(io::InputStream& stream, int version);
    ~PieceSprite() override;
    PieceSprite(PieceSprite const&) = delete;
    PieceSprite& operator=(PieceSprite const&) = delete;

    // Cuts the four sides and the corner jitter of the piece at (row, column), reading the
    // pieces above and to the left, which must have been built before.
    void initSides(int row, int column);
    // After a saved puzzle's records are read, row by row: for version 5 and later the
    // dropped rotation draw and the cut of the sides; then the image when there is none.
    void completeInit(int version);
    // Writes the piece record (the version 5 and 6 form).
    void save(io::OutputStream& stream);

    // A new reference to the piece image for the current rotation; null without a puzzle
    // picture or when an image cannot be made.
    virtual window::Image* makeImage();
    // Drops both images and makes the image again from the current picture.
    virtual void setupImage();

    void drawSprite(window::Graphics& g) override;
    util::RectangleNM* getBounding() override;
    // A piece's tick is the animated sprite's, which does nothing unless the piece was stirred:
    // the board leaves its pieces out of its ticks while they rest.
    bool settles() const override { return true; }
    // The piece's shadow, 4 pixels down and right, at alpha balance 64.
    void drawShadow(window::Graphics& g);
    // The four sides as grey cut lines from (x, y), with the shared smoothness.
    void drawEdges(window::Graphics& g);
    // The box that drawEdges draws in: every side's control points (a curve stays inside
    // them), with a pixel around for the pen and one for rounding.
    util::RectangleNM getEdgeBounds() const;
    // The central three quarters of the sprite, around its centre.
    util::RectangleNM getActualBounds() const;

    int getRow() const { return row; }
    int getColumn() const { return column; }
    int getRotation() const { return rotation; }
    int getJitterX() const { return jitterX; }
    int getJitterY() const { return jitterY; }
    Side const& getTopSide() const { return sides[kTop]; }
    Side const& getRightSide() const { return sides[kRight]; }
    Side const& getBottomSide() const { return sides[kBottom]; }
    Side const& getLeftSide() const { return sides[kLeft]; }
    int getCenterX() const { return x + halfWidth; }
    int getCenterY() const { return y + halfHeight; }
    int getCenterDestX() const { return destX + halfWidth; }
    int getCenterDestY() const { return destY + halfHeight; }
    int getLeft() const { return x; }
    int getTop() const { return y; }
    // The cell step on screen for the current rotation: (w, h), (h, w), (-w, -h), (-h, -w).
    void getRotatedDimensions(int& dw, int& dh) const;
    int getGroup() const { return group; }
    bool isConnected() const { return connected != 0; }
    bool hasShadow() const { return shadow != 0; }
    void setHasShadow(bool on) { shadow = on ? 1 : 0; }
    // The image shown (null before it is made) and the rotation 0 image it is turned from.
    window::Image* getImage() const { return image.get(); }
    window::Image* getUnrotatedImage() const { return unrotated.get(); }

    // ---- groups; every operation walks the grid row by row, columns inside rows ----
    static void changeGroup(int from, int to);
    // This piece's whole group takes the other's group id.
    void add(PieceSprite& other);
    bool isInSameGroup(PieceSprite const& other) const { return group == other.group; }
    void calcConnected();
    int piecesInGroup() const;
    static bool allInOneGroup();
    bool isEdgePiece() const;
    bool isConnectedToEdge() const;
    void getGroupRange(int& firstColumn, int& firstRow, int& lastColumn, int& lastRow) const;
    static void moveGroupBy(int group, int dx, int dy);
    void moveGroupBy(int dx, int dy) { moveGroupBy(group, dx, dy); }
    void moveGroupTo(int nx, int ny) { moveGroupBy(group, nx - x, ny - y); }
    // Every piece of the group glides to its destination plus (dx, dy) in 4 steps.
    static void slideGroupBy(int group, int dx, int dy);
    static void bringGroupToFront(int group, sprite::FancyContainer& container);
    void bringGroupToFront(sprite::FancyContainer& container) {
        bringGroupToFront(group, container);
    }
    // Every other piece of this group goes right above `above`, in grid order.
    void moveBackTo(sprite::FancyContainer& container, PieceSprite& above);
    static void setGroupShadow(int group, bool on);
    void setGroupShadow(bool on) { setGroupShadow(group, on); }
    // A quarter turn about (px, py); the counter-clockwise turn is the exact inverse.
    void rotate(int px, int py, bool clockwise);
    void rotateGroup(int px, int py, bool clockwise);

    // ---- the join test ----
    bool fitsAbove(PieceSprite const& o) const { return column == o.column && o.row == row + 1; }
    bool fitsBelow(PieceSprite const& o) const { return column == o.column && row == o.row + 1; }
    bool fitsLeftOf(PieceSprite const& o) const { return row == o.row && o.column == column + 1; }
    bool fitsRightOf(PieceSprite const& o) const { return row == o.row && column == o.column + 1; }
    bool okToJoinTo(PieceSprite const& other) const;
    // The first piece of this group within the rows and columns given (rows outer) that may
    // join `other`.
    bool okToJoinGroupTo(PieceSprite const& other, PieceSprite*& found, int firstColumn,
                         int firstRow, int lastColumn, int lastRow) const;
    // Glides this piece's group so that this piece sits next to `other`, then merges the groups.
    void joinTo(PieceSprite& other);

    // The cell size and every cut parameter that follows from it, in this order: gWidth,
    // gHeight, the base and lobe parameters, the tolerances, gMaxLobe. The corner variability
    // stays: it follows the skew setting, applied again after a size change.
    static void setPieceSize(int w, int h);
    // Both join tolerances: max(7, gHeight / 11).
    static void calculateTolerance();

    // The pack's picture, scaled down smoothly to fit the box when it is larger in either
    // direction, its proportions kept; it becomes the puzzle picture. A pack or picture that
    // cannot be read, or a damaged picture (its data ends early), throws lang::Exception.
    static void start(lang::String const& path, int boxWidth, int boxHeight);
    // A pack's picture read and scaled as start (or startAgain, given the record's sizes)
    // would, not yet the puzzle picture.
    struct LoadedPicture {
        lang::String path;
        lang::Ref<window::Image> picture; // at its kept size
        int32_t width = 0;                // the pack picture's own size
        int32_t height = 0;
        uint32_t checksum = 0;
    };
    // Reads and scales it, touching nothing shared: any thread, and never under the canvas lock
    // (the read and the decode take long enough to hold up frames). Throws as start does.
    static LoadedPicture readPicture(lang::String const& path, int boxWidth, int boxHeight,
                                     int origWidth = 0, int origHeight = 0);
    // Makes a read picture the puzzle picture, as start does with the one it reads.
    static void usePicture(LoadedPicture const& loaded);
    // startAgain with these arguments would keep the puzzle picture and read nothing.
    static bool keepsPicture(lang::String const& path, int boxWidth, int boxHeight,
                             int origWidth = 0, int origHeight = 0);
    // As start, for a saved puzzle: when the pack's picture is still origWidth x origHeight
    // (the sizes its record holds; 0 when it holds none), it is scaled to exactly the box,
    // the size the puzzle was cut from, which fitting it again may miss by a pixel of
    // rounding. Keeps the puzzle picture when start last loaded it from the same pack at that
    // size: resuming the puzzle that the restart panel shows does not decode and scale its
    // picture again.
    static void startAgain(lang::String const& path, int boxWidth, int boxHeight, int origWidth = 0,
                           int origHeight = 0);
    // What a saved puzzle checks its pack against: the pack picture's own size and the
    // checksum of its bytes (SavedPuzzle::checksumOf).
    struct PictureIdentity {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t checksum = 0;
    };
    // The identity of the puzzle picture when it was read from that pack; none otherwise.
    static std::optional<PictureIdentity> knownPictureOf(lang::String const& path);
    // The identity of a picture read from its pack.
    static PictureIdentity identityOf(LoadedPicture const& loaded) {
        return {loaded.width, loaded.height, loaded.checksum};
    }
    // The checksum of the puzzle picture when it was loaded from a pack; none otherwise.
    static std::optional<uint32_t> getPictureChecksum() { return gImageChecksum; }
    // Holds the picture (null allowed), reloading its pixels when they were flushed.
    static void setPuzzleImage(window::Image* image);
    static window::Image* getPuzzleImage() { return gImage.get(); }
    // Whether a picture of w0 x h0 is scaled down for the box: larger in either direction.
    static bool exceedsBox(int w0, int h0, int boxWidth, int boxHeight) {
        return w0 > boxWidth || h0 > boxHeight;
    }
    // The kept size of a picture of w0 x h0 in the box: the picture itself when it fits, else
    // scaled by the smaller of the two ratios, each side at least 1.
    static void fitToBox(int w0, int h0, int boxWidth, int boxHeight, int& w, int& h);

    // The grid fields of a saved puzzle: the four picture sizes, rows, columns, gHeight, gWidth,
    // gMaxLobe (32-bit each) and the rotation option (one byte).
    static void saveGlobals(io::OutputStream& stream);
    // Reads them back (no picture sizes before version 6), sets the grid size and the
    // tolerances. Out-of-range values (rows or columns outside 1..255, a cell side below 2, a
    // negative margin, an outline mask beyond 16384 pixels, a picture size outside 1..16384)
    // or a stream that ends early throw lang::Exception "File error" and change nothing.
    static void loadGlobals(io::InputStream& stream, int version);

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
    static int getOrigWidth() { return gOrigWidth; }
    static int getOrigHeight() { return gOrigHeight; }
    static int getScaledWidth() { return gScaledWidth; }
    static int getScaledHeight() { return gScaledHeight; }
    static bool getRotationAllowed() { return gRotationAllowed != 0; }
    static void setRotationAllowed(bool on) { gRotationAllowed = on ? 1 : 0; }

    // The largest side of the 3x outline mask, the image limit.
    static constexpr int kMaxMaskSide = 16384;
    // The bevel's blend weight, out of the blitter's 128.
    static constexpr int kBevelBalance = 24;
    static constexpr int kShadowBalance = 64;
    static constexpr int kShadowOffset = 4;

    static int32_t gWidth;
    static int32_t gHeight;
    static int32_t gMaxLobe;
    static int32_t gSlopTolerance;
    static int32_t gOverlapTolerance;
    static int32_t gRows;
    static int32_t gCols;
    static int32_t gOrigWidth;
    static int32_t gOrigHeight;
    static int32_t gScaledWidth;
    static int32_t gScaledHeight;
    // Column-major: the piece at (r, c) sits at r + (c - 1) x gRows - 1.
    static sprite::SpriteArray gPieces;
    static uint8_t gRotationAllowed;
    static lang::Ref<window::Image> gImage;

private:
    // The pack that start last loaded the picture from, and that picture's own size.
    static lang::String gImagePath;
    static int32_t gImageWidth;
    static int32_t gImageHeight;
    static std::optional<uint32_t> gImageChecksum;

    // The size start or startAgain keeps of a w0 x h0 picture (see startAgain).
    static void keptSize(int w0, int h0, int boxWidth, int boxHeight, int origWidth, int origHeight,
                         int& w, int& h);

    enum { kTop, kRight, kBottom, kLeft };

    // What a piece record holds, read and checked before a piece is made from it.
    struct Record;
    static Record readRecord(io::InputStream& stream, int version);
    explicit PieceSprite(Record const& record);

    // Fields, size and group of a piece of the cell (row, column).
    void setUpCell();
    // Stores this piece in the grid, releasing an earlier occupant.
    void takeCell();
    // The image, keeping the sprite's own size. The box is marked for repainting: a piece placed
    // on the board before its image was made (a resume) would otherwise stay undrawn there.
    void installImage(lang::Ref<window::Image> newImage);
    // The pieces of one group, in grid order.
    template <class F>
    static void forGroup(int group, F f);
    template <class F>
    static void forEachPiece(F f);

    // The grid index of a cell, or -1 outside the grid.
    static int indexOf(int row, int column);
    // The piece at (row, column), which the cut of another piece needs; throws when missing.
    static PieceSprite& neighbour(int row, int column);
    // The corner shift of one axis: two draws, zero when the corner variability is 0.
    static int drawJitter();
    // Moves the piece's bottom-right corner (the right side's last point and the bottom
    // side's first point) by (dx, dy).
    void moveCorner(int dx, int dy);

    int32_t group = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    uint8_t shadow = 0;
    uint8_t connected = 0;
    int32_t row;
    int32_t column;
    int32_t rotation = 0;
    lang::Ref<window::Image> unrotated;
    int32_t jitterX = 0;
    int32_t jitterY = 0;
    Side sides[4];
};

} // namespace jigsaw
