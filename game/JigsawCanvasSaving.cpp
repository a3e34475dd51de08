// The board controller's saving and resuming: the record of the board is written to the options
// store under the puzzle's key, and a saved puzzle is rebuilt from it (`SavedPuzzle` is the
// record's form and its checks).
//
// Threads: savePuzzle runs on its caller's thread (input, or main when the program ends) and
// must not be called with the canvas lock held; loadPuzzle (which reads the pack's picture with
// the lock let go), the rebuild steps it takes,
// failedResume and startAfresh run on the piece thread; the puzzle key's accessors on any thread.
// Lock: the canvas lock guards the puzzle key, the piece list, the seed, the game clock and the
// record whose save failed last. The record is taken under it and written outside it; a rebuild
// takes it once for each piece, so that the render thread draws the progress between them.
// percent is atomic and reads 101 once a save is over, however it ends.
// Owns: nothing of its own; rebuilt pieces go to the canvas's piece list, one reference each.

#include "game/JigsawCanvas.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/HostUtil.h"
#include "core/TRelease.h"
#include "game/BackgroundSprite.h"
#include "game/GallerySprite.h"
#include "game/PieceSprite.h"
#include "game/SavedPuzzle.h"
#include "game/SavingNotice.h"
#include "sprite/CanvasLock.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace jigsaw {

// At the size startAgain gives it.
struct JigsawCanvas::ResumedPicture {
    int boxWidth = 0;
    int boxHeight = 0;
    int origWidth = 0; // the record's own picture size; 0 when it keeps none
    int origHeight = 0;
    // None when the puzzle picture already is that one.
    std::optional<PieceSprite::LoadedPicture> loaded;
    PieceSprite::PictureIdentity identity; // of the pack's picture as it is now
};

namespace {

// Whether the pack's picture is another than the one the record was cut from, by its size
// (version 6) and its checksum (records that keep one). Older records cannot tell.
bool pictureDiffers(SavedPuzzle const& record, PieceSprite::PictureIdentity const& now) {
    if (record.version < 6 && !record.pictureChecksum)
        return false;
    if (record.version >= 6 && (now.width != record.origWidth || now.height != record.origHeight))
        return true;
    return record.pictureChecksum && *record.pictureChecksum != now.checksum;
}

} // namespace

void JigsawCanvas::failedResume() {
    giveUpPuzzle("This saved puzzle could not be read.");
}

void JigsawCanvas::startAfresh() {
    {
        sprite::CanvasLock lock(*this);
        showSlot(kSlotLoadingPicture, false);
        showSlot(kSlotProgressBar, false);
        loading.store(false);
        stackTop = -1;
        state.store(kStateIdle);
        pieceThreadFailed.store(true);
        normalCursor();
        if (gallery)
            gallery->show(0);
        showStartDialog();
    }
    tellPlayer("This puzzle's pack has changed since the puzzle was saved, so the puzzle starts "
               "afresh.");
}

void JigsawCanvas::savePuzzle(bool withNotice) {
    // However the save ends, the notice (and the way back to the gallery behind it) finishes.
    struct Finish {
        std::atomic<int>& percent;
        ~Finish() { percent.store(101); }
    } finish{percent};
    lang::String key;
    std::vector<uint8_t> record;
    bool toldAlready = false;
    {
        sprite::CanvasLock lock(*this);
        if (withNotice) {
            percent.store(0);
            if (auto* notice = slotAs<SavingNotice>(kSlotSavingNotice))
                notice->start();
        }
        if (!puzzleOnBoard())
            return;
        key = puzzleKey;
        record = recordOfBoard();
        // A save the game makes by itself (at the end of the puzzle, or of the program after the
        // exit panel saved) tells nothing new about the very record the player just heard of.
        toldAlready = !withNotice && key.equals(unsavedKey) && record == unsavedRecord;
        percent.store(100);
    }
    lang::ByteArray bytes(int(record.size()));
    std::copy(record.begin(), record.end(), static_cast<unsigned char*>(bytes));
    bool const saved = user->setLargeDataOption(key, bytes);
    {
        sprite::CanvasLock lock(*this);
        unsavedKey = saved ? lang::String() : key;
        unsavedRecord = saved ? std::vector<uint8_t>() : std::move(record);
    }
    if (saved || toldAlready)
        return;
    // A read-only store said so when the game started, but the player who saves is told too.
    lang::String text("This puzzle could not be saved.");
    lang::String const why = user->getWriteFailure();
    if (why.length() > 0) {
        text += " ";
        text += why;
    }
    tellPlayer(text);
}

bool JigsawCanvas::loadPuzzle(lang::String const& path) {
    resumePackChanged.store(false);
    lang::String const key = getPuzzleKey();
    lang::ByteArray bytes;
    if (!user || key.length() == 0 ||
        (!user->getLargeDataOption(key, bytes) && !user->getDataOption(key, bytes)))
        return false;
    // Read and checked whole before anything changes: a refused record leaves the board, the
    // grid and the cut as they were.
    auto parsed =
        SavedPuzzle::parse(static_cast<unsigned char const*>(bytes), size_t(bytes.length()));
    if (!parsed.record) {
        OutputDebugString("Saved puzzle refused: ");
        OutputDebugString(parsed.reason);
        OutputDebugString("\n");
        return false;
    }
    SavedPuzzle const& s = *parsed.record;
    try {
        ResumedPicture const picture = readResumedPicture(s, path);
        if (pictureDiffers(s, picture.identity)) {
            resumePackChanged.store(true);
            return false;
        }
        {
            sprite::CanvasLock lock(*this);
            if (s.version >= 5) {
                // The sides are cut again by replaying the cut's draws from its seed.
                seed = s.seed;
                random.seed(long(seed));
            }
            s.applyGlobals();
            if (picture.loaded)
                PieceSprite::usePicture(*picture.loaded);
            else
                PieceSprite::startAgain(path, picture.boxWidth, picture.boxHeight,
                                        picture.origWidth, picture.origHeight);
        }
        if (!rebuildPieces(s))
            return false;
        completeResumedPieces(s);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        return false;
    }
    if (stopRequested.load())
        return false;
    // The groups come back as the player left them on a board of the record's size; on a board
    // of another size, or of one the record does not know (an older record), each comes wholly
    // onto the board, as after a resize.
    {
        sprite::CanvasLock lock(*this);
        piecesPlacedFor = s.boardSize ? std::make_pair(s.boardSize->width, s.boardSize->height)
                                      : std::make_pair(0, 0);
        resizeGameArea(true, boardChangedUnderPieces());
    }
    sprite::CanvasLock lock(*this);
    percent.store(100);
    elapsed = s.elapsed;
    return true;
}

lang::String JigsawCanvas::getPuzzleKey() {
    sprite::CanvasLock lock(*this);
    return puzzleKey;
}

void JigsawCanvas::setPuzzleKey(lang::String const& key) {
    sprite::CanvasLock lock(*this);
    puzzleKey = key;
}

// Canvas lock held: a game has begun whose pieces are on the shown board (leaving, paused or
// completed included), not the gallery, a cut or a rebuild.
bool JigsawCanvas::puzzleOnBoard() const {
    StateT const s = state.load();
    return user && puzzleKey.length() > 0 && board && board->visible() && pieces.size() > 0 &&
           !loading.load() && s != kStateNone && s != kStateIdle && s != kStateCutting &&
           !slotVisible(kSlotGallery);
}

// Canvas lock held: the bytes of the board as it is now, its pieces from the bottom child up.
std::vector<uint8_t> JigsawCanvas::recordOfBoard() {
    if (completed.load())
        return SavedPuzzle::completedRecord(PieceSprite::getPictureChecksum());
    std::vector<PieceSprite*> bottomUp;
    bottomUp.reserve(size_t(pieces.size()));
    for (int i = 0; i < board->getChildCount(); ++i) {
        sprite::SpriteBase* child = board->elementAt(i);
        if (child != nullptr && child->typeof("PieceSprite"))
            bottomUp.push_back(static_cast<PieceSprite*>(child));
    }
    return SavedPuzzle::capture(seed, bottomUp, elapsed,
                                SavedPuzzle::BoardSize{size().width, size().height})
        .write();
}

// Piece thread: the box is taken under the canvas lock, the pack read and its picture decoded
// and scaled with it let go (frames go on meanwhile), unless the puzzle picture already is the
// one that startAgain would keep.
JigsawCanvas::ResumedPicture JigsawCanvas::readResumedPicture(SavedPuzzle const& record,
                                                              lang::String const& path) {
    ResumedPicture out;
    out.origWidth = record.version >= 6 ? record.origWidth : 0;
    out.origHeight = record.version >= 6 ? record.origHeight : 0;
    {
        sprite::CanvasLock lock(*this);
        // A resume that never chose its picture fits it to the canvas's picture box; a version
        // 6 record gets back the very size its pieces were cut from.
        int const w = record.version >= 6 ? record.scaledWidth : PieceSprite::getScaledWidth();
        int const h = record.version >= 6 ? record.scaledHeight : PieceSprite::getScaledHeight();
        out.boxWidth = w > 0 ? w : practicalWidth;
        out.boxHeight = h > 0 ? h : practicalHeight;
        std::optional<PieceSprite::PictureIdentity> known = PieceSprite::knownPictureOf(path);
        if (known && PieceSprite::keepsPicture(path, out.boxWidth, out.boxHeight, out.origWidth,
                                               out.origHeight)) {
            out.identity = *known;
            return out;
        }
    }
    out.loaded =
        PieceSprite::readPicture(path, out.boxWidth, out.boxHeight, out.origWidth, out.origHeight);
    out.identity = PieceSprite::identityOf(*out.loaded);
    return out;
}

// Piece thread: the pieces of the record in their saved stacking order, each under its own
// canvas lock so that the render thread draws the progress between them.
bool JigsawCanvas::rebuildPieces(SavedPuzzle const& record) {
    for (size_t i = 0; i < record.pieces.size(); ++i) {
        if (stopRequested.load())
            return false;
        sprite::CanvasLock lock(*this);
        lang::Ref<PieceSprite> piece = record.makePiece(i);
        if (board)
            board->add(piece.get());
        pieces.addElement(piece.detach());
    }
    return true;
}

// Piece thread: row by row, as the cut drew them, each piece's sides are cut again and its image
// made; then its connection to the edge and the largest group.
void JigsawCanvas::completeResumedPieces(SavedPuzzle const& record) {
    std::map<int32_t, int> groupSizes;
    for (auto const& p : record.pieces)
        ++groupSizes[p.group];
    int const n = int(record.pieces.size());
    int done = 0;
    for (int r = 1; r <= record.rows; ++r)
        for (int c = 1; c <= record.columns; ++c) {
            if (stopRequested.load())
                return;
            sprite::CanvasLock lock(*this);
            PieceSprite* piece = PieceSprite::getPiece(r, c);
            piece->completeInit(record.version);
            piece->calcConnected();
            largestGroup = std::max(largestGroup, groupSizes[piece->getGroup()]);
            percent.store(100 * ++done / std::max(1, n));
        }
}

} // namespace jigsaw
