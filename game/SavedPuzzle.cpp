/*
 * Converts one saved puzzle between its stored bytes and a SavedPuzzle value, and back again.
 * parse reads through a Cursor that never reads past the end. It then vets the grid, cut and piece
 * fields with the check helpers, and problem() runs those same helpers again on the whole value.
 * write and the put helpers emit the version 6 layout. applyGlobals and makePiece re-serialise
 * fields in the record's own version, so the stream loaders of PieceSprite and Side set the shared
 * statics. capture reads those statics from the board, and pictureChecksumOf accepts a bare
 * completed record without parsing it.
 */
#include "game/SavedPuzzle.h"

#include "core/ByteArrayInputStream.h"
#include "game/PieceSprite.h"

#include <algorithm>

namespace jigsaw {

namespace {

using Bytes = std::vector<uint8_t>;

// Reads big-endian fields from a byte range; past the end it answers 0 and remembers it, so a
// parse reads on and judges once.
class Cursor {
public:
    Cursor(uint8_t const* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t bytes(int n) {
        // The subtraction cannot wrap because m_pos never passes m_size. With 3 bytes left, a
        // 4-byte read jumps to the end, marks the cursor short and answers 0.
        if (m_size - m_pos < size_t(n)) {
            m_pos = m_size;
            m_short = true;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | m_data[m_pos++];
        return v;
    }
    int byte() { return int(bytes(1)); }
    // Truncating to 16 bits makes the value signed: FF FE reads as -2.
    int16_t i16() { return int16_t(bytes(2)); }
    int32_t i32() { return int32_t(bytes(4)); }
    bool ranShort() const { return m_short; }
    bool atEnd() const { return m_pos == m_size; }
    size_t left() const { return m_size - m_pos; }

private:
    uint8_t const* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_short = false;
};

void putByte(Bytes& b, int v) {
    b.push_back(uint8_t(v));
}
void putShort(Bytes& b, int v) {
    b.push_back(uint8_t(uint32_t(v) >> 8));
    b.push_back(uint8_t(v));
}
void putInt(Bytes& b, int64_t v) {
    // Only the low 32 bits are kept, high byte first.
    for (int shift : {24, 16, 8, 0})
        b.push_back(uint8_t(uint32_t(v) >> shift));
}

// The piece grid's fields in the layout of a version.
void putGrid(Bytes& b, SavedPuzzle const& s, int version) {
    // The picture sizes come first and exist only from version 6, so an older record's fields
    // start at rows.
    if (version >= 6)
        for (int32_t v : {s.origWidth, s.origHeight, s.scaledWidth, s.scaledHeight})
            putInt(b, v);
    // Cell height comes before cell width. parse reads the fields in this same order.
    for (int32_t v : {s.rows, s.columns, s.cellHeight, s.cellWidth, s.maxLobe})
        putInt(b, v);
    // The second rotation byte. write puts the first one before the grid.
    putByte(b, s.rotationAllowed ? 1 : 0);
}

void putCut(Bytes& b, SavedPuzzle const& s) {
    for (int32_t v : {s.baseX, s.baseY, s.cornerVariability, s.lobeHeight, s.lobeX, s.lobeY})
        putInt(b, v);
    putByte(b, s.style);
}

void putPiece(Bytes& b, SavedPuzzle::PieceRecord const& p, int version) {
    putShort(b, p.x);
    putShort(b, p.y);
    // A version 4 record keeps the group in one byte, so only its low 8 bits survive.
    if (version == 4)
        putByte(b, p.group);
    else
        putInt(b, p.group);
    putByte(b, p.row);
    putByte(b, p.column);
    putByte(b, p.quarterTurns);
    // Only version 4 records carry the sides. Later versions leave the sides to be rebuilt from
    // the cut fields.
    if (version == 4)
        for (auto const& side : p.sides) {
            putByte(b, side.count);
            for (int i = 0; i < side.count; ++i) {
                putShort(b, side.x[i]);
                putShort(b, side.y[i]);
            }
        }
}

// Position, group, cell and turns of a version 5 or 6 record; version 4 adds the sides.
constexpr size_t kMinPieceBytes = 11;
// The four bytes of the picture's checksum after the end mark.
constexpr size_t kChecksumBytes = 4;
// The tag, width and height.
constexpr size_t kBoardSizeBytes = 5;

// A board side must fit the signed 16-bit field write gives it.
bool boardSideFits(int32_t v) {
    return v >= 1 && v <= SavedPuzzle::kMaxBoardSide;
}

// What follows the end mark: nothing, the picture's checksum, the board's size, or both in that
// order; the lengths tell them apart, and the size's tag keeps other bytes out. Answers false
// for anything else.
bool readTrailer(Cursor& in, SavedPuzzle& s) {
    // With 9 left, 4 go to the checksum and the 5 that remain to the size. With 5 left, only the
    // size is read. With 4 left, only the checksum is read. With 7 left, nothing is read and the
    // record is refused.
    size_t const left = in.left();
    if (left == kChecksumBytes || left == kChecksumBytes + kBoardSizeBytes)
        s.pictureChecksum = in.bytes(int(kChecksumBytes));
    if (in.left() == kBoardSizeBytes) {
        if (in.byte() != SavedPuzzle::kBoardSizeTag)
            return false;
        SavedPuzzle::BoardSize size;
        size.width = in.i16();
        size.height = in.i16();
        s.boardSize = size;
    }
    return in.atEnd();
}

SavedPuzzle::PieceRecord readPiece(Cursor& in, int version) {
    SavedPuzzle::PieceRecord p;
    p.x = in.i16();
    p.y = in.i16();
    // The group has the same width here as putPiece gives it for the version.
    p.group = version == 4 ? in.byte() : in.i32();
    p.row = in.byte();
    p.column = in.byte();
    p.quarterTurns = in.byte();
    if (version == 4)
        for (auto& side : p.sides) {
            side.count = in.byte();
            // A longer side is refused by problem(); its points are skipped to keep the reading
            // in step, which the refusal makes moot.
            for (int i = 0; i < side.count; ++i) {
                int16_t x = in.i16(), y = in.i16();
                if (i < Side::kMaxPoints) {
                    side.x[i] = x;
                    side.y[i] = y;
                }
            }
        }
    return p;
}

// Checked before any piece is read: parse relies on it to bound rows × columns at 255 × 255.
char const* gridProblem(SavedPuzzle const& s) {
    auto inGrid = [](int32_t n) { return n >= 1 && n <= SavedPuzzle::kMaxRowsOrColumns; };
    if (!inGrid(s.rows) || !inGrid(s.columns))
        return "rows or columns outside 1 to 255";
    // The outline mask is drawn at three times the sprite's size and must stay an image.
    auto mask = [&s](int32_t cell) { return 3 * (int64_t(cell) + 2 * int64_t(s.maxLobe)); };
    if (s.cellWidth < 2 || s.cellHeight < 2 || s.maxLobe < 0)
        return "cell below 2 x 2 or negative margin";
    if (mask(s.cellWidth) > PieceSprite::kMaxMaskSide ||
        mask(s.cellHeight) > PieceSprite::kMaxMaskSide)
        return "pieces too large";
    if (s.version >= 6) {
        for (int32_t v : {s.origWidth, s.origHeight, s.scaledWidth, s.scaledHeight})
            if (v < 1 || v > PieceSprite::kMaxMaskSide)
                return "picture size outside 1 to 16384";
        if (s.scaledWidth > s.origWidth || s.scaledHeight > s.origHeight)
            return "scaled picture larger than the original";
    }
    return nullptr;
}

char const* cutProblem(SavedPuzzle const& s) {
    for (int32_t v : {s.baseX, s.baseY, s.cornerVariability, s.lobeHeight, s.lobeX, s.lobeY})
        if (v < -Side::kMaxSavedValue || v > Side::kMaxSavedValue)
            return "cut value out of range";
    if (s.style > kCutJagged)
        return "unknown cut style";
    return nullptr;
}

char const* piecesProblem(SavedPuzzle const& s) {
    // The count is checked first, so that every cell index below falls inside taken.
    if (int64_t(s.pieces.size()) != int64_t(s.rows) * s.columns)
        return "piece count other than rows x columns";
    std::vector<bool> taken(size_t(s.rows) * size_t(s.columns), false);
    for (auto const& p : s.pieces) {
        if (p.row < 1 || p.row > s.rows || p.column < 1 || p.column > s.columns)
            return "piece outside the grid";
        // Row-major from 1: row 2, column 3 of 4 columns is cell 1 × 4 + 2 = 6.
        size_t const cell = size_t(p.row - 1) * size_t(s.columns) + size_t(p.column - 1);
        if (taken[cell])
            return "two pieces in one cell";
        taken[cell] = true;
        if (p.quarterTurns < 0 || p.quarterTurns > 3 || (p.quarterTurns != 0 && !s.rotationAllowed))
            return "bad piece rotation";
        if (s.version == 4)
            for (auto const& side : p.sides)
                if (side.count < 0 || side.count > Side::kMaxPoints)
                    return "side of more than 8 points";
    }
    return nullptr;
}

} // namespace

// Every field is read before any of them is judged; only a complete, consistent value is returned.
SavedPuzzle::Parsed SavedPuzzle::parse(uint8_t const* data, size_t size) {
    if (size < 2)
        return {std::nullopt, "record too short"};
    SavedPuzzle s;
    s.version = data[0];
    if (s.version < kOldestVersion || s.version > kVersion)
        return {std::nullopt, "unknown version"};
    if (data[1] == kCompleted)
        return {std::nullopt, "puzzle completed"};
    if (data[1] != kInProgress)
        return {std::nullopt, "unknown kind"};
    // The cursor starts past the version and kind bytes.
    Cursor in(data + 2, size - 2);
    // Stays -1 before version 5, so only the single rotation byte is checked.
    int firstRotation = -1;
    if (s.version >= 5) {
        s.seed = in.bytes(4);
        firstRotation = in.byte();
    }
    if (s.version >= 6)
        for (int32_t* v : {&s.origWidth, &s.origHeight, &s.scaledWidth, &s.scaledHeight})
            *v = in.i32();
    for (int32_t* v : {&s.rows, &s.columns, &s.cellHeight, &s.cellWidth, &s.maxLobe})
        *v = in.i32();
    int const rotation = in.byte();
    for (int32_t* v : {&s.baseX, &s.baseY, &s.cornerVariability, &s.lobeHeight, &s.lobeX, &s.lobeY})
        *v = in.i32();
    int const style = in.byte();
    int32_t const n = in.i32();
    // A short header is reported as such, before its zeros are judged as field values.
    if (in.ranShort())
        return {std::nullopt, "record cut short"};
    if (rotation > 1 || (firstRotation >= 0 && firstRotation != rotation))
        return {std::nullopt, "bad rotation bytes"};
    s.rotationAllowed = rotation != 0;
    s.style = CutStyleT(std::min(style, 255));
    if (char const* why = gridProblem(s))
        return {std::nullopt, why};
    // Checked before the records are read, so that N never sizes anything.
    if (int64_t(n) != int64_t(s.rows) * s.columns)
        return {std::nullopt, "piece count other than rows x columns"};
    // No more records than the bytes left can hold: the shortest takes 11 bytes.
    s.pieces.reserve(std::min(size_t(n), in.left() / kMinPieceBytes));
    // Reading stops once the cursor runs short. The check after the end mark then refuses the
    // record.
    for (int32_t i = 0; i < n && !in.ranShort(); ++i)
        s.pieces.push_back(readPiece(in, s.version));
    s.elapsed = in.i32();
    int const end = in.byte();
    if (in.ranShort())
        return {std::nullopt, "record cut short"};
    if (end != kEndMark)
        return {std::nullopt, "record does not end with its end mark"};
    if (!readTrailer(in, s))
        return {std::nullopt, "unknown bytes after the end mark"};
    // Checks the pieces and everything else as a whole value.
    if (char const* why = s.problem())
        return {std::nullopt, why};
    return {std::move(s), nullptr};
}

// Answers the first reason found, in this order.
char const* SavedPuzzle::problem() const {
    if (version < kOldestVersion || version > kVersion)
        return "unknown version";
    if (char const* why = gridProblem(*this))
        return why;
    if (char const* why = cutProblem(*this))
        return why;
    if (char const* why = piecesProblem(*this))
        return why;
    if (elapsed < 0)
        return "negative playing time";
    if (boardSize && (!boardSideFits(boardSize->width) || !boardSideFits(boardSize->height)))
        return "board size outside 1 to 32767";
    return nullptr;
}

// The value keeps the default version, 6.
SavedPuzzle SavedPuzzle::capture(uint32_t seed, std::vector<PieceSprite*> const& bottomUp,
                                 int64_t elapsed, std::optional<BoardSize> boardSize) {
    SavedPuzzle s;
    s.seed = seed;
    s.rotationAllowed = PieceSprite::getRotationAllowed();
    s.origWidth = PieceSprite::gOrigWidth;
    s.origHeight = PieceSprite::gOrigHeight;
    s.scaledWidth = PieceSprite::gScaledWidth;
    s.scaledHeight = PieceSprite::gScaledHeight;
    s.rows = PieceSprite::gRows;
    s.columns = PieceSprite::gCols;
    s.cellHeight = PieceSprite::gHeight;
    s.cellWidth = PieceSprite::gWidth;
    s.maxLobe = PieceSprite::gMaxLobe;
    s.baseX = Side::gBaseX;
    s.baseY = Side::gBaseY;
    s.cornerVariability = Side::gCornerVariability;
    s.lobeHeight = Side::gLobeHeight;
    s.lobeX = Side::gLobeX;
    s.lobeY = Side::gLobeY;
    s.style = Side::gStyle;
    s.pieces.reserve(bottomUp.size());
    for (PieceSprite const* piece : bottomUp) {
        PieceRecord p;
        // A group saved mid-glide must come back joined: where it is going, not where it is.
        p.x = int16_t(piece->getDestinationX());
        p.y = int16_t(piece->getDestinationY());
        p.group = piece->getGroup();
        p.row = piece->getRow();
        p.column = piece->getColumn();
        // A rotation in degrees becomes quarter turns: 270 gives 3.
        p.quarterTurns = piece->getRotation() / 90;
        s.pieces.push_back(p);
    }
    s.elapsed = elapsed;
    s.pictureChecksum = PieceSprite::getPictureChecksum();
    s.boardSize = boardSize;
    return s;
}

std::vector<uint8_t> SavedPuzzle::completedRecord(std::optional<uint32_t> pictureChecksum) {
    // Three bytes, or seven with the checksum.
    Bytes b{uint8_t(kVersion), uint8_t(kCompleted), kEndMark};
    if (pictureChecksum)
        putInt(b, *pictureChecksum);
    return b;
}

std::optional<uint32_t> SavedPuzzle::pictureChecksumOf(uint8_t const* data, size_t size) {
    // A completed record with a checksum is answered directly, because parse refuses every
    // completed record. A bare three-byte one falls through to parse and gets none.
    if (size == 7 && data[0] >= kOldestVersion && data[0] <= kVersion && data[1] == kCompleted &&
        data[2] == kEndMark)
        return uint32_t(data[3]) << 24 | uint32_t(data[4]) << 16 | uint32_t(data[5]) << 8 |
               uint32_t(data[6]);
    Parsed const parsed = parse(data, size);
    return parsed.record ? parsed.record->pictureChecksum : std::nullopt;
}

std::vector<uint8_t> SavedPuzzle::write() const {
    Bytes b;
    // A version 6 header takes 78 bytes and each record 11 from version 5, plus room for the
    // trailer.
    b.reserve(78 + 11 * pieces.size() + kChecksumBytes + kBoardSizeBytes);
    putByte(b, kVersion);
    putByte(b, kInProgress);
    putInt(b, seed);
    // The version 5 layout holds the rotation option before the grid, and again after it through
    // putGrid.
    putByte(b, rotationAllowed ? 1 : 0);
    putGrid(b, *this, kVersion);
    putCut(b, *this);
    putInt(b, int64_t(pieces.size()));
    for (auto const& p : pieces)
        putPiece(b, p, kVersion);
    // The time is clamped so it fits the signed 32-bit field that parse reads back. A negative
    // time is written as 0.
    putInt(b, std::clamp<int64_t>(elapsed, 0, kMaxElapsed));
    putByte(b, kEndMark);
    if (pictureChecksum)
        putInt(b, *pictureChecksum);
    // A size that two bytes cannot hold is left out: the resume then takes the board as unknown.
    if (boardSize && boardSideFits(boardSize->width) && boardSideFits(boardSize->height)) {
        putByte(b, kBoardSizeTag);
        putShort(b, boardSize->width);
        putShort(b, boardSize->height);
    }
    return b;
}

uint32_t SavedPuzzle::checksumOf(uint8_t const* data, size_t size) {
    // The FNV-1a 32-bit offset basis and prime.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

void SavedPuzzle::applyGlobals() const {
    // Through the stream readers, so that a resume sets exactly what they set (grid size,
    // tolerances, the variabilities of the saved cell size).
    Bytes b;
    // Written in the record's own version, so each loader reads the layout it expects.
    putGrid(b, *this, version);
    putCut(b, *this);
    io::ByteArrayInputStream in(b.data(), int(b.size()));
    // A version 4 record has no first rotation byte, so the current option stays as it is.
    if (version >= 5)
        PieceSprite::setRotationAllowed(rotationAllowed);
    // PieceSprite reads the grid fields and then Side reads the cut fields, from the same stream
    // in the order they were put.
    PieceSprite::loadGlobals(in, version);
    Side::loadGlobals(in, version);
}

lang::Ref<PieceSprite> SavedPuzzle::makePiece(size_t i) const {
    Bytes b;
    // at() rejects an index past the records.
    putPiece(b, pieces.at(i), version);
    io::ByteArrayInputStream in(b.data(), int(b.size()));
    return lang::adoptRef(new PieceSprite(in, version));
}

} // namespace jigsaw
