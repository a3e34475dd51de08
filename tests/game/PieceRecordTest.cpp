/*
 * Checks how pieces and grid settings are written to and read from byte streams: the layout of a
 * piece record in versions 6 and 4, the 37 bytes of grid fields in version 6 and the shorter
 * version 5 fields, and a full save and reload on another thread. Bad records and bad fields must
 * be refused with "File error" and leave the grid and settings as they were. Bytes are either
 * built by hand in big-endian order with appendInt or captured from save calls through written,
 * and are read back through the PieceSprite stream constructor or loadGlobals.
 */
#include "game/PieceSprite.h"

#include "core/ByteArrayInputStream.h"
#include "core/ByteArrayOutputStream.h"
#include "core/Random.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "game/Side.h"
#include "sprite/FancyContainer.h"
#include "tests/game/CutTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/game/SavedPuzzleTesting.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using jigsaw::PieceSprite;
using jigsaw::Side;

namespace {

using Bytes = std::vector<uint8_t>;

class PieceRecord : public ::testing::Test {
protected:
    piece_testing::PieceStaticsGuard guard;
};

Bytes written(std::function<void(io::OutputStream&)> const& write) {
    io::ByteArrayOutputStream out;
    write(out);
    // Only the first count bytes of the buffer hold written data.
    return Bytes(&out.buffer[0], &out.buffer[0] + out.count);
}

// Reads one piece from the bytes; answers the piece (the grid holds another reference).
lang::Ref<PieceSprite> readPiece(Bytes const& bytes, int version) {
    io::ByteArrayInputStream in(bytes.data(), int(bytes.size()));
    return lang::adoptRef(new PieceSprite(in, version));
}

void appendInt(Bytes& b, int32_t v) {
    // Most significant byte first: 70000 becomes 00 01 11 70.
    for (int shift : {24, 16, 8, 0})
        b.push_back(uint8_t(uint32_t(v) >> shift));
}

TEST_F(PieceRecord, APieceRecordIsElevenBigEndianBytes) {
    PieceSprite::setPuzzleSize(3, 3);
    PieceSprite::setPieceSize(40, 40);
    PieceSprite::setRotationAllowed(true);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            auto piece = lang::adoptRef(new PieceSprite(r, c, false));
    PieceSprite& p = *PieceSprite::getPiece(2, 3);
    // 70000 does not fit in two bytes, so the record below has to give the group four.
    PieceSprite::changeGroup(p.getGroup(), 70000);
    while (p.getRotation() != 270)
        p.rotate(0, 0, true);
    p.setPosition(-3, 300);
    Bytes const bytes = written([&](io::OutputStream& out) { p.save(out); });
    // Two bytes each for x (-3 as FF FD) and y (300 as 01 2C), four for the group (70000), then
    // one byte each for row 2, column 3 and the rotation in quarter turns (270 / 90 = 3).
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFD, 0x01, 0x2C, 0x00, 0x01, 0x11, 0x70, 0x02, 0x03, 0x03}));

    // Read back into an empty cell.
    PieceSprite::setPuzzleSize(3, 3);
    auto back = readPiece(bytes, 6);
    // The read piece takes its place in the grid at its recorded row and column, and its
    // destination equals the position read.
    EXPECT_EQ(PieceSprite::getPiece(2, 3), back.get());
    EXPECT_EQ(back->getX(), -3);
    EXPECT_EQ(back->getY(), 300);
    EXPECT_EQ(back->getDestinationX(), -3);
    EXPECT_EQ(back->getDestinationY(), 300);
    EXPECT_EQ(back->getGroup(), 70000);
    EXPECT_EQ(back->getRotation(), 270);
    EXPECT_EQ(back->getImage(), nullptr) << "completeInit makes the image";
}

TEST_F(PieceRecord, AVersion4RecordCarriesAByteGroupAndTheFourSides) {
    PieceSprite::setPuzzleSize(2, 2);
    PieceSprite::setPieceSize(40, 30);
    // Version 4 has two-byte x and y, a one-byte group (0xC8 = 200), one byte each for row and
    // column, one more byte, and then four sides.
    Bytes b{0x00, 0x0A, 0x00, 0x14, 0xC8, 0x02, 0x01, 0x00};
    // top: 2 points; right: 1; bottom: 0; left: 3.
    for (Bytes side : {Bytes{2, 0, 0, 0, 0, 0, 40, 0, 0}, Bytes{1, 0xFF, 0xFE, 0, 7}, Bytes{0},
                       Bytes{3, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}})
        b.insert(b.end(), side.begin(), side.end());
    // Each side is a count byte followed by that many points, each two big-endian 16-bit values, x
    // then y; FF FE, 00 07 reads as (-2, 7).
    auto p = readPiece(b, 4);
    EXPECT_EQ(p->getX(), 10);
    EXPECT_EQ(p->getY(), 20);
    EXPECT_EQ(p->getGroup(), 200);
    EXPECT_EQ(p->getRow(), 2);
    EXPECT_EQ(p->getColumn(), 1);
    EXPECT_EQ(p->getTopSide().getBezierCount(), 2);
    EXPECT_EQ(p->getTopSide().getBezierPoints()[1].x, 40);
    EXPECT_EQ(p->getRightSide().getBezierCount(), 1);
    EXPECT_EQ(p->getRightSide().getBezierPoints()[0].x, -2);
    EXPECT_EQ(p->getRightSide().getBezierPoints()[0].y, 7);
    EXPECT_EQ(p->getBottomSide().getBezierCount(), 0);
    EXPECT_EQ(p->getLeftSide().getBezierCount(), 3);
    EXPECT_EQ(p->getLeftSide().getBezierPoints()[2].y, 6);
    // The side's width is the piece width, 40, set above.
    EXPECT_EQ(p->getLeftSide().getWidth(), 40);
    // A version 4 piece keeps its sides through completeInit.
    p->completeInit(4);
    EXPECT_EQ(p->getLeftSide().getBezierCount(), 3);
}

// A resume places its pieces on the board before it makes their images. Making an image has to
// repaint the piece's box: a board drawn in between would otherwise keep the piece missing, and
// a redraw of the area later would pass over it, until something else moved there.
TEST_F(PieceRecord, MakingTheImageOfAPlacedPieceRepaintsItsBox) {
    auto picture = piece_testing::gradientPicture(80, 60);
    // A picture is set so that completeInit can make an image; without one no image is made.
    PieceSprite::setPuzzleImage(picture.get());
    PieceSprite::setPuzzleSize(2, 2);
    PieceSprite::setPieceSize(40, 30);
    // Version 4: at (10, 20), row 2, column 1, with its four sides.
    Bytes b{0x00, 0x0A, 0x00, 0x14, 0xC8, 0x02, 0x01, 0x00, 0, 0, 0, 0};
    // The last four zeros are the four sides, each with no points.
    auto piece = readPiece(b, 4);
    auto board = lang::adoptRef(new sprite::FancyContainer(400, 300));
    board->add(piece.get());
    util::RectangleNM rect;
    util::Region region;
    board->nextFrame(1, rect, region);
    // Cleared so the next frame's report stands on its own.
    rect = util::RectangleNM();
    ASSERT_FALSE(board->nextFrame(2, rect, region)) << "the placing was taken in the first tick";

    // completeInit runs only after the piece has been drawn, as in a resume.
    piece->completeInit(4);
    ASSERT_NE(piece->getImage(), nullptr);
    util::RectangleNM repainted;
    util::Region collected;
    // The frame after the image is made must report a repaint, and the repainted area must cover
    // the whole bounding box: its intersection with the box is as wide and as tall as the box.
    EXPECT_TRUE(board->nextFrame(3, repainted, collected));
    util::RectangleNM const box(*piece->getBounding());
    EXPECT_EQ(repainted.intersection(box).width, box.width);
    EXPECT_EQ(repainted.intersection(box).height, box.height);
}

TEST_F(PieceRecord, BadRecordsAreRefusedBeforeTheGridIsTouched) {
    // Writes x 1 and y 2 in two bytes each, group 5 in four bytes, then row, column and quarter
    // turns.
    auto record = [](int row, int column, int quarters) {
        return Bytes{0, 1, 0, 2, 0, 0, 0, 5, uint8_t(row), uint8_t(column), uint8_t(quarters)};
    };
    struct Case {
        std::string name;
        Bytes bytes;
        int version;
        bool rotation;
    };
    // Row 1, column 2 and one quarter turn: a fit for the 2 x 2 grid once (1, 1) is taken.
    Bytes const good = record(1, 2, 1);
    // Each case breaks one rule: a short or empty record, a row or column of 0 or past 2, a cell
    // already taken, quarter turns of 4 or more, a turn while rotation is off, or version 4 sides
    // whose count runs past the data or which stop after two.
    std::vector<Case> const cases{
        {"ends early", Bytes(good.begin(), good.end() - 1), 6, true},
        {"empty", {}, 6, true},
        {"row 0", record(0, 1, 0), 6, true},
        {"row beyond", record(3, 1, 0), 6, true},
        {"column 0", record(1, 0, 0), 6, true},
        {"column beyond", record(1, 3, 0), 6, true},
        {"cell taken", record(1, 1, 0), 6, true},
        {"rotation 4", record(1, 2, 4), 6, true},
        {"rotation 255", record(1, 2, 255), 6, true},
        {"turned without rotation", record(1, 2, 1), 6, false},
        {"version 4 side too long", Bytes{0, 1, 0, 2, 5, 1, 2, 0, 9}, 4, true},
        {"version 4 sides missing", Bytes{0, 1, 0, 2, 5, 1, 2, 0, 0, 0}, 4, true},
    };
    for (Case const& c : cases) {
        // Each case starts from a fresh 2 x 2 grid with (1, 1) taken. After the throw, (1, 2) must
        // still be empty and (1, 1)'s count still 2, the test's reference and one more, so a
        // failed read adds or drops no reference.
        PieceSprite::setPuzzleSize(2, 2);
        PieceSprite::setRotationAllowed(c.rotation);
        auto first = lang::adoptRef(new PieceSprite(1, 1, false));
        EXPECT_EQ(thrownMessage([&] { readPiece(c.bytes, c.version); }), "File error") << c.name;
        EXPECT_EQ(PieceSprite::getPiece(1, 1), first.get()) << c.name;
        EXPECT_EQ(PieceSprite::getPiece(1, 2), nullptr) << c.name;
        EXPECT_EQ(first->refCount(), 2) << c.name;
    }
    PieceSprite::setRotationAllowed(true);
    // The base record reads fine with rotation on, so each failure comes from the field changed.
    EXPECT_EQ(readPiece(good, 6)->getRotation(), 90) << "the table's record itself is good";
}

TEST_F(PieceRecord, TheGridFieldsAreThirtySevenBytes) {
    PieceSprite::gOrigWidth = 1280;
    PieceSprite::gOrigHeight = 960;
    PieceSprite::gScaledWidth = 640;
    PieceSprite::gScaledHeight = 480;
    PieceSprite::setPuzzleSize(5, 7);
    PieceSprite::setPieceSize(64, 48);
    PieceSprite::setRotationAllowed(true);
    Bytes const bytes = written([](io::OutputStream& out) { PieceSprite::saveGlobals(out); });
    Bytes expected;
    // Nine big-endian ints: gOrigWidth and gOrigHeight, gScaledWidth and gScaledHeight, rows 5,
    // columns 7, then piece height before width, then the lobe 25; the last byte is the rotation
    // flag, making 9 x 4 + 1 = 37.
    for (int32_t v : {1280, 960, 640, 480, 5, 7, 48, 64, 25})
        appendInt(expected, v);
    expected.push_back(1);
    EXPECT_EQ(bytes.size(), 37u);
    EXPECT_EQ(bytes, expected);

    // Every setting is changed before loading, so each value checked afterwards is seen to come
    // from the bytes.
    PieceSprite::setPuzzleSize(1, 1);
    PieceSprite::setPieceSize(20, 20);
    PieceSprite::setRotationAllowed(false);
    PieceSprite::gOrigWidth = PieceSprite::gScaledWidth = 1;
    io::ByteArrayInputStream in(bytes.data(), int(bytes.size()));
    PieceSprite::loadGlobals(in, 6);
    EXPECT_EQ(PieceSprite::getOrigWidth(), 1280);
    EXPECT_EQ(PieceSprite::getScaledHeight(), 480);
    EXPECT_EQ(PieceSprite::getRows(), 5);
    EXPECT_EQ(PieceSprite::getCols(), 7);
    // Loading also remakes the grid, 5 x 7 = 35 cells.
    EXPECT_EQ(PieceSprite::gPieces.length(), 35);
    EXPECT_EQ(PieceSprite::getPieceWidth(), 64);
    EXPECT_EQ(PieceSprite::getPieceHeight(), 48);
    EXPECT_EQ(PieceSprite::getMaxLobe(), 25);
    EXPECT_TRUE(PieceSprite::getRotationAllowed());
    EXPECT_EQ(PieceSprite::gSlopTolerance, 7);
}

TEST_F(PieceRecord, Version5HasNoPictureSizes) {
    PieceSprite::gOrigWidth = 111;
    PieceSprite::gScaledHeight = 222;
    Bytes b;
    // Version 5 starts at rows: five ints, 2 x 3 pieces of height 100 and width 120 with lobe 51,
    // then the rotation byte, 21 bytes in all, all of them read.
    for (int32_t v : {2, 3, 100, 120, 51})
        appendInt(b, v);
    b.push_back(0);
    io::ByteArrayInputStream in(b.data(), int(b.size()));
    PieceSprite::loadGlobals(in, 5);
    EXPECT_EQ(in.position(), 21);
    // The picture sizes keep the values they had before the load.
    EXPECT_EQ(PieceSprite::getOrigWidth(), 111);
    EXPECT_EQ(PieceSprite::getScaledHeight(), 222);
    EXPECT_EQ(PieceSprite::getRows(), 2);
    EXPECT_EQ(PieceSprite::getCols(), 3);
    EXPECT_EQ(PieceSprite::getPieceHeight(), 100);
    EXPECT_EQ(PieceSprite::getPieceWidth(), 120);
    EXPECT_EQ(PieceSprite::gSlopTolerance, 9);
}

TEST_F(PieceRecord, BadGridFieldsAreRefusedAndChangeNothing) {
    struct Case {
        std::string name;
        std::vector<int32_t> values; // four sizes, rows, cols, h, w, lobe
    };
    std::vector<Case> const cases{
        {"rows 0", {640, 480, 640, 480, 0, 3, 48, 64, 25}},
        {"rows 256", {640, 480, 640, 480, 256, 3, 48, 64, 25}},
        {"columns negative", {640, 480, 640, 480, 3, -1, 48, 64, 25}},
        {"columns 256", {640, 480, 640, 480, 3, 256, 48, 64, 25}},
        {"height 1", {640, 480, 640, 480, 3, 3, 1, 64, 25}},
        {"width 0", {640, 480, 640, 480, 3, 3, 48, 0, 25}},
        {"negative margin", {640, 480, 640, 480, 3, 3, 48, 64, -1}},
        {"outline too wide", {640, 480, 640, 480, 3, 3, 48, 5412, 25}},
        {"outline too tall", {640, 480, 640, 480, 3, 3, 5412, 64, 25}},
        {"margin too large", {640, 480, 640, 480, 3, 3, 48, 64, 2700}},
        {"huge margin", {640, 480, 640, 480, 3, 3, 48, 64, INT32_MAX}},
        {"picture width 0", {0, 480, 640, 480, 3, 3, 48, 64, 25}},
        {"picture too tall", {640, 16385, 640, 480, 3, 3, 48, 64, 25}},
        {"scaled negative", {640, 480, -640, 480, 3, 3, 48, 64, 25}},
    };
    for (Case const& c : cases) {
        // Each case changes one field of an otherwise good record; the load must throw and leave
        // the rows, piece width, the gOrigWidth of 77 and the grid's (1, 1) as they were.
        PieceSprite::setPuzzleSize(2, 2);
        PieceSprite::setPieceSize(30, 20);
        auto first = lang::adoptRef(new PieceSprite(1, 1, false));
        PieceSprite::gOrigWidth = 77;
        Bytes b;
        for (int32_t v : c.values)
            appendInt(b, v);
        b.push_back(1);
        io::ByteArrayInputStream in(b.data(), int(b.size()));
        EXPECT_EQ(thrownMessage([&] { PieceSprite::loadGlobals(in, 6); }), "File error") << c.name;
        EXPECT_EQ(PieceSprite::getRows(), 2) << c.name;
        EXPECT_EQ(PieceSprite::getPieceWidth(), 30) << c.name;
        EXPECT_EQ(PieceSprite::getOrigWidth(), 77) << c.name;
        EXPECT_EQ(PieceSprite::getPiece(1, 1), first.get()) << c.name;
    }
    // Thirty bytes, short of the 37 a version 6 load reads, are refused as well.
    Bytes shortRecord(30, 1);
    io::ByteArrayInputStream in(shortRecord.data(), int(shortRecord.size()));
    EXPECT_EQ(thrownMessage([&] { PieceSprite::loadGlobals(in, 6); }), "File error");
}

using saved_testing::pieceState;

TEST_F(PieceRecord, AGridSavedAndReadBackOnAFreshThreadIsTheSame) {
    long const seed = 4242;
    auto picture = piece_testing::gradientPicture(4 * 30, 3 * 30);
    cut_testing::CutCase const cut{"", 30, 30, 3, 4, jigsaw::kCutSmooth, 2, seed};
    piece_testing::buildPuzzle(cut, *picture, true);
    PieceSprite::gOrigWidth = PieceSprite::gScaledWidth = 120;
    PieceSprite::gOrigHeight = PieceSprite::gScaledHeight = 90;
    // (1, 1) and (1, 2) share a group, so not every piece is alone in its group.
    PieceSprite::getPiece(1, 1)->add(*PieceSprite::getPiece(1, 2));
    std::vector<std::vector<int32_t>> before;
    Bytes saved = written([&](io::OutputStream& out) {
        PieceSprite::saveGlobals(out);
        Side::saveGlobals(out);
        // Pieces are written column by column but compared row by row; each record carries its own
        // row and column, so the order of writing does not matter to the reload.
        for (int c = 1; c <= 4; ++c)
            for (int r = 1; r <= 3; ++r) {
                PieceSprite& p = *PieceSprite::getPiece(r, c);
                // Positions differ from piece to piece, and x can be negative: row 1 gives 37 - 50
                // = -13.
                p.setPosition(r * 37 - 50, c * 91);
                p.save(out);
            }
    });
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            before.push_back(pieceState(*PieceSprite::getPiece(r, c)));
    int turned = 0;
    // At least one piece must have a non-zero third state value, counted here as turned, so the
    // round trip is tried on turned pieces too.
    for (auto const& state : before)
        turned += state[2] != 0;
    ASSERT_GT(turned, 0);

    // The settings are set to values unlike the saved ones, an empty grid among them, so
    // everything compared afterwards must come from the bytes.
    PieceSprite::setPuzzleSize(0, 0);
    PieceSprite::setPieceSize(64, 48);
    PieceSprite::setRotationAllowed(false);
    std::vector<std::vector<int32_t>> after;
    bool imagesMade = true;
    std::string failure;
    std::thread reader([&] {
        // The whole load runs on a thread of its own; anything thrown is caught into failure,
        // which must stay empty.
        failure = thrownMessage([&] {
            util::Random random(seed);
            io::ByteArrayInputStream in(saved.data(), int(saved.size()));
            PieceSprite::loadGlobals(in, 6);
            Side::loadGlobals(in, 6);
            // Twelve records, 3 x 4, read in the order they were written.
            for (int i = 0; i < 12; ++i)
                auto piece = lang::adoptRef(new PieceSprite(in, 6));
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 4; ++c) {
                    PieceSprite& p = *PieceSprite::getPiece(r, c);
                    // completeInit(6) runs after all records are read, and each piece must then
                    // have an image.
                    p.completeInit(6);
                    imagesMade = imagesMade && p.getImage() != nullptr;
                    after.push_back(pieceState(p));
                }
        });
    });
    reader.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(imagesMade);
}

} // namespace
