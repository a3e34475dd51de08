/*
 * Keeps one jigsaw piece as a sprite and, in statics, the puzzle shared by all pieces: the grid of
 * pieces, the piece size, the tolerances and the puzzle picture. A piece is either built fresh
 * (random rotation, sides, image) or read from a saved record and finished by completeInit; in
 * both cases its constructor puts it in its grid cell last. Sides are shared with the pieces above
 * and to the left, so those must be in the grid first. Pieces join by group number: okToJoinTo
 * tests the fit, joinTo slides the group into place and merges the numbers. The picture is read
 * and scaled by readPicture, then installed into the statics by usePicture.
 */
#include "game/PieceSprite.h"

#include "core/ByteArray.h"
#include "core/CRand.h"
#include "core/Exception.h"
#include "core/Lock.h"
#include "game/BigEndianReader.h"
#include "game/BigEndianWriter.h"
#include "game/BitmapScaler.h"
#include "game/JigInfo.h"
#include "game/PieceImageMaker.h"
#include "game/SavedPuzzle.h"
#include "host/BlockingCheck.h"
#include "sprite/FancyContainer.h"
#include "window/AlphaBalanceGuard.h"
#include "window/Color.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/PictureSource.h"

#include <algorithm>
#include <cstdlib>

namespace jigsaw {

// Defaults until setPieceSize or loadGlobals sets the grid for a puzzle.
int32_t PieceSprite::gWidth = 64;
int32_t PieceSprite::gHeight = 48;
int32_t PieceSprite::gMaxLobe = 24;
int32_t PieceSprite::gSlopTolerance = 7;
int32_t PieceSprite::gOverlapTolerance = 7;
int32_t PieceSprite::gRows = 0;
int32_t PieceSprite::gCols = 0;
int32_t PieceSprite::gOrigWidth = 0;
int32_t PieceSprite::gOrigHeight = 0;
int32_t PieceSprite::gScaledWidth = 0;
int32_t PieceSprite::gScaledHeight = 0;
// One owned reference per cell, in the order indexOf gives; a null entry is an empty cell.
sprite::SpriteArray PieceSprite::gPieces;
uint8_t PieceSprite::gRotationAllowed = 0;
lang::Ref<window::Image> PieceSprite::gImage;
lang::String PieceSprite::gImagePath;
int32_t PieceSprite::gImageWidth = 0;
int32_t PieceSprite::gImageHeight = 0;
// Empty when the picture was set by setPuzzleImage rather than read from a path.
std::optional<uint32_t> PieceSprite::gImageChecksum;

namespace {

char const* const kFileError = "File error";

// Throws a pointer to a heap exception, as the rest of this file does.
[[noreturn]] void fileError() {
    throw new lang::Exception(kFileError);
}

} // namespace

// ---- the record of a saved piece ----

struct PieceSprite::Record {
    int x = 0;
    int y = 0;
    int group = 0;
    int row = 0;
    int column = 0;
    int rotation = 0;
    bool hasSides = false;
    Side sides[4];
};

// Reads the fields in save's order: x and y as 16-bit values, group, row, column and quarter
// turns. Version 4 records hold the group as a byte and carry the four sides; other versions hold
// the group as an int, and their sides are drawn later by completeInit. It needs the grid sized by
// loadGlobals, or every cell is out of range.
PieceSprite::Record PieceSprite::readRecord(io::InputStream& stream, int version) {
    Record r;
    r.x = BigEndianReader::readShort(stream);
    r.y = BigEndianReader::readShort(stream);
    r.group = version == 4 ? BigEndianReader::readByte(stream) : BigEndianReader::readInt(stream);
    r.row = BigEndianReader::readByte(stream);
    r.column = BigEndianReader::readByte(stream);
    int const quarters = BigEndianReader::readByte(stream);
    if (version == 4) {
        r.hasSides = true;
        for (Side& side : r.sides)
            side.load(stream);
    }
    // A cell already taken fails: each earlier record's piece claimed its cell through takeCell,
    // so a duplicate row and column is rejected.
    int const index = indexOf(r.row, r.column);
    if (index < 0 || gPieces[index] != nullptr)
        fileError();
    // Quarter turns run 0 to 3 and must be 0 when rotation is off; for example 2 becomes 180
    // degrees.
    if (quarters > 3 || (quarters != 0 && !getRotationAllowed()))
        fileError();
    r.rotation = quarters * 90;
    return r;
}

// ---- construction ----

PieceSprite::PieceSprite(int row, int column, bool build) : row(row), column(column) {
    // Checked before anything else, so a piece outside the grid never reaches takeCell.
    if (indexOf(row, column) < 0)
        throw new lang::Exception("Piece outside the grid");
    // setUpCell gives the piece its own cell index as group, so each new piece starts alone.
    setUpCell();
    // The rotation draw comes before initSides, so the random sequence that shapes the sides
    // follows it; completeInit repeats this draw for that reason.
    if (build && getRotationAllowed())
        rotation = (lang::rand() % 4) * 90;
    // Throws when the piece above or to the left is missing: the shared sides are copied from
    // them.
    initSides(row, column);
    // A loaded piece gets its image later, in completeInit.
    if (build)
        installImage(lang::Ref<window::Image>::adopt(makeImage()));
    // Last, so a constructor that throws leaves the grid as it was.
    takeCell();
}

// readRecord validates the whole record before any member is set.
PieceSprite::PieceSprite(io::InputStream& stream, int version)
    : PieceSprite(readRecord(stream, version)) {}

// The record's group replaces the cell index that setUpCell set; x equals destX so a loaded piece
// does not slide.
PieceSprite::PieceSprite(Record const& r) : row(r.row), column(r.column) {
    setUpCell();
    group = r.group;
    rotation = r.rotation;
    if (r.hasSides)
        std::copy(std::begin(r.sides), std::end(r.sides), std::begin(sides));
    x = destX = r.x;
    y = destY = r.y;
    takeCell();
}

PieceSprite::~PieceSprite() = default;

// With rotation the box is square, on the larger side, so a turn keeps the box size; for example
// 112 and 96 become 112 x 112 with halves of 56.
void PieceSprite::setUpCell() {
    int w = getMaxWidth(), h = getMaxHeight();
    if (getRotationAllowed())
        w = h = std::max(w, h);
    width = w;
    height = h;
    halfWidth = w / 2;
    halfHeight = h / 2;
    group = indexOf(row, column);
}

// Adopting the old entry releases it only after the cell names this piece.
void PieceSprite::takeCell() {
    int const index = indexOf(row, column);
    // The cell takes a reference of its own; an earlier occupant goes once it is replaced.
    auto earlier = lang::Ref<sprite::SpriteBase>::adopt(gPieces[index]);
    gPieces[index] = lang::retainRef(this).detach();
}

// Version 5 and later records carry no sides, so they are drawn again. The extra draw stands in
// for the constructor's rotation draw, so initSides reads the random sequence at the same place as
// when the puzzle was built. A piece whose image is already set keeps it.
void PieceSprite::completeInit(int version) {
    if (version >= 5) {
        if (getRotationAllowed())
            lang::rand(); // the rotation comes from the record; the draw keeps the sequence
        initSides(row, column);
    }
    if (!image)
        installImage(lang::Ref<window::Image>::adopt(makeImage()));
}

// The layout readRecord expects for versions other than 4: group as an int and no sides.
void PieceSprite::save(io::OutputStream& stream) {
    BigEndianWriter::writeShort(stream, x);
    BigEndianWriter::writeShort(stream, y);
    BigEndianWriter::writeInt(stream, group);
    BigEndianWriter::writeByte(stream, row);
    BigEndianWriter::writeByte(stream, column);
    BigEndianWriter::writeByte(stream, rotation / 90);
}

// A null image is accepted, as makeImage gives when no picture is set; the sprite is reset to one
// frame.
void PieceSprite::installImage(lang::Ref<window::Image> newImage) {
    image = std::move(newImage);
    cols = rows = 1;
    lastFrame = 0;
    frame = 0;
    addToBounding();
}

// ---- images ----

window::Image* PieceSprite::makeImage() {
    // Returns an image the caller owns (callers adopt it), or null without a puzzle picture or
    // when the cut or turn fails.
    if (!gImage)
        return nullptr;
    PieceImageMaker const maker(*this);
    // The unrotated cut is cached, so a turn only redoes the rotation step.
    if (!unrotated) {
        // The smoothness is read once: the cut preview changes the shared value while drawing.
        unrotated = maker.buildUnrotated(*gImage, window::Graphics::getBezierSmoothness());
        if (!unrotated)
            return nullptr;
    }
    // At rotation 0 the sprite shares the cached image through a second reference.
    if (rotation == 0)
        return lang::retainRef(unrotated.get()).detach();
    return maker.turned(*unrotated).detach();
}

// Clearing both makes the next makeImage cut again from the current picture; when no image is
// installed, a cached unrotated image is kept and reused.
void PieceSprite::setupImage() {
    if (image) {
        image = nullptr;
        unrotated = nullptr;
    }
    installImage(lang::Ref<window::Image>::adopt(makeImage()));
}

// ---- drawing ----

void PieceSprite::drawSprite(window::Graphics& g) {
    // A turn installs the image and moves the box under this lock.
    lang::Lock lock(*this);
    AnimateSprite::drawSprite(g);
}

// With a shadow the box grows by kShadowOffset right and down, but only when it is not empty.
util::RectangleNM* PieceSprite::getBounding() {
    util::RectangleNM* b = AnimateSprite::getBounding();
    if (shadow && b->width > 0) {
        b->width += kShadowOffset;
        b->height += kShadowOffset;
    }
    return b;
}

// The lock keeps image and x, y consistent with a turn in progress.
void PieceSprite::drawShadow(window::Graphics& g) {
    lang::Lock lock(*this);
    if (!image)
        return;
    window::AlphaBalanceGuard balance(g.getFancyHelper(), kShadowBalance);
    g.drawImageShadow(*image, x + kShadowOffset, y + kShadowOffset);
}

// Each side's points are relative to its own origin: top and left at (x, y), right shifted by its
// width, bottom by its height, the anchors drawOutline uses less gMaxLobe.
void PieceSprite::drawEdges(window::Graphics& g) {
    Side const& top = sides[kTop];
    Side const& right = sides[kRight];
    Side const& bottom = sides[kBottom];
    Side const& left = sides[kLeft];
    g.setColor(window::Color(95, 95, 95));
    g.beginDrawing();
    g.drawBezier(top.getBezierPoints(), top.getBezierCount(), x, y, 1);
    g.drawBezier(right.getBezierPoints(), right.getBezierCount(), x + right.getWidth(), y, 1);
    g.drawBezier(bottom.getBezierPoints(), bottom.getBezierCount(), x, y + bottom.getHeight(), 1);
    g.drawBezier(left.getBezierPoints(), left.getBezierCount(), x, y, 1);
    g.endDrawing();
}

// Starts from (x, y), so the box always holds that point; sides without points are skipped.
// Extents are inclusive, plus 2 pixels each way: points spanning x to x + 63 give left x - 2 and
// width 68.
util::RectangleNM PieceSprite::getEdgeBounds() const {
    int const origins[4][2] = {
        {x, y}, {x + sides[kRight].getWidth(), y}, {x, y + sides[kBottom].getHeight()}, {x, y}};
    int const order[4] = {kTop, kRight, kBottom, kLeft};
    int left = x, top = y, right = x, bottom = y;
    for (int i = 0; i < 4; ++i) {
        Side const& side = sides[order[i]];
        tagPOINT const* points = side.getBezierPoints();
        for (int k = 0; points && k < side.getBezierCount(); ++k) {
            left = std::min(left, origins[i][0] + points[k].x);
            right = std::max(right, origins[i][0] + points[k].x);
            top = std::min(top, origins[i][1] + points[k].y);
            bottom = std::max(bottom, origins[i][1] + points[k].y);
        }
    }
    int const margin = 2;
    return util::RectangleNM(left - margin, top - margin, right - left + 1 + 2 * margin,
                             bottom - top + 1 + 2 * margin);
}

// A centred box three quarters of the sprite's size: a width of 112 gives 84, starting 42 left of
// the centre.
util::RectangleNM PieceSprite::getActualBounds() const {
    int const w = (3 * width) / 4, h = (3 * height) / 4;
    return util::RectangleNM(getCenterX() - w / 2, getCenterY() - h / 2, w, h);
}

// The centre-to-centre step to the next cell right (dw) and below (dh) after the turn: at 90 the
// steps swap, and at 180 and 270 they change sign. Any other angle is treated as 0.
void PieceSprite::getRotatedDimensions(int& dw, int& dh) const {
    switch (rotation) {
    case 90:
        dw = gHeight;
        dh = gWidth;
        break;
    case 180:
        dw = -gWidth;
        dh = -gHeight;
        break;
    case 270:
        dw = -gHeight;
        dh = -gWidth;
        break;
    default:
        dw = gWidth;
        dh = gHeight;
        break;
    }
}

// ---- groups ----

template <class F>
void PieceSprite::forEachPiece(F f) {
    // Row by row over the whole grid, skipping empty cells.
    for (int r = 1; r <= gRows; ++r) {
        for (int c = 1; c <= gCols; ++c) {
            if (PieceSprite* p = getPiece(r, c))
                f(*p);
        }
    }
}

// Each call scans all rows x columns cells.
template <class F>
void PieceSprite::forGroup(int group, F f) {
    forEachPiece([&](PieceSprite& p) {
        if (p.group == group)
            f(p);
    });
}

// from is a copy, so renumbering the calling piece mid-scan does not stop the rest of its group
// from matching.
void PieceSprite::changeGroup(int from, int to) {
    forGroup(from, [to](PieceSprite& p) { p.group = to; });
}

void PieceSprite::add(PieceSprite& other) {
    changeGroup(group, other.group);
}

// Connected when any other piece shares the group.
void PieceSprite::calcConnected() {
    bool found = false;
    forGroup(group, [&](PieceSprite& p) { found = found || &p != this; });
    connected = found ? 1 : 0;
}

// Trusts connected: an unconnected piece answers 1 without scanning.
int PieceSprite::piecesInGroup() const {
    if (!connected)
        return 1;
    int n = 0;
    forGroup(group, [&](PieceSprite&) { ++n; });
    return n;
}

// False when cell (1, 1) is empty, such as before the grid is filled.
bool PieceSprite::allInOneGroup() {
    PieceSprite* first = getPiece(1, 1);
    if (!first)
        return false;
    bool all = true;
    forEachPiece([&](PieceSprite& p) { all = all && p.group == first->group; });
    return all;
}

bool PieceSprite::isEdgePiece() const {
    return row == 1 || row == gRows || column == 1 || column == gCols;
}

// Only connected pieces count: a lone border piece gives false.
bool PieceSprite::isConnectedToEdge() const {
    if (!connected)
        return false;
    if (isEdgePiece())
        return true;
    bool edge = false;
    forGroup(group, [&](PieceSprite& p) { edge = edge || p.isEdgePiece(); });
    return edge;
}

// Starts at the piece's own cell, so the range includes it even if the scan finds nothing else.
void PieceSprite::getGroupRange(int& firstColumn, int& firstRow, int& lastColumn,
                                int& lastRow) const {
    firstColumn = lastColumn = column;
    firstRow = lastRow = row;
    forGroup(group, [&](PieceSprite& p) {
        firstColumn = std::min(firstColumn, p.column);
        lastColumn = std::max(lastColumn, p.column);
        firstRow = std::min(firstRow, p.row);
        lastRow = std::max(lastRow, p.row);
    });
}

// Moves at once; slideGroupBy moves to a destination instead.
void PieceSprite::moveGroupBy(int group, int dx, int dy) {
    forGroup(group, [=](PieceSprite& p) { p.movePosition(dx, dy); });
}

// Relative to each current destination, so slides made before earlier ones finish add up.
void PieceSprite::slideGroupBy(int group, int dx, int dy) {
    forGroup(group, [=](PieceSprite& p) {
        p.setDestination(p.getDestinationX() + dx, p.getDestinationY() + dy, 4);
    });
}

void PieceSprite::bringGroupToFront(int group, sprite::FancyContainer& container) {
    forGroup(group, [&](PieceSprite& p) { container.add(&p); });
}

void PieceSprite::moveBackTo(sprite::FancyContainer& container, PieceSprite& above) {
    forGroup(group, [&](PieceSprite& p) {
        if (&p != &above)
            container.add(&p, &above);
    });
}

// Unchanged pieces are skipped; a change marks the box before and after, as its size differs.
void PieceSprite::setGroupShadow(int group, bool on) {
    forGroup(group, [=](PieceSprite& p) {
        if (p.hasShadow() == on)
            return;
        // The bounding box grows or shrinks with the shadow: both sizes are marked.
        p.addToBounding();
        p.setHasShadow(on);
        p.addToBounding();
    });
}

// Counterclockwise adds 270, so 0 becomes 270 and 90 becomes 0.
void PieceSprite::rotate(int px, int py, bool clockwise) {
    // The whole turn under the piece's lock: a draw sees the old image at the old place or the
    // new one at the new place.
    lang::Lock lock(*this);
    rotation = (rotation + (clockwise ? 90 : 270)) % 360;
    util::RectangleNM before = *getBounding();
    auto next = lang::Ref<window::Image>::adopt(makeImage());
    util::RectangleNM after = *getBounding();
    installImage(std::move(next));
    addToBounding(before);
    addToBounding(after);
    // The box turns about (px, py); W = H, as rotation needs square sprites.
    int const w = width;
    // Example about (100, 100) with w = 50 at (100, 100): clockwise gives (50, 100), the square
    // [100, 150] turned a quarter clockwise.
    if (clockwise)
        setPosition(px + py - y - w, py + x - px);
    else
        setPosition(px - py + y, px + py - x - w);
}

// Each member turns about the same point, so the group keeps its shape.
void PieceSprite::rotateGroup(int px, int py, bool clockwise) {
    lang::Lock lock(*this);
    forGroup(group, [=](PieceSprite& p) { p.rotate(px, py, clockwise); });
}

// ---- joining ----

bool PieceSprite::okToJoinTo(PieceSprite const& other) const {
    // Pieces at different rotations never join.
    if (isInSameGroup(other) || rotation != other.rotation || !other.visible())
        return false;
    int dw = 0, dh = 0;
    getRotatedDimensions(dw, dh);
    int const ex = getCenterX() - other.getCenterX();
    int const ey = getCenterY() - other.getCenterY();
    // a is the sideways misalignment and b the gap or overlap along the joining direction; 100
    // means no side fits. Example at rotation 0 when fitsAbove holds: ex = 3, ey = -50 and dh = 48
    // give a = 3 and b = -2, within a tolerance of 7.
    int a = 100, b = 100;
    if (rotation == 0 || rotation == 180) {
        if (fitsAbove(other))
            a = ex, b = ey + dh;
        else if (fitsBelow(other))
            a = ex, b = ey - dh;
        else if (fitsLeftOf(other))
            a = ey, b = ex + dw;
        else if (fitsRightOf(other))
            a = ey, b = ex - dw;
    } else {
        // At 90 and 270 the directions swap, and getRotatedDimensions has already swapped and
        // signed dw and dh.
        if (fitsRightOf(other))
            a = ex, b = ey - dh;
        else if (fitsLeftOf(other))
            a = ex, b = ey + dh;
        else if (fitsAbove(other))
            a = ey, b = ex - dw;
        else if (fitsBelow(other))
            a = ey, b = ex + dw;
    }
    return std::abs(a) <= gSlopTolerance && std::abs(b) <= gOverlapTolerance;
}

// The first member in the range, row by row, that can join is returned through found; found is
// untouched when none can.
bool PieceSprite::okToJoinGroupTo(PieceSprite const& other, PieceSprite*& found, int firstColumn,
                                  int firstRow, int lastColumn, int lastRow) const {
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            PieceSprite* p = getPiece(r, c);
            if (p && p->group == group && p->okToJoinTo(other)) {
                found = p;
                return true;
            }
        }
    }
    return false;
}

// The target centre is one cell step from other's destination centre on the fitting side, for
// example (300, 200) with dh 48 when fitsAbove holds gives (300, 152).
void PieceSprite::joinTo(PieceSprite& other) {
    int dw = 0, dh = 0;
    getRotatedDimensions(dw, dh);
    int tx = other.getCenterDestX(), ty = other.getCenterDestY();
    if (rotation == 0 || rotation == 180) {
        if (fitsAbove(other))
            ty -= dh;
        else if (fitsBelow(other))
            ty += dh;
        else if (fitsLeftOf(other))
            tx -= dw;
        else if (fitsRightOf(other))
            tx += dw;
    } else {
        if (fitsRightOf(other))
            ty += dh;
        else if (fitsLeftOf(other))
            ty -= dh;
        else if (fitsAbove(other))
            tx += dw;
        else if (fitsBelow(other))
            tx -= dw;
    }
    // Slides before add renumbers the group; after it, other's group would slide too.
    slideGroupBy(group, tx - getCenterDestX(), ty - getCenterDestY());
    add(other);
    connected = 1;
    other.connected = 1;
}

// ---- the picture ----

void PieceSprite::fitToBox(int w0, int h0, int boxWidth, int boxHeight, int& w, int& h) {
    w = w0;
    h = h0;
    if (!exceedsBox(w0, h0, boxWidth, boxHeight))
        return;
    float const r = std::min(float(boxHeight) / float(h0), float(boxWidth) / float(w0));
    w = std::max(1, int(double(w0) * double(r) + 0.5));
    h = std::max(1, int(double(h0) * double(r) + 0.5));
}

// A recorded size is used exactly, so a saved puzzle gets its scaled size back even where fitToBox
// would round otherwise: original 1600 x 1200 with box 799 x 600 gives 799 x 600.
void PieceSprite::keptSize(int w0, int h0, int boxWidth, int boxHeight, int origWidth,
                           int origHeight, int& w, int& h) {
    // The record's own sizes: the picture it was cut from, never larger than the pack's.
    bool const recorded = w0 == origWidth && h0 == origHeight && boxWidth >= 1 && boxHeight >= 1 &&
                          boxWidth <= w0 && boxHeight <= h0;
    if (recorded) {
        w = boxWidth;
        h = boxHeight;
        return;
    }
    fitToBox(w0, h0, boxWidth, boxHeight, w, h);
}

// May block; it throws on failure and changes no statics, so the current picture stays until
// usePicture. The checksum covers the raw file bytes, not the decoded pixels.
PieceSprite::LoadedPicture PieceSprite::readPicture(lang::String const& path, int boxWidth,
                                                    int boxHeight, int origWidth, int origHeight) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    lang::ByteArray bytes;
    jighandler::JigInfo::GetJPEG(path, bytes);
    LoadedPicture loaded;
    loaded.path = path;
    loaded.checksum =
        SavedPuzzle::checksumOf(static_cast<unsigned char const*>(bytes), size_t(bytes.length()));
    // The decoder's warnings name the pack; a picture whose data ends early is damaged, and
    // would play with what the decoder made up for the rest.
    window::PictureSource source(static_cast<char const*>(path));
    auto picture = lang::Ref<window::Image>::adopt(new window::Image(bytes, bytes.length()));
    if (!picture || !picture->validAfterReload() || source.dataEnded())
        throw new lang::Exception("The puzzle picture cannot be read");
    loaded.width = picture->getWidth();
    loaded.height = picture->getHeight();
    int w = loaded.width, h = loaded.height;
    keptSize(loaded.width, loaded.height, boxWidth, boxHeight, origWidth, origHeight, w, h);
    // Scales only when the kept size differs from the decoded size.
    if (w != loaded.width || h != loaded.height) {
        BitmapScaler scaler(*picture);
        if (!scaler.scale(w, h, nullptr, 1))
            throw new lang::Exception("The puzzle picture cannot be scaled");
        picture = lang::Ref<window::Image>::adopt(scaler.detach());
    }
    loaded.picture = std::move(picture);
    return loaded;
}

// setPuzzleImage clears the path and checksum, so they are set after it.
void PieceSprite::usePicture(LoadedPicture const& loaded) {
    gOrigWidth = loaded.width;
    gOrigHeight = loaded.height;
    gScaledWidth = loaded.picture->getWidth();
    gScaledHeight = loaded.picture->getHeight();
    setPuzzleImage(loaded.picture.get());
    gImagePath = loaded.path;
    gImageWidth = loaded.width;
    gImageHeight = loaded.height;
    gImageChecksum = loaded.checksum;
    Side::start();
}

// Empty without a picture, without a checksum, or for another path.
std::optional<PieceSprite::PictureIdentity> PieceSprite::knownPictureOf(lang::String const& path) {
    if (!gImage || !gImageChecksum || !path.equals(gImagePath))
        return std::nullopt;
    return PictureIdentity{gImageWidth, gImageHeight, *gImageChecksum};
}

void PieceSprite::start(lang::String const& path, int boxWidth, int boxHeight) {
    usePicture(readPicture(path, boxWidth, boxHeight));
}

// True only when the current picture is valid, from the same path and already at the size keptSize
// gives, so reading it again can be skipped.
bool PieceSprite::keepsPicture(lang::String const& path, int boxWidth, int boxHeight, int origWidth,
                               int origHeight) {
    int w = 0, h = 0;
    keptSize(gImageWidth, gImageHeight, boxWidth, boxHeight, origWidth, origHeight, w, h);
    return gImage && gImage->valid() && path.equals(gImagePath) && gImage->getWidth() == w &&
           gImage->getHeight() == h;
}

void PieceSprite::startAgain(lang::String const& path, int boxWidth, int boxHeight, int origWidth,
                             int origHeight) {
    if (!keepsPicture(path, boxWidth, boxHeight, origWidth, origHeight)) {
        usePicture(readPicture(path, boxWidth, boxHeight, origWidth, origHeight));
        return;
    }
    // The original sizes come from the stored picture's own record.
    gOrigWidth = gImageWidth;
    gOrigHeight = gImageHeight;
    gScaledWidth = gImage->getWidth();
    gScaledHeight = gImage->getHeight();
    Side::start();
}

// A picture set this way has no path or checksum, so knownPictureOf and keepsPicture do not match
// it.
void PieceSprite::setPuzzleImage(window::Image* image) {
    gImage = lang::retainRef(image);
    gImagePath = lang::String();
    gImageChecksum.reset();
    if (image && !image->valid())
        image->reload();
}

// ---- the grid fields of a saved puzzle ----

void PieceSprite::saveGlobals(io::OutputStream& stream) {
    // Height comes before width; loadGlobals reads them in this order.
    for (int32_t v : {gOrigWidth, gOrigHeight, gScaledWidth, gScaledHeight, gRows, gCols, gHeight,
                      gWidth, gMaxLobe})
        BigEndianWriter::writeInt(stream, v);
    BigEndianWriter::writeByte(stream, gRotationAllowed);
}

// Every value is checked before any static changes, so a bad file leaves the globals as they were.
// Before version 6 the four picture sizes are not stored and the current ones stay.
void PieceSprite::loadGlobals(io::InputStream& stream, int version) {
    int32_t sizes[4] = {gOrigWidth, gOrigHeight, gScaledWidth, gScaledHeight};
    if (version > 5) {
        for (int32_t& v : sizes) {
            v = BigEndianReader::readInt(stream);
            if (v < 1 || v > kMaxMaskSide)
                fileError();
        }
    }
    int32_t const rows = BigEndianReader::readInt(stream);
    int32_t const cols = BigEndianReader::readInt(stream);
    int32_t const h = BigEndianReader::readInt(stream);
    int32_t const w = BigEndianReader::readInt(stream);
    int32_t const lobe = BigEndianReader::readInt(stream);
    int const rotationByte = BigEndianReader::readByte(stream);
    // Rows and columns are one byte each in the piece record; the outline mask is drawn at
    // three times the sprite's size, which must stay an image.
    auto outline = [lobe](int32_t cell) { return 3 * (int64_t(cell) + 2 * int64_t(lobe)); };
    if (rows < 1 || rows > 255 || cols < 1 || cols > 255 || w < 2 || h < 2 || lobe < 0 ||
        outline(w) > kMaxMaskSide || outline(h) > kMaxMaskSide)
        fileError();
    gOrigWidth = sizes[0];
    gOrigHeight = sizes[1];
    gScaledWidth = sizes[2];
    gScaledHeight = sizes[3];
    gHeight = h;
    gWidth = w;
    gMaxLobe = lobe;
    gRotationAllowed = rotationByte != 0 ? 1 : 0;
    // Releases every piece of the earlier grid.
    setPuzzleSize(rows, cols);
    calculateTolerance();
}

// ---- the grid ----

int PieceSprite::indexOf(int row, int column) {
    if (row < 1 || row > gRows || column < 1 || column > gCols)
        return -1;
    int index = row + (column - 1) * gRows - 1;
    return index < gPieces.length() ? index : -1;
}

// Cells are filled only by takeCell with pieces, which the cast relies on.
PieceSprite* PieceSprite::getPiece(int row, int column) {
    int index = indexOf(row, column);
    return index < 0 ? nullptr
                     : static_cast<PieceSprite*>(static_cast<sprite::SpriteBase*>(gPieces[index]));
}

PieceSprite& PieceSprite::neighbour(int row, int column) {
    PieceSprite* piece = getPiece(row, column);
    if (piece == nullptr)
        throw new lang::Exception("Neighbour piece missing");
    return *piece;
}

// Negative counts become 0; every cell starts empty.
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
        auto piece = lang::Ref<sprite::SpriteBase>::adopt(gPieces[i]);
        gPieces[i] = nullptr;
    }
}

// Derives the side shapes from the piece size; 64 x 48 gives base 4 and -12, lobe height 34, lobe
// at 32 and 16, gMaxLobe 25 and tolerance 7.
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

// Grows with the piece height: 132 gives 12, and below 88 the floor of 7 holds.
void PieceSprite::calculateTolerance() {
    gSlopTolerance = gOverlapTolerance = std::max(7, gHeight / 11);
}

// With variability 0 it still draws twice, then returns 0.
int PieceSprite::drawJitter() {
    int v = Side::gCornerVariability;
    if (v != 0)
        return Side::randomShift(v);
    // The draws are made all the same, so that the skew does not change the sequence.
    lang::rand();
    lang::rand();
    return 0;
}

// Moves the shared bottom-right corner on both the right and the bottom side, so they stay joined.
void PieceSprite::moveCorner(int dx, int dy) {
    sides[kRight].adjustBezierPoints(0, 0, dx, dy);
    sides[kBottom].adjustBezierPoints(dx, dy, 0, 0);
}

// Top and left are copies of the neighbours' bottom and right; right and bottom are drawn new,
// with the corner shared with a neighbour moved by that neighbour's jitter. Border sides are
// straight edges.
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
    // A last-row piece not in the last column still draws, but keeps jitterX at 0.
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
