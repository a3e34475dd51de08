/*
 * Checks SavedPuzzle's saved-game records against records built byte by byte in versions 4, 5 and
 * 6. The tests parse, refuse and write them back, read the optional picture checksum and board
 * size after the end mark, capture a cut board and resume it. Parsing must leave the PieceSprite
 * and Side statics as they were. applyGlobals, makePiece and completeInit are what rebuild the
 * board from a record. Records from capture must read back as the same pieces, even after another
 * size has been previewed and the resume runs on a new thread.
 */
#include "game/SavedPuzzle.h"

#include "core/Exception.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "game/PieceSprite.h"
#include "game/Side.h"
#include "tests/game/CutTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/game/SavedPuzzleTesting.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using jigsaw::PieceSprite;
using jigsaw::SavedPuzzle;
using jigsaw::Side;

namespace {

using namespace saved_testing;

// gtest builds a new fixture for each test, so the guard member is constructed before and
// destroyed after every test body, including those that cut or resume a board.
class SavedPuzzleTest : public ::testing::Test {
protected:
    piece_testing::PieceStaticsGuard guard;
};

// Takes the whole buffer. The cut-length test calls SavedPuzzle::parse directly so it can pass a
// shorter length over the same data.
SavedPuzzle::Parsed parse(Bytes const& b) {
    return SavedPuzzle::parse(b.data(), b.size());
}

TEST_F(SavedPuzzleTest, AVersion6RecordIsReadFieldByFieldAndWrittenBackAsItWas) {
    Bytes const bytes = handBuilt(6);
    // Version 6 layout: 73 header bytes (version, kind, seed, rotation, four picture sizes, the
    // grid, rotation again, six cut values, style, count), 11 per piece, 4 for the time and the
    // end mark: 73 + 132 + 5 = 210.
    ASSERT_EQ(bytes.size(), 78u + 11u * kPieces);
    EXPECT_EQ(intAt(bytes, 2), 0x01020304);
    EXPECT_EQ(intAt(bytes, 23), kRows);
    EXPECT_EQ(intAt(bytes, 69), kPieces);
    EXPECT_EQ(intAt(bytes, kTime), 123456);
    EXPECT_EQ(bytes[209], 0x74);

    // Parsing alone must not change any of the globals that statics() samples; only applyGlobals
    // may.
    auto const before = statics();
    auto parsed = parse(bytes);
    ASSERT_TRUE(parsed.record) << parsed.reason;
    EXPECT_EQ(statics(), before);
    SavedPuzzle const& s = *parsed.record;
    EXPECT_EQ(s.version, 6);
    EXPECT_EQ(s.seed, 0x01020304u);
    EXPECT_TRUE(s.rotationAllowed);
    EXPECT_EQ((std::vector<int32_t>{s.origWidth, s.origHeight, s.scaledWidth, s.scaledHeight}),
              (std::vector<int32_t>{640, 480, 320, 240}));
    EXPECT_EQ((std::vector<int32_t>{s.rows, s.columns, s.cellHeight, s.cellWidth, s.maxLobe}),
              (std::vector<int32_t>{4, 3, 60, 80, 20}));
    EXPECT_EQ((std::vector<int32_t>{s.baseX, s.baseY, s.cornerVariability, s.lobeHeight, s.lobeX,
                                    s.lobeY, s.style}),
              (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 1}));
    ASSERT_EQ(s.pieces.size(), size_t(kPieces));
    for (int i = 0; i < kPieces; ++i) {
        auto const& p = s.pieces[size_t(i)];
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.group, p.row, p.column, p.quarterTurns}),
                  (std::vector<int>{10 * i - 30, 500 + i, i / 2, rowOf(i), columnOf(i), i % 4}))
            << "piece " << i;
    }
    EXPECT_EQ(s.elapsed, 123456);
    // The record is written back byte for byte, so every field parsed above is also every field
    // written.
    EXPECT_EQ(s.write(), bytes);
}

TEST_F(SavedPuzzleTest, Versions4And5AreRead) {
    struct Case {
        int version;
        size_t size;
        uint32_t seed;
    };
    // Version 5 lacks the four 4-byte picture sizes, giving 210 - 16 = 194. Version 4 also lacks
    // the seed and rotation byte, uses a one-byte group and carries four 9-byte sides per piece:
    // 52 + 12 * 44 + 5 = 581.
    for (Case c : {Case{5, 210 - 16, 0x01020304u}, Case{4, 52 + 12 * (8 + 4 * 9) + 5, 0}}) {
        SCOPED_TRACE(c.version);
        Bytes const bytes = handBuilt(c.version);
        ASSERT_EQ(bytes.size(), c.size);
        auto parsed = parse(bytes);
        ASSERT_TRUE(parsed.record) << parsed.reason;
        SavedPuzzle const& s = *parsed.record;
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.seed, c.seed);
        // Only version 6 stores the scaled size, so older records read it as 0.
        EXPECT_EQ(s.scaledWidth, 0);
        EXPECT_EQ(s.rows * s.columns, kPieces);
        EXPECT_EQ(s.cellWidth, 80);
        EXPECT_EQ(s.lobeY, 10);
        // The last piece is i = 11, so handBuilt gives group 11 / 2 = 5 and quarter turns 11 % 4 =
        // 3.
        EXPECT_EQ(s.pieces.back().group, 5);
        EXPECT_EQ(s.pieces.back().quarterTurns, 3);
        EXPECT_EQ(s.elapsed, 123456);
    }
    auto v4 = parse(handBuilt(4));
    ASSERT_TRUE(v4.record);
    // handBuilt's side points are (10k + side, -k), so on side 2 the second point (k = 1) is (12,
    // -1).
    auto const& side = v4.record->pieces[7].sides[2];
    EXPECT_EQ(side.count, 2);
    EXPECT_EQ(side.x[1], 12);
    EXPECT_EQ(side.y[1], -1);
}

TEST_F(SavedPuzzleTest, CompletedAndForeignRecordsAreNotResumed) {
    // A completed record is only version, kind and end mark: no grid, pieces or time.
    EXPECT_EQ(SavedPuzzle::completedRecord(), (Bytes{0x06, 0x0F, 0x74}));
    Bytes kind15 = handBuilt(6), version3 = handBuilt(6), version7 = handBuilt(6);
    kind15[1] = 15;
    version3[0] = 3;
    version7[0] = 7;
    // Kind 15, versions outside 4 to 6 and the completed record are all refused, each with a
    // reason.
    for (Bytes const& b : {SavedPuzzle::completedRecord(), kind15, version3, version7}) {
        auto parsed = parse(b);
        EXPECT_FALSE(parsed.record);
        EXPECT_NE(parsed.reason, nullptr);
    }
}

// Both kinds of record may keep the checksum of the picture they were made on, after the end
// mark; a completed record with one is still not resumed.
TEST_F(SavedPuzzleTest, RecordsTellThePictureTheyWereMadeOn) {
    Bytes inProgress = handBuilt(6);
    Bytes const withoutChecksum = inProgress;
    appendInt(inProgress, 0x8090A0B0);
    Bytes const completed = SavedPuzzle::completedRecord(0x01020304u);
    EXPECT_EQ(completed, (Bytes{0x06, 0x0F, 0x74, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_FALSE(parse(completed).record);
    struct Case {
        char const* what;
        Bytes record;
        std::optional<uint32_t> checksum;
    } const cases[] = {
        {"completed", completed, 0x01020304u},
        {"completed, without", SavedPuzzle::completedRecord(), std::nullopt},
        {"in progress", inProgress, 0x8090A0B0u},
        {"in progress, without", withoutChecksum, std::nullopt},
        {"in progress, refused", Bytes(inProgress.begin(), inProgress.end() - 6), std::nullopt},
        {"completed, cut in its checksum", Bytes(completed.begin(), completed.end() - 1),
         std::nullopt},
        {"empty", Bytes{}, std::nullopt},
    };
    // "in progress, refused" drops the checksum plus the time's last byte and the end mark, so the
    // record no longer parses and yields no checksum. A completed record cut inside its checksum
    // also yields none.
    for (Case const& c : cases)
        EXPECT_EQ(SavedPuzzle::pictureChecksumOf(c.record.data(), c.record.size()), c.checksum)
            << c.what;
}

TEST_F(SavedPuzzleTest, DamagedRecordsAreRefusedAndChangeNothing) {
    // Each damage starts from a record that parses, so a refusal here comes from that one change.
    for (Damage const& c : damages()) {
        SCOPED_TRACE(c.name);
        Bytes const b = c.record();
        auto const before = statics();
        // The bound catches a parser that sizes its storage from declared counts such as 255 x 255
        // pieces rather than from the bytes actually present.
        tess_test::HeapPeak heap;
        auto parsed = parse(b);
        // A record of a few hundred bytes.
        EXPECT_LE(heap.bytes(), size_t(1) << 20);
        EXPECT_FALSE(parsed.record);
        EXPECT_NE(parsed.reason, nullptr);
        EXPECT_EQ(statics(), before);
    }
}

TEST_F(SavedPuzzleTest, ARecordCutAtAnyLengthIsRefused) {
    for (int version : {4, 5, 6}) {
        Bytes const whole = handBuilt(version);
        ASSERT_TRUE(parse(whole).record);
        // Every prefix, from empty up to one byte short, must be refused for each version,
        // including prefixes that end on a piece boundary.
        for (size_t n = 0; n < whole.size(); ++n)
            EXPECT_FALSE(SavedPuzzle::parse(whole.data(), n).record)
                << "version " << version << ", " << n << " bytes";
    }
}

// The checksum of the pack's picture follows the end mark: read and written back; a record
// without it reads as before; anything else after the end mark is refused.
TEST_F(SavedPuzzleTest, ThePicturesChecksumFollowsTheEndMark) {
    Bytes const plain = handBuilt(6);
    Bytes withChecksum = plain;
    for (uint8_t b : {0xDE, 0xAD, 0xBE, 0xEF})
        withChecksum.push_back(b);
    auto parsed = parse(withChecksum);
    ASSERT_TRUE(parsed.record) << parsed.reason;
    EXPECT_EQ(parsed.record->pictureChecksum, 0xDEADBEEFu);
    EXPECT_EQ(parsed.record->write(), withChecksum);
    parsed = parse(plain);
    ASSERT_TRUE(parsed.record) << parsed.reason;
    EXPECT_FALSE(parsed.record->pictureChecksum);
    EXPECT_EQ(parsed.record->write(), plain);

    // Four extra bytes would read as a checksum, so only other lengths are tried. The padding is
    // 0x11, which the board-size test below also refuses as a tag.
    for (size_t extra : {1u, 2u, 3u, 5u, 8u}) {
        Bytes b = plain;
        b.resize(plain.size() + extra, 0x11);
        EXPECT_FALSE(parse(b).record) << extra << " bytes after the end mark";
    }
    Bytes noMark = withChecksum;
    // The byte before the checksum is the old end mark. Changing it leaves a valid-length trailer
    // with no mark in front of it.
    noMark[plain.size() - 1] = 0x75;
    EXPECT_FALSE(parse(noMark).record) << "a checksum without the end mark before it";

    // FNV-1a, 32 bits.
    EXPECT_EQ(SavedPuzzle::checksumOf(nullptr, 0), 0x811C9DC5u);
    uint8_t const a = 'a';
    EXPECT_EQ(SavedPuzzle::checksumOf(&a, 1), 0xE40C292Cu);
}

// After the end mark an in-progress record may keep the picture's checksum, then the board's
// size (its tag, width and height): every combination reads and is written back as it was, a
// record stored before either reads as it did, and anything else after the end mark is refused.
TEST_F(SavedPuzzleTest, TheChecksumAndTheBoardsSizeFollowTheEndMark) {
    using Size = SavedPuzzle::BoardSize;
    // Concatenates byte runs in order, building each record as the version 6 body followed by a
    // trailer.
    auto join = [](std::vector<Bytes> parts) {
        Bytes out;
        for (Bytes const& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    Bytes const checksum{0xDE, 0xAD, 0xBE, 0xEF};
    Bytes const size{0x62, 0x03, 0xFC, 0x02, 0xFC}; // 1020 x 764
    struct Case {
        char const* what;
        Bytes trailer;
        bool accepted;
        std::optional<uint32_t> checksum;
        std::optional<Size> boardSize;
    } const cases[] = {
        {"nothing", {}, true, std::nullopt, std::nullopt},
        {"the checksum", checksum, true, 0xDEADBEEFu, std::nullopt},
        {"the size", size, true, std::nullopt, Size{1020, 764}},
        {"the checksum and the size", join({checksum, size}), true, 0xDEADBEEFu, Size{1020, 764}},
        {"the smallest size", {0x62, 0, 1, 0, 1}, true, std::nullopt, Size{1, 1}},
        {"the largest size",
         {0x62, 0x7F, 0xFF, 0x7F, 0xFF},
         true,
         std::nullopt,
         Size{32767, 32767}},
        {"the size before the checksum", join({size, checksum}), false, {}, {}},
        {"another tag", {0x63, 0x03, 0xFC, 0x02, 0xFC}, false, {}, {}},
        {"the checksum and another tag",
         join({checksum, {0x11, 0x03, 0xFC, 0x02, 0xFC}}),
         false,
         {},
         {}},
        {"the checksum and a size cut short",
         join({checksum, {0x62, 0x03, 0xFC, 0x02}}),
         false,
         {},
         {}},
        {"a byte after the size", join({checksum, size, {0x00}}), false, {}, {}},
        {"two sizes", join({size, size}), false, {}, {}},
        {"width 0", {0x62, 0, 0, 0x02, 0xFC}, false, {}, {}},
        {"a negative height", {0x62, 0x03, 0xFC, 0xFF, 0xFF}, false, {}, {}},
    };
    // Every case shares the same body. Only the trailer differs, so acceptance, checksum and size
    // depend on the trailer alone.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes const b = join({handBuilt(6), c.trailer});
        auto parsed = parse(b);
        ASSERT_EQ(bool(parsed.record), c.accepted) << (parsed.reason ? parsed.reason : "");
        // pictureChecksumOf is checked on refused records too. The cases expect no checksum
        // whenever the whole record is refused, even one that begins with four checksum bytes.
        EXPECT_EQ(SavedPuzzle::pictureChecksumOf(b.data(), b.size()), c.checksum);
        if (!c.accepted)
            continue;
        EXPECT_EQ(parsed.record->pictureChecksum, c.checksum);
        EXPECT_EQ(parsed.record->boardSize, c.boardSize);
        EXPECT_EQ(parsed.record->write(), b);
    }

    // The board's size is written as given, and left out when two bytes cannot hold it.
    SavedPuzzle s = *parse(handBuilt(6)).record;
    // Here the size holds two bytes each (0x03FC = 1020, 0x02FC = 764), so the written trailer is
    // the tag plus those four bytes, with no checksum before it since none was read.
    s.boardSize = Size{1020, 764};
    EXPECT_EQ(s.write(), join({handBuilt(6), size}));
    // A width of 40000 is beyond 32767, the largest the cases above accept, so write drops the
    // whole size trailer and gives the plain record.
    s.boardSize = Size{40000, 764};
    EXPECT_EQ(s.write(), handBuilt(6));
}

// The board's pieces, bottom up: here the grid's, columns inside rows, last row first.
std::vector<PieceSprite*> boardPieces() {
    // Rows run from getRows() down to 1, so the first entry is (last row, column 1) and the last
    // is (1, last column).
    std::vector<PieceSprite*> pieces;
    for (int r = PieceSprite::getRows(); r >= 1; --r)
        for (int c = 1; c <= PieceSprite::getCols(); ++c)
            pieces.push_back(PieceSprite::getPiece(r, c));
    return pieces;
}

constexpr long kSeed = 777;

// Cuts a 4 x 3 puzzle of 30-pixel cells with rotation as a new game does, and places it.
void cutPuzzle(window::Image& picture) {
    cut_testing::CutCase const cut{"", 30, 30, kRows, kColumns, jigsaw::kCutSmooth, 2, kSeed, true};
    piece_testing::buildPuzzle(cut, picture, true);
    PieceSprite::gOrigWidth = 200;
    PieceSprite::gOrigHeight = 150;
    PieceSprite::gScaledWidth = 90;
    PieceSprite::gScaledHeight = 120;
    // Joins piece (1, 1) and piece (2, 1) into one group, so the written records carry a shared
    // group and not only one per piece.
    PieceSprite::getPiece(1, 1)->add(*PieceSprite::getPiece(2, 1));
    // Positions depend on row and column (row 3, column 2 goes to 63, 106), so a record that
    // swapped pieces would write different coordinates.
    for (PieceSprite* p : boardPieces())
        p->setPosition(p->getRow() * 41 - 60, p->getColumn() * 53);
}

TEST_F(SavedPuzzleTest, TheBoardIsWrittenWithDestinationsTheRecordCountAndAClampedTime) {
    auto picture = piece_testing::gradientPicture(kColumns * 30, kRows * 30);
    cutPuzzle(*picture);
    PieceSprite& gliding = *PieceSprite::getPiece(3, 2);
    // The piece starts moving 40 right and 25 up. capture must store where it is heading, not
    // where it is now.
    gliding.setDestination(gliding.getLeft() + 40, gliding.getTop() - 25, 4);

    SavedPuzzle const s = SavedPuzzle::capture(kSeed, boardPieces(), 5000);
    Bytes const bytes = s.write();
    // Twelve pieces give the same 210 bytes as the hand-built version 6 record.
    ASSERT_EQ(bytes.size(), 210u);
    EXPECT_EQ(intAt(bytes, 2), kSeed);
    EXPECT_EQ(intAt(bytes, 23), kRows);
    EXPECT_EQ(intAt(bytes, 69), kPieces);
    EXPECT_EQ(intAt(bytes, kTime), 5000);
    EXPECT_EQ(bytes[209], 0x74);
    auto parsed = parse(bytes);
    ASSERT_TRUE(parsed.record) << parsed.reason;
    bool found = false;
    for (auto const& p : parsed.record->pieces)
        if (p.row == 3 && p.column == 2) {
            found = true;
            EXPECT_EQ(p.x, gliding.getDestinationX());
            EXPECT_EQ(p.y, gliding.getDestinationY());
            EXPECT_NE(p.x, gliding.getLeft());
        }
    EXPECT_TRUE(found);

    struct Time {
        int64_t elapsed;
        int32_t written;
    };
    // capture clamps the time into 0 to INT32_MAX: -5 is written as 0, and 2^33 and INT32_MAX both
    // as INT32_MAX.
    for (Time t : {Time{-5, 0}, Time{int64_t(1) << 33, INT32_MAX}, Time{INT32_MAX, INT32_MAX}})
        EXPECT_EQ(intAt(SavedPuzzle::capture(kSeed, boardPieces(), t.elapsed).write(), kTime),
                  t.written)
            << t.elapsed;

    // A board that lost a piece writes the records it has, counted as such, and is not resumed.
    auto fewer = boardPieces();
    fewer.pop_back();
    Bytes const short11 = SavedPuzzle::capture(kSeed, fewer, 0).write();
    // Eleven piece records make 78 + 121 = 199 bytes. The count says 11 while the grid still says
    // 4 x 3, which parse refuses as it does the "N 11" damage.
    EXPECT_EQ(short11.size(), 78u + 11u * 11u);
    EXPECT_EQ(intAt(short11, 69), 11);
    EXPECT_FALSE(parse(short11).record);
}

TEST_F(SavedPuzzleTest, AResumeOnAFreshThreadAfterPreviewingAnotherSizeGivesTheSamePuzzle) {
    auto picture = piece_testing::gradientPicture(kColumns * 30, kRows * 30);
    cutPuzzle(*picture);
    // Row by row state of the cut board, in the same order that the resume loop below visits.
    std::vector<std::vector<int32_t>> before;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            before.push_back(pieceState(*PieceSprite::getPiece(r, c)));
    Bytes const saved = SavedPuzzle::capture(kSeed, boardPieces(), 99).write();

    // The start panel previews another size: other cut parameters, another grid.
    PieceSprite::setPuzzleSize(0, 0);
    PieceSprite::setPieceSize(64, 48);
    PieceSprite::setRotationAllowed(false);
    Side::gCornerVariability = 1;

    std::vector<std::vector<int32_t>> after;
    Bytes again;
    std::string failure;
    // The whole resume runs on a new thread. Any exception is turned into its message, and an
    // empty message is expected.
    std::thread pieceThread([&] {
        failure = thrownMessage([&] {
            auto parsed = parse(saved);
            if (!parsed.record)
                throw new lang::Exception(parsed.reason);
            SavedPuzzle const& s = *parsed.record;
            // The random source is seeded from the record before the globals are set and the
            // pieces made. That is the order this test shows rebuilds the saved pieces.
            util::Random random(long(s.seed));
            s.applyGlobals();
            std::vector<PieceSprite*> order;
            for (size_t i = 0; i < s.pieces.size(); ++i)
                order.push_back(s.makePiece(i).get()); // the grid keeps a reference
            for (int r = 1; r <= s.rows; ++r)
                for (int c = 1; c <= s.columns; ++c) {
                    PieceSprite& p = *PieceSprite::getPiece(r, c);
                    // completeInit takes the record's version and runs only after every piece
                    // exists in the grid.
                    p.completeInit(s.version);
                    after.push_back(pieceState(p));
                }
            // Pieces are captured in record order, which is boardPieces() order, so the rewritten
            // bytes must equal the saved ones.
            again = SavedPuzzle::capture(s.seed, order, s.elapsed).write();
        });
    });
    pieceThread.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(after, before);
    EXPECT_EQ(again, saved);
}

TEST_F(SavedPuzzleTest, AVersion4RecordGivesThePiecesItsSides) {
    // Three points per side stays within what version 4 accepts, unlike the nine-point sides that
    // the damage list refuses.
    auto parsed = parse(handBuilt(4, 3));
    ASSERT_TRUE(parsed.record) << parsed.reason;
    SavedPuzzle const& s = *parsed.record;
    s.applyGlobals();
    EXPECT_EQ(PieceSprite::getRows(), kRows);
    EXPECT_EQ(PieceSprite::getPieceWidth(), 80);
    EXPECT_EQ(Side::gBaseVariability, Side::baseVariabilityFor(80));
    EXPECT_EQ(Side::gLobeVariability, Side::lobeVariabilityFor(60));
    EXPECT_TRUE(PieceSprite::getRotationAllowed());
    for (size_t i = 0; i < s.pieces.size(); ++i)
        auto piece = s.makePiece(i);
    // Piece i = 5 sits in cell (2, 2) at x = 10 * 5 - 30 = 20 with 5 % 4 = 1 quarter turn. Its
    // right side (index 1) has points (10k + 1, -k), so point 2 is (21, -2).
    PieceSprite const& p = *PieceSprite::getPiece(rowOf(5), columnOf(5));
    EXPECT_EQ(p.getRotation(), 90);
    EXPECT_EQ(p.getLeft(), 20);
    ASSERT_EQ(p.getRightSide().getBezierCount(), 3);
    EXPECT_EQ(p.getRightSide().getBezierPoints()[2].x, 21);
    EXPECT_EQ(p.getRightSide().getBezierPoints()[2].y, -2);
}

} // namespace
