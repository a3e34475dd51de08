#pragma once

#include "core/Ref.h"
#include "game/Side.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace jigsaw {

class PieceSprite;

// The saved record of one puzzle in progress, as a value: every field of versions 4 to 6, read
// and checked whole before anything is applied, and written as version 6.
//
// Layout (big-endian; 16-bit fields signed, 32-bit fields signed unless marked):
//   version (1: 4, 5 or 6), kind (1: 1 in progress, 15 completed); a completed record is those
//   two bytes and the end mark 0x74. In progress: seed (4, unsigned; from version 5), rotation
//   allowed (1; from version 5), original and scaled picture width and height (4 each; version 6
//   only), rows, columns, cell height, cell width, margin (4 each), rotation allowed again (1),
//   base x, base y, corner variability, lobe height, lobe x, lobe y (4 each), cut style (1),
//   N (4), N piece records from the board's bottom child up, playing time in ms (4), end mark.
//   A piece record is x, y (2 each), group (4; one unsigned byte in version 4), row, column,
//   rotation / 90 (1 each), and in version 4 the four sides (top, right, bottom, left), each a
//   point count (1) and that many points of x and y (2 each).
//   After the end mark, a record may hold the checksum of the pack's picture (4, unsigned; see
//   pictureChecksum), so that a pack remade from another picture is not resumed with the old
//   cut; then it may hold the board's size (5: the byte kBoardSizeTag, width and height, 2
//   each), so that a resume on a board of that size leaves the groups as the player left them.
//   So an in-progress record ends with 0, 4, 5 or 9 bytes after its end mark, and nothing else;
//   records written before either have none and are resumed as they were. A completed record
//   may hold the same checksum after its end mark, so that its badge goes with a pack remade.
//
// Resuming (the board controller, on the piece thread):
//   1. parse the stored bytes; a refused record changes nothing (report `reason`, answer false);
//   2. from version 5, seed the board's generator with `seed` (util::Random::seed);
//   3. applyGlobals(): the rotation option, the grid fields (grid sized and emptied, join
//      tolerances) and the cut fields (with the variabilities of the saved cell size);
//   4. load the picture at the scaled size (PieceSprite::start);
//   5. for each i in order, under the canvas lock: makePiece(i), append it to the piece list and
//      add it to the board on top;
//   6. complete the pieces row by row (PieceSprite::completeInit(version)), then resize the
//      game area (every group comes wholly onto the board unless `boardSize` is the board's
//      own) and set the playing time from `elapsed`.
// Saving: under the canvas lock capture() the board (or use completedRecord()), then store
// write() outside the lock.
//
// A plain value used by one thread at a time. parse and write touch nothing outside the value;
// capture reads, and applyGlobals and makePiece set, the shared piece and cut statics, under the
// caller's canvas lock.
class SavedPuzzle {
public:
    static constexpr int kVersion = 6;
    static constexpr int kOldestVersion = 4;
    static constexpr int kInProgress = 1;
    static constexpr int kCompleted = 15;
    static constexpr uint8_t kEndMark = 0x74;
    // Rows and columns are one byte each in a piece record.
    static constexpr int kMaxRowsOrColumns = 255;
    static constexpr int64_t kMaxElapsed = INT32_MAX;
    // The first byte of the board's size after the end mark ("b").
    static constexpr uint8_t kBoardSizeTag = 0x62;
    static constexpr int kMaxBoardSide = INT16_MAX;

    // One side of a version 4 piece record.
    struct SideRecord {
        int count = 0;
        int16_t x[Side::kMaxPoints] = {};
        int16_t y[Side::kMaxPoints] = {};
    };
    struct PieceRecord {
        int16_t x = 0;
        int16_t y = 0;
        int32_t group = 0;
        int row = 0;
        int column = 0;
        int quarterTurns = 0;
        SideRecord sides[4]; // version 4 only
    };
    // The board a record was made on, in pixels.
    struct BoardSize {
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(BoardSize const&) const = default;
    };
    // What parse answers (below).
    struct Parsed;

    int version = kVersion;
    uint32_t seed = 0;
    bool rotationAllowed = false;
    // Version 6 only; older records keep the scaled size of the picture as it was chosen.
    int32_t origWidth = 0;
    int32_t origHeight = 0;
    int32_t scaledWidth = 0;
    int32_t scaledHeight = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t cellHeight = 0;
    int32_t cellWidth = 0;
    int32_t maxLobe = 0;
    int32_t baseX = 0;
    int32_t baseY = 0;
    int32_t cornerVariability = 0;
    int32_t lobeHeight = 0;
    int32_t lobeX = 0;
    int32_t lobeY = 0;
    CutStyleT style = kCutStraight;
    std::vector<PieceRecord> pieces;
    // Playing time in milliseconds; written clamped to 0 .. 2^31 - 1.
    int64_t elapsed = 0;
    // The checksum of the picture the puzzle was cut from; none in older records.
    std::optional<uint32_t> pictureChecksum;
    // The board the pieces lay on when the record was made; none in older records.
    std::optional<BoardSize> boardSize;

    // The checksum that a record keeps of a pack's picture: FNV-1a over its JPEG bytes.
    static uint32_t checksumOf(uint8_t const* data, size_t size);

    // Reads a whole in-progress record. Refused: fewer than 2 bytes, a version other than 4 to 6,
    // a kind other than 1 (a completed puzzle is not resumed), bytes missing, or left after the
    // end mark other than the picture's checksum and the board's size, rotation bytes other than
    // 0 or 1 or unequal, and anything problem() names.
    static Parsed parse(uint8_t const* data, size_t size);
    // Why the fields could not make a puzzle, or null when they can: rows or columns outside 1 to
    // 255, N other than rows x columns, a piece outside the grid or a cell twice, a cell below
    // 2 x 2, a negative margin, sprites too large for the piece masks, a quarter turn above 3 or
    // any without rotation, a style above 2, a cut value beyond Side::kMaxSavedValue, a side of
    // more than 8 points, version 6 picture sizes outside 1 to 16384 or scaled above original,
    // a negative playing time, a board side outside 1 to 32767.
    char const* problem() const;

    // The puzzle on the board: the grid and cut statics, and for each piece given (the board's
    // pieces from the bottom child up) where it is going (its glide's destination), its group,
    // cell and rotation; the checksum of the pack's picture, when it came from a pack; and the
    // board's size, when given. Version 6.
    static SavedPuzzle capture(uint32_t seed, std::vector<PieceSprite*> const& bottomUp,
                               int64_t elapsed, std::optional<BoardSize> boardSize = {});
    // The version 6 record of a completed puzzle: 06 0F 74, and the picture's checksum when
    // there is one.
    static std::vector<uint8_t> completedRecord(std::optional<uint32_t> pictureChecksum = {});
    // The checksum of the picture that a stored record, in progress or completed, was made on;
    // none when the record keeps none or is refused.
    static std::optional<uint32_t> pictureChecksumOf(uint8_t const* data, size_t size);
    // The version 6 bytes of the fields (a version 4 value loses its sides); N is the number of
    // piece records written. The picture's checksum follows the end mark when there is one, then
    // the board's size when there is one that parse accepts.
    std::vector<uint8_t> write() const;

    // Sets the rotation option (from version 5), the grid fields and the cut fields from an
    // accepted record, as PieceSprite::loadGlobals and Side::loadGlobals do.
    void applyGlobals() const;
    // The piece of record i, registered in its grid cell (after applyGlobals); its image is
    // left to completeInit. Belongs to the caller with one reference.
    lang::Ref<PieceSprite> makePiece(size_t i) const;
};

// What parse answers: the record, or why it was refused.
struct SavedPuzzle::Parsed {
    std::optional<SavedPuzzle> record;
    char const* reason = nullptr;
};

} // namespace jigsaw
