/*
 * Checks the pieces' cut sides and how they are saved. It covers big-endian field writing and
 * reading, how a side maps its points into a piece's frame by orientation, how many random draws
 * each build takes, the skew-to-corner-variability rule, and saving and loading both the cut's
 * global fields and a single side. The helpers turn a written stream into a byte vector and a side
 * into its point list, so gmock can compare them. Every SideTest test runs under a
 * CutStaticsGuard, because those tests change Side's and PieceSprite's statics. Rejected input is
 * expected to throw "File error" and to leave the side or the globals exactly as they were.
 */
#include "game/Side.h"

#include "core/ByteArrayInputStream.h"
#include "core/ByteArrayOutputStream.h"
#include "core/CRand.h"
#include "game/BigEndianReader.h"
#include "game/BigEndianWriter.h"
#include "game/PieceSprite.h"
#include "tests/game/CutTesting.h"

#include "tests/support/ThrownMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using cut_testing::CutStaticsGuard;
using cut_testing::drawsSince;
using cut_testing::ReferenceRand;
using jigsaw::BigEndianReader;
using jigsaw::BigEndianWriter;
using jigsaw::PieceSprite;
using jigsaw::Side;

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the writer against a fresh in-memory stream and copies out only the first count bytes it
// holds, so a test can compare the output with a plain byte list.
Bytes written(std::function<void(io::OutputStream&)> const& write) {
    io::ByteArrayOutputStream out;
    write(out);
    return Bytes(&out.buffer[0], &out.buffer[0] + out.count);
}

// Copies only the first getBezierCount stored points, so two sides compare by the points they
// actually hold.
std::vector<tagPOINT> pointsOf(Side const& side) {
    return std::vector<tagPOINT>(side.getBezierPoints(),
                                 side.getBezierPoints() + side.getBezierCount());
}

} // namespace

namespace jigsaw {
// Shows a side as its points in failure messages.
void PrintTo(Side const& side, std::ostream* os) {
    *os << "side of " << side.getBezierCount() << " points";
}
} // namespace jigsaw

namespace {

// Compares the size first, then each x and y in order. On a mismatch it lists every actual point,
// so the failure message shows what was built.
MATCHER_P(PointsAre, expected, "") {
    std::vector<tagPOINT> actual = pointsOf(arg);
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].x == expected[i].x && actual[i].y == expected[i].y;
    if (!same) {
        *result_listener << "points are";
        for (tagPOINT p : actual)
            *result_listener << " (" << p.x << ", " << p.y << ")";
    }
    return same;
}

// Whole-side equality for tests that expect nothing to change. It compares count, size and
// orientation, then all kMaxPoints slots, including those past the count, so a rejected call that
// wrote into an unused slot is still caught.
bool sameSide(Side const& a, Side const& b) {
    if (a.getBezierCount() != b.getBezierCount() || a.getWidth() != b.getWidth() ||
        a.getHeight() != b.getHeight() || a.getOrientation() != b.getOrientation())
        return false;
    for (int i = 0; i < Side::kMaxPoints; ++i)
        if (a.getBezierPoints()[i].x != b.getBezierPoints()[i].x ||
            a.getBezierPoints()[i].y != b.getBezierPoints()[i].y)
            return false;
    return true;
}

// A thread state whose first lang::rand value has the wanted parity.
uint32_t seedWithFirstDraw(bool odd) {
    // Tries seeds from 1 upward until the reference generator's first value has the wanted low
    // bit. The loop has no upper bound and returns the first seed that matches.
    for (uint32_t seed = 1;; ++seed)
        if ((ReferenceRand(seed).next() & 1) == (odd ? 1 : 0))
            return seed;
}

// ---- big-endian fields ----

TEST(BigEndianFields, WriteMostSignificantByteFirstAndReadBack) {
    // One field per row: its kind, the value written, the bytes expected, and the value read back.
    struct Case {
        char kind; // 'b' byte, 's' 16 bits, 'i' 32 bits
        int32_t value;
        Bytes bytes;
        int32_t readBack;
    };
    // The byte row 0x1A5 shows that only the low eight bits are written, and 255 reads back as
    // 255, so bytes read unsigned. The short rows -1 and -32768 read back negative, so readShort
    // sign-extends.
    Case const cases[] = {
        {'b', 0, {0x00}, 0},
        {'b', 255, {0xFF}, 255},
        {'b', 0x1A5, {0xA5}, 0xA5},
        {'s', 0, {0x00, 0x00}, 0},
        {'s', -1, {0xFF, 0xFF}, -1},
        {'s', 0x1234, {0x12, 0x34}, 0x1234},
        {'s', -32768, {0x80, 0x00}, -32768},
        {'s', 32767, {0x7F, 0xFF}, 32767},
        {'i', -12, {0xFF, 0xFF, 0xFF, 0xF4}, -12},
        {'i', 0x12345678, {0x12, 0x34, 0x56, 0x78}, 0x12345678},
        {'i', INT32_MIN, {0x80, 0x00, 0x00, 0x00}, INT32_MIN},
        {'i', INT32_MAX, {0x7F, 0xFF, 0xFF, 0xFF}, INT32_MAX},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.value));
        // Writes the one field through the writer that matches its kind.
        Bytes bytes = written([&](io::OutputStream& out) {
            if (c.kind == 'b')
                BigEndianWriter::writeByte(out, c.value);
            else if (c.kind == 's')
                BigEndianWriter::writeShort(out, c.value);
            else
                BigEndianWriter::writeInt(out, c.value);
        });
        EXPECT_EQ(bytes, c.bytes);
        io::ByteArrayInputStream in(bytes.data(), int(bytes.size()));
        int32_t read = c.kind == 'b'   ? BigEndianReader::readByte(in)
                       : c.kind == 's' ? BigEndianReader::readShort(in)
                                       : BigEndianReader::readInt(in);
        EXPECT_EQ(read, c.readBack);
        // Reading must consume exactly the bytes that were written, no more.
        EXPECT_EQ(in.position(), int(bytes.size()));
    }
}

// Streams of 0 to 3 bytes are too short for a 32-bit value, and 0 or 1 byte is too short for a
// 16-bit one. Each must throw File error rather than return a partial value.
TEST(BigEndianFields, AStreamThatEndsInsideAValueIsAFileError) {
    uint8_t const bytes[] = {0x12, 0x34, 0x56};
    for (int size = 0; size < 4; ++size) {
        SCOPED_TRACE(size);
        io::ByteArrayInputStream in(bytes, size);
        EXPECT_EQ(thrownMessage([&] { BigEndianReader::readInt(in); }), "File error");
        if (size < 2) {
            // A fresh stream, because the readInt attempt above may already have consumed bytes.
            io::ByteArrayInputStream shortIn(bytes, size);
            EXPECT_EQ(thrownMessage([&] { BigEndianReader::readShort(shortIn); }), "File error");
        }
    }
    io::ByteArrayInputStream empty(bytes, 0);
    EXPECT_EQ(thrownMessage([&] { BigEndianReader::readByte(empty); }), "File error");
}

// ---- building a side ----

class SideTest : public ::testing::Test {
protected:
    // Restores the cut statics after each test, because the tests below set the style, the
    // variabilities and the piece size.
    CutStaticsGuard guard;
};

TEST_F(SideTest, APointIsMappedIntoThePiecesFrameByTheOrientation) {
    struct Case {
        int orientation;
        tagPOINT stored;
    };
    // Frame point (5, 3) of a 64 x 48 cell.
    Case const cases[] = {{0, {5, 3}}, {90, {3, 5}}, {180, {59, 3}}, {270, {3, 43}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.orientation);
        Side side;
        // With zero variabilities calculateEdge leaves just the two end points, so the added point
        // lands at index 2.
        side.calculateEdge(64, 48, 0, 0, c.orientation);
        side.addPoint(5, 3, 0);
        ASSERT_EQ(side.getBezierCount(), 3);
        EXPECT_EQ(side.getBezierPoints()[2].x, c.stored.x);
        EXPECT_EQ(side.getBezierPoints()[2].y, c.stored.y);
    }
}

TEST_F(SideTest, BorderSidesRunAlongTheCellEdgeWithoutDrawing) {
    struct Case {
        int orientation;
        std::vector<tagPOINT> points;
    };
    // Orientation 0 runs from (0, 0) to (64, 0) and 90 from (0, 0) to (0, 48). Orientations 180
    // and 270 run those same ends in reverse.
    Case const cases[] = {
        {0, {{0, 0}, {64, 0}}},
        {90, {{0, 0}, {0, 48}}},
        {180, {{64, 0}, {0, 0}}},
        {270, {{0, 48}, {0, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Seeding and then counting the draws since 99 shows that a border side takes no random
        // value, even with variabilities of 25.
        lang::srand(99);
        Side side;
        side.calculateEdge(64, 48, 25, 25, c.orientation);
        EXPECT_EQ(drawsSince(99), 0);
        EXPECT_THAT(side, PointsAre(c.points));
        EXPECT_EQ(side.getWidth(), 64);
        EXPECT_EQ(side.getHeight(), 48);
        EXPECT_EQ(side.getOrientation(), c.orientation);
    }
}

// With both variabilities zero, the only random draw is the one that picks the tab's direction.
// The seven points are therefore fixed, and the first draw's parity chooses between them and their
// mirror.
TEST_F(SideTest, ANewRightSideAndItsCopyAsTheNextPiecesLeftSide) {
    PieceSprite::setPieceSize(64, 48);
    Side::gBaseVariability = 0;
    Side::gLobeVariability = 0;
    std::vector<tagPOINT> const right = {{0, 0},   {-12, 52}, {16, -32}, {34, 24},
                                         {16, 80}, {-12, -4}, {0, 48}};

    // An even first draw gives the unmirrored points.
    uint32_t even = seedWithFirstDraw(false);
    lang::srand(even);
    Side side;
    side.calculateBezierPoints(64, 48, 25, 25, 90);
    EXPECT_EQ(drawsSince(even), 1) << "the sign alone";
    EXPECT_THAT(side, PointsAre(right));

    Side left;
    // The copy holds the source's points in reverse order under the new orientation, so the next
    // piece's left side traces the same curve backwards. Width and height come from the source.
    left.copyBezierPoints(side, 270);
    EXPECT_THAT(left, PointsAre(std::vector<tagPOINT>(right.rbegin(), right.rend())));
    EXPECT_EQ(left.getOrientation(), 270);
    EXPECT_EQ(left.getWidth(), 64);
    EXPECT_EQ(left.getHeight(), 48);

    // An odd draw turns the tab the other way: across the side is x for a right side.
    lang::srand(seedWithFirstDraw(true));
    side.calculateBezierPoints(64, 48, 25, 25, 90);
    // Negating every x gives the odd draw's shape; the y along the side is unchanged.
    std::vector<tagPOINT> mirrored = right;
    for (tagPOINT& p : mirrored)
        p.x = -p.x;
    EXPECT_THAT(side, PointsAre(mirrored));
}

// Even the straight style takes one draw, as the count of 1 shows, yet a 180 side stores only its
// two end points.
TEST_F(SideTest, AStraightCutStillDrawsItsSign) {
    Side::setStyle(jigsaw::kCutStraight);
    lang::srand(7);
    Side side;
    side.calculateBezierPoints(64, 48, 25, 25, 180);
    EXPECT_EQ(drawsSince(7), 1);
    EXPECT_THAT(side, PointsAre(std::vector<tagPOINT>{{64, 0}, {0, 0}}));
}

// Mirrors the shift with a reference generator. Per axis, one draw gives the size, r % v + 1, and
// the next gives the sign by its low bit, so four draws in all. For example, r[0] = 10 with v = 3
// moves x by 10 % 3 + 1 = 2.
TEST_F(SideTest, AShiftedPointMovesByOneToTheVariabilityInEachAxisAfterMapping) {
    for (int v : {1, 3, 7, -3}) {
        for (uint32_t seed : {5u, 31u, 4242u}) {
            SCOPED_TRACE("v " + std::to_string(v) + " seed " + std::to_string(seed));
            ReferenceRand reference(seed);
            int r[4];
            for (int& value : r)
                value = reference.next();
            int mx = (r[0] % v + 1) * ((r[1] & 1) ? -1 : 1);
            int my = (r[2] % v + 1) * ((r[3] & 1) ? -1 : 1);

            lang::srand(seed);
            Side side;
            // A left side (orientation 270) of a 64 x 48 cell.
            side.calculateEdge(64, 48, 0, 0, 270);
            side.addPoint(10, 20, v);
            EXPECT_EQ(drawsSince(seed), 4);
            ASSERT_EQ(side.getBezierCount(), 3);
            // (10, 20) on a left side maps to (20, 48 - 10) before the shift.
            EXPECT_EQ(side.getBezierPoints()[2].x, 20 + mx);
            EXPECT_EQ(side.getBezierPoints()[2].y, 38 + my);
        }
    }
}

TEST_F(SideTest, ANinthPointIsReportedAndDropped) {
    Side side;
    side.calculateEdge(64, 48, 0, 0, 0);
    // The two end points plus one added point for each i from 2 up to kMaxPoints - 1. The asserted
    // count of 8 shows that this fills every slot.
    for (int i = 2; i < Side::kMaxPoints; ++i)
        side.addPoint(i, i, 0);
    ASSERT_EQ(side.getBezierCount(), 8);
    Side before = side;

    // The overflow must be caught before any draw: with variability 5, a shift would otherwise
    // take four values after seed 3.
    lang::srand(3);
    testing::internal::CaptureStderr();
    side.addPoint(100, 100, 5);
    std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_NE(debug.find("Too many points"), std::string::npos);
    // Neither the count nor any slot may change.
    EXPECT_TRUE(sameSide(side, before));
    EXPECT_EQ(drawsSince(3), 0);
}

TEST_F(SideTest, CopyingASideOntoItselfReversesIt) {
    Side side;
    side.calculateEdge(64, 48, 0, 0, 0);
    side.addPoint(7, 9, 0);
    // Source and destination are the same object. The expected points show the stored list
    // reversed in place, with no fresh mapping for 180.
    side.copyBezierPoints(side, 180);
    // Reversed as stored: the new orientation maps nothing again.
    EXPECT_THAT(side, PointsAre(std::vector<tagPOINT>{{7, 9}, {64, 0}, {0, 0}}));
    EXPECT_EQ(side.getOrientation(), 180);
}

TEST_F(SideTest, AdjustingMovesTheEndsAndLeavesASideWithoutPointsAlone) {
    Side side;
    side.calculateEdge(64, 48, 0, 0, 0);
    side.addPoint(32, 5, 0);
    // The first point becomes (1, 2), the added point moves by (3, 4) from (32, 5) to (35, 9), and
    // the point at index 1 stays where it was.
    side.adjustBezierPoints(1, 2, 3, 4);
    EXPECT_THAT(side, PointsAre(std::vector<tagPOINT>{{1, 2}, {64, 0}, {35, 9}}));

    // A default side holds no points, so adjusting it must change nothing.
    Side empty;
    Side before = empty;
    empty.adjustBezierPoints(1, 2, 3, 4);
    EXPECT_TRUE(sameSide(empty, before));
}

// ---- skew ----

TEST(SideSkew, CornerVariabilityFollowsSkewStyleAndCellHeight) {
    // Each row gives the cell height, the cut style, the skew and the expected corner variability.
    struct Case {
        int height;
        int style;
        int skew;
        int expected;
    };
    // Skew 0 and the unknown style 7 give 0. At height 48, straight cuts give 10 and 21 where
    // smooth and jagged give 5 and 10, and a 4-pixel cell at skew 2 gives -1.
    Case const cases[] = {
        {48, jigsaw::kCutSmooth, 0, 0},
        {48, jigsaw::kCutSmooth, 1, 5},
        {48, jigsaw::kCutSmooth, 2, 10},
        {48, jigsaw::kCutJagged, 1, 5},
        {48, jigsaw::kCutJagged, 2, 10},
        {48, jigsaw::kCutStraight, 0, 0},
        {48, jigsaw::kCutStraight, 1, 10},
        {48, jigsaw::kCutStraight, 2, 21},
        {48, 7, 0, 0},
        {48, 7, 1, 0},
        {48, 7, 2, 0},
        {4, jigsaw::kCutSmooth, 2, -1},
        {4, jigsaw::kCutSmooth, 1, 0},
        {4, jigsaw::kCutStraight, 2, -1},
        {18, jigsaw::kCutSmooth, 2, 2},
        {240, jigsaw::kCutJagged, 1, 29},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Side::skewVariability(c.skew, c.style, c.height), c.expected)
            << "height " << c.height << " style " << c.style << " skew " << c.skew;
}

// ---- saved puzzles ----

Bytes const kGlobals64x48 = {0x00, 0x00, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xF4, 0x00,
                             0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00,
                             0x00, 0x20, 0x00, 0x00, 0x00, 0x10, 0x01};

// The nine cut statics as one comparable value, so a test can check them all at once and print
// them on failure.
struct CutGlobals {
    int style, baseX, baseY, baseVariability, lobeHeight, lobeX, lobeY, lobeVariability,
        cornerVariability;
    bool operator==(CutGlobals const&) const = default;
};

// Snapshot of Side's statics, in the struct's field order.
CutGlobals currentGlobals() {
    return {Side::gStyle,           Side::gBaseX,           Side::gBaseY,
            Side::gBaseVariability, Side::gLobeHeight,      Side::gLobeX,
            Side::gLobeY,           Side::gLobeVariability, Side::gCornerVariability};
}

// Prints a snapshot in failure messages.
void PrintTo(CutGlobals const& g, std::ostream* os) {
    *os << "style " << g.style << " base " << g.baseX << "," << g.baseY << "~" << g.baseVariability
        << " lobe " << g.lobeHeight << "," << g.lobeX << "," << g.lobeY << "~" << g.lobeVariability
        << " corner " << g.cornerVariability;
}

// A 64 x 48 cell with the smooth style and skew 1 must write exactly the 25 bytes of
// kGlobals64x48.
TEST_F(SideTest, TheCutFieldsAreSavedInTheirOrderAndReadBack) {
    PieceSprite::setPieceSize(64, 48);
    Side::setStyle(jigsaw::kCutSmooth);
    Side::gCornerVariability = Side::skewVariability(1, jigsaw::kCutSmooth, 48);
    CutGlobals saved = currentGlobals();
    EXPECT_EQ(written([](io::OutputStream& out) { Side::saveGlobals(out); }), kGlobals64x48);

    // Another size and style meanwhile, then the saved cell size is restored first, as the
    // grid's fields come before the cut's in a saved puzzle.
    PieceSprite::setPieceSize(24, 18);
    Side::setStyle(jigsaw::kCutStraight);
    Side::gCornerVariability = 0;
    PieceSprite::gWidth = 64;
    PieceSprite::gHeight = 48;
    io::ByteArrayInputStream in(kGlobals64x48.data(), int(kGlobals64x48.size()));
    Side::loadGlobals(in, 6);
    // The record is 25 bytes, and the load must consume all of them.
    EXPECT_EQ(in.position(), 25);
    EXPECT_EQ(currentGlobals(), saved) << "the variabilities come from the saved cell size";
}

// Every truncation, two unknown style bytes, and values past plus or minus 16384 or at INT32_MIN
// must each throw File error. The test requires all nine statics to be untouched afterwards, so
// nothing may be stored from a record that fails anywhere.
TEST_F(SideTest, ARejectedCutRecordChangesNothing) {
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Prefixes of 0 to 24 bytes, one short of the whole record at most.
    for (size_t size = 0; size < kGlobals64x48.size(); ++size)
        cases.push_back({"cut at " + std::to_string(size),
                         Bytes(kGlobals64x48.begin(), kGlobals64x48.begin() + long(size))});
    Bytes style3 = kGlobals64x48;
    style3[24] = 3;
    cases.push_back({"style 3", style3});
    Bytes style255 = kGlobals64x48;
    style255[24] = 0xFF;
    cases.push_back({"style 255", style255});
    Bytes big = kGlobals64x48;
    big[12] = 0x00, big[13] = 0x00, big[14] = 0x40, big[15] = 0x01; // lobe height 16385
    cases.push_back({"value 16385", big});
    Bytes negative = kGlobals64x48;
    negative[20] = 0xFF, negative[21] = 0xFF, negative[22] = 0xBF, negative[23] = 0xFF;
    cases.push_back({"value -16385", negative});
    Bytes lowest = kGlobals64x48;
    lowest[8] = 0x80, lowest[9] = 0x00, lowest[10] = 0x00, lowest[11] = 0x00;
    cases.push_back({"value -2^31", lowest});

    PieceSprite::setPieceSize(24, 18);
    Side::setStyle(jigsaw::kCutStraight);
    // Distinct starting values, including a negative corner variability, so any partial store
    // would show.
    Side::gCornerVariability = -3;
    CutGlobals before = currentGlobals();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        io::ByteArrayInputStream in(c.bytes.data(), int(c.bytes.size()));
        EXPECT_EQ(thrownMessage([&] { Side::loadGlobals(in, 6); }), "File error");
        EXPECT_EQ(currentGlobals(), before);
    }

    // The boundary values 16384 and -16384 load without error, so the limit is inclusive.
    Bytes limits = kGlobals64x48;
    limits[0] = 0x00, limits[1] = 0x00, limits[2] = 0x40, limits[3] = 0x00; // 16384
    limits[4] = 0xFF, limits[5] = 0xFF, limits[6] = 0xC0, limits[7] = 0x00; // -16384
    io::ByteArrayInputStream in(limits.data(), int(limits.size()));
    Side::loadGlobals(in, 6);
    EXPECT_EQ(Side::gBaseX, 16384);
    EXPECT_EQ(Side::gBaseY, -16384);
}

// A version 4 side: seven points, some negative, then a byte that belongs to what follows.
Bytes const kSavedSide = {0x07, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xF4, 0x00, 0x34, 0x00,
                          0x10, 0xFF, 0xE0, 0x00, 0x22, 0x00, 0x18, 0x00, 0x10, 0x00,
                          0x50, 0xFF, 0xF4, 0xFF, 0xFC, 0x00, 0x00, 0x00, 0x30, 0xAB};

// The loaded side's width and height come from PieceSprite's current cell size, 64 x 48, rather
// than from the record.
TEST_F(SideTest, AVersion4SideIsReadWithTheCurrentCellSize) {
    PieceSprite::gWidth = 64;
    PieceSprite::gHeight = 48;
    io::ByteArrayInputStream in(kSavedSide.data(), int(kSavedSide.size()));
    Side side;
    side.load(in);
    EXPECT_THAT(side, PointsAre(std::vector<tagPOINT>{
                          {0, 0}, {-12, 52}, {16, -32}, {34, 24}, {16, 80}, {-12, -4}, {0, 48}}));
    EXPECT_EQ(side.getWidth(), 64);
    EXPECT_EQ(side.getHeight(), 48);
    // 29 is one count byte plus seven points of four bytes each; the trailing 0xAB is left for the
    // next reader.
    EXPECT_EQ(in.position(), 29) << "nothing read past the side";
}

// Every truncation of the side record, and counts 9 and 255, which exceed the eight-point limit,
// must throw and leave an existing side unchanged.
TEST_F(SideTest, ARejectedSideStoresNothing) {
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    for (size_t size = 0; size < 29; ++size)
        cases.push_back({"cut at " + std::to_string(size),
                         Bytes(kSavedSide.begin(), kSavedSide.begin() + long(size))});
    // Count 9 is given its full 36 point bytes, so the count alone is what gets rejected.
    Bytes nine(1 + 9 * 4, 0x01);
    nine[0] = 9;
    cases.push_back({"count 9", nine});
    Bytes many(1 + 255 * 4, 0x02);
    many[0] = 0xFF;
    cases.push_back({"count 255", many});

    Side side;
    // A side with content of its own (30 x 20, orientation 90, three points), so an unwanted store
    // would show.
    side.calculateEdge(30, 20, 0, 0, 90);
    side.addPoint(3, 4, 0);
    Side const before = side;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        io::ByteArrayInputStream in(c.bytes.data(), int(c.bytes.size()));
        EXPECT_EQ(thrownMessage([&] { side.load(in); }), "File error");
        EXPECT_TRUE(sameSide(side, before));
    }
}

} // namespace
