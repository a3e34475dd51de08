// The board controller's life: the state and its stack, the start of a game and of play, the
// frames (the cut's progress, the game clock), pause and resume, and the way back to the gallery;
// the board's sounds and the player's messages. The class's other parts are listed in its header.
//
// Threads: startGame, pause, deactivated and destroy run on the main thread (pause and
// deactivated only queue, for the input thread); startedGame on the piece thread; nextFrame and
// nextTimedWork on the render thread, and savingDone there inside the frame (or on the input
// thread when a completed puzzle is left), which hands the gallery's reading of the disk to the
// canvas's disk thread; togglePause, showQuit and showGallery on the input
// thread; catchUpTime on any thread as it takes the canvas lock; stopThreads, playClick,
// postSound and tellPlayer on any thread, showNotice (tellPlayer's box) on the main thread.
// Lock: the canvas lock guards the sprites, the piece list, the state stack (the state changes
// together with it) and the game clock. While it is held nothing waits for the main thread:
// sounds and messages are posted, and no message box is shown under it. Nor is the piece thread
// joined under it (its way back to the gallery takes the lock): its reference is taken under
// the lock and the wait made after. state, percent, loading, completed, hover,
// pieceThreadFailed, resumePackChanged, the count of messages shown and the stop flag are
// atomic, as they are read without the lock.
// Owns: the piece thread and the completion picture, one reference each; g_canvas is set by the
// constructor and cleared by the destructor, which lets go of the pieces and of the statics the
// pieces and thumbnails share.

#include "game/JigsawCanvas.h"

#include "core/HostUtil.h"
#include "game/BackgroundSprite.h"
#include "game/ExitDialog.h"
#include "game/GallerySprite.h"
#include "game/GameTips.h"
#include "game/MenuSprite.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/PieceThread.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "host/Clock.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/RegularFile.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FrameClock.h"
#include "sprite/NumberSprite.h"
#include "sprite/TiledSprite.h"
#include "window/AudioClip.h"
#include "window/Event.h"
#include "window/Image.h"

#include <algorithm>
#include <string>
#include <utility>

namespace jigsaw {

std::atomic<JigsawCanvas*> JigsawCanvas::g_canvas{nullptr};

JigsawCanvas::JigsawCanvas() {
    g_canvas.store(this);
}

JigsawCanvas::~JigsawCanvas() {
    JigsawCanvas* self = this;
    g_canvas.compare_exchange_strong(self, nullptr);
    // The picture's notification names this canvas, which it does not count.
    if (completionPicture)
        completionPicture->setNotify(nullptr, nullptr);
    if (pieceThread) {
        // The thread holds a plain pointer to this canvas: it ends before the canvas goes.
        stopRequested.store(true);
        joinThread(*pieceThread, "piece");
    }
    for (int i = 0; i < pieces.size(); ++i)
        static_cast<lang::Object*>(pieces.elementAt(i))->release();
    pieces.removeAllElements();
    PieceSprite::releasePieces();
    PieceSprite::setPuzzleImage(nullptr);
    chosen = nullptr;
    ThumbnailSprite::setBadges(nullptr, nullptr, nullptr);
    ThumbnailSprite::setPlaceholder(nullptr);
}

void JigsawCanvas::playClick() {
    JigsawCanvas* canvas = g_canvas.load();
    if (canvas != nullptr)
        canvas->postSound(kClickSound);
}

int64_t JigsawCanvas::now() {
    return getFrameClock().now();
}

int JigsawCanvas::intAt(int i) const {
    return i < ints.length() ? ints[i] : 0;
}

sprite::Sprite* JigsawCanvas::slotSprite(int i) const {
    sprite::SpriteBase* s = slotAs<sprite::SpriteBase>(i);
    return s != nullptr && s->typeof("Sprite") ? static_cast<sprite::Sprite*>(s) : nullptr;
}

bool JigsawCanvas::slotVisible(int i) const {
    sprite::SpriteBase* s = slotAs<sprite::SpriteBase>(i);
    return s != nullptr && s->visible();
}

bool JigsawCanvas::panelUp() const {
    return slotVisible(kSlotInfoDialog) || slotVisible(kSlotCompletedDialog) ||
           slotVisible(kSlotExitDialog) || slotVisible(kSlotOptionsDialog);
}

void JigsawCanvas::showSlot(int i, bool on) {
    if (sprite::SpriteBase* s = slotAs<sprite::SpriteBase>(i))
        s->show(on ? 1 : 0);
}

void JigsawCanvas::pushState(StateT s) {
    if (stackTop + 1 >= kStackSize)
        return; // a ninth entry is refused
    stateStack[++stackTop] = s;
}

JigsawCanvas::StateT JigsawCanvas::popState() {
    if (stackTop < 0)
        return kStateNone;
    return stateStack[stackTop--];
}

bool JigsawCanvas::isPaused() const {
    StateT s = state.load();
    return s == kStatePaused || s == kStateOptions || s == kStateLeaving;
}

void JigsawCanvas::startGame(int code) {
    waitCursor();
    // A thread that went back to the gallery has nothing left to do, but no frame may have let
    // it go yet; its mark must not make the next frame wait for the new one. It is waited for
    // off the lock, which it may still need on its way out.
    if (lang::Ref<PieceThread> done =
            sprite::underCanvasLock(*this, [&] { return std::move(pieceThread); }))
        joinThread(*done, "piece");
    sprite::CanvasLock lock(*this);
    showSlot(kSlotLoadingPicture, true);
    showSlot(kSlotProgressBar, true);
    // A preview rebuild still queued would replace the grid between the pieces of the cut.
    clearEvents(window::Event::kAction);
    percent.store(0);
    largestGroup = 10;
    stackTop = -1;
    state.store(kStateCutting);
    loading.store(true);
    elapsed = 0;
    edgesOnly = false;
    if (gameTips) {
        gameTips->Reset();
        if (!noKeyboard)
            gameTips->SetEnabled(GameTips::kTipTurn, PieceSprite::getRotationAllowed());
        gameTips->SetEnabled(GameTips::kTipEdgesOnly, true);
    }
    PieceSprite::releasePieces();
    // Group ids name the new puzzle's groups from here on.
    pulledFrom.clear();
    pieceThreadFailed.store(false);
    pieceThread = lang::adoptRef(new PieceThread(this, code == StartDialog::kStartPlay, packPath));
    showSlot(kSlotStartDialog, false);
    showSlot(kSlotPieceCount, false);
    showSlot(kSlotRestartDialog, false);
}

void JigsawCanvas::setMenuIndicator(int item, int frame) {
    if (!menu)
        return;
    if (sprite::AnimateSprite* ind = menu->getIndicator(item))
        ind->setFrame(frame);
}

int JigsawCanvas::edgesIndicator() const {
    return edgesOnly ? MenuSprite::kIndicatorOn : MenuSprite::kIndicatorOff;
}

void JigsawCanvas::startedGame() {
    sprite::CanvasLock lock(*this);
    removePreview();
    keepGadgetsInFront();
    setMenuIndicator(MenuSprite::kMenuEdges, edgesIndicator());
    if (gameTips) {
        gameTips->show(1);
        gameTips->Pause(false);
    }
    completed.store(false);
    removeCompletionPicture();
    completionPicture =
        lang::adoptRef(new sprite::AnimateSprite(PieceSprite::getPuzzleImage(), 1, 1));
    completionPicture->show(0);
    if (board)
        board->add(completionPicture.get());
    completionPicture->setColorBalance(0, 128, 128, 128);
    if (picturePreview) {
        picturePreview->setPosition(0, 0);
        picturePreview->setupImage();
        bool const show = previewWanted();
        picturePreview->show(show ? 1 : 0);
        showPreviewState(show);
    }
    setFillDirty(false);
    if (gallery) {
        gallery->show(0);
        gallery->removeThumbnails();
    }
    for (int s : {kSlotStartDialog, kSlotPieceCount, kSlotRestartDialog, kSlotLoadingPicture,
                  kSlotProgressBar})
        showSlot(s, false);
    setPauseLook(false);
    showGameArea(true);
    requestFocus();
    normalCursor();
    hover.store(false);
    loading.store(false);
    state.store(kStatePlaying);
    lastFrameTime = now();
    if (timer)
        timer->setNumber(int(elapsed / 1000));
    // A resize while cutting left the board at its old size: lay it out for the window now,
    // with every group wholly on it when the window changed since the pieces were placed.
    resizeGameArea(true, boardChangedUnderPieces());
}

void JigsawCanvas::setPauseLook(bool paused) {
    if (!pauseButton)
        return;
    if (paused) {
        pauseButton->setImage(resumeImage.get(), 1, 2);
    } else {
        pauseButton->setImage(pauseImage.get(), 1, 3);
        pauseButton->setState(1);
    }
}

void JigsawCanvas::nextFrame() {
    lang::Ref<PieceThread> done;
    {
        sprite::CanvasLock lock(*this);
        int64_t t = now();
        pushRingFrame();
        if (state.load() == kStateCutting)
            cuttingFrame();
        else
            clockFrame(t);
        // The thread has nothing left to do once play has begun, or once it went back to the
        // gallery after an error: it is taken here and its end waited for, however long, once
        // the lock is let go. A step of play that fails still needs the lock to go back.
        if ((state.load() == kStatePlaying || pieceThreadFailed.load()) && pieceThread) {
            done = std::move(pieceThread);
            pieceThreadFailed.store(false);
        }
        lastFrameTime = t;
    }
    if (done)
        joinThread(*done, "piece");
    GameCanvas::nextFrame();
}

bool JigsawCanvas::busy() {
    StateT const s = state.load();
    return s == kStateDragging || s == kStateCutting || s == kStateMovingPicture ||
           s == kStateLeaving || s == kStateNone || pieceThread != nullptr ||
           (gallery && gallery->isReadingPictures());
}

int64_t JigsawCanvas::nextTimedWork() {
    if (state.load() == kStateCutting || pushRingMoves())
        return kNextFrame;
    if (!clockRuns())
        return host::Clock::kNever;
    // The timer shows whole seconds of elapsed, which grows with the frame clock from
    // lastFrameTime on.
    int64_t due = lastFrameTime + (1000 - elapsed % 1000);
    if (gameTips)
        due = std::min(due, gameTips->nextStepDue());
    return due;
}

void JigsawCanvas::cuttingFrame() {
    if (percent.load() < 0)
        percent.store(0);
    if (percent.load() == 0) {
        percent.store(1);
        if (pieceThread)
            pieceThread->start();
    }
    sprite::Sprite* picture = slotSprite(kSlotLoadingPicture);
    sprite::Sprite* bar = slotSprite(kSlotProgressBar);
    if (picture == nullptr || bar == nullptr)
        return;
    // Hidden and shown again only when they move: a picture shown again every frame would be
    // redrawn whole every frame, over the cut preview, under the canvas lock that the cut
    // takes for every piece.
    int W = size().width;
    int H = size().height;
    int px = (W - picture->getWidth()) / 2, py = (H - picture->getHeight()) / 2;
    bool placed = picture->visible() && picture->getX() == px && picture->getY() == py &&
                  bar->visible() && bar->getX() == px + intAt(161) &&
                  bar->getY() == py + intAt(162);
    if (!placed) {
        picture->show(0);
        bar->show(0);
    }
    bar->setClip(nullptr);
    util::RectangleNM clip(*bar->getBounding());
    clip.width = clip.width * percent.load() / 100;
    bar->setClip(&clip);
    if (!placed) {
        picture->setPosition(px, py);
        picture->show(1);
        bar->setPosition(picture->getX() + intAt(161), picture->getY() + intAt(162));
        bar->show(1);
    }
}

bool JigsawCanvas::clockRuns() const {
    if (completed.load() || isPaused() || noticesUp.load() > 0 || slotVisible(kSlotGallery) ||
        slotVisible(kSlotStartDialog) || slotVisible(kSlotRestartDialog))
        return false;
    return state.load() != kStateIdle && state.load() != kStateNone;
}

void JigsawCanvas::catchUpTime() {
    if (state.load() == kStateCutting || !clockRuns())
        return;
    int64_t const t = now();
    elapsed += t - lastFrameTime;
    lastFrameTime = t;
}

void JigsawCanvas::clockFrame(int64_t t) {
    if (!clockRuns())
        return;
    elapsed += t - lastFrameTime;
    if (timer && timer->getNumber() != int(elapsed / 1000))
        timer->setNumber(int(elapsed / 1000));
    if (gameTips)
        gameTips->nextFrame();
}

void JigsawCanvas::togglePause() {
    sprite::CanvasLock lock(*this);
    StateT s = state.load();
    if (s == kStateNone || s == kStateIdle || s == kStateCompleted)
        return;
    if (slotVisible(kSlotGallery) || slotVisible(kSlotStartDialog) ||
        slotVisible(kSlotRestartDialog))
        return;
    if (s != kStatePaused) {
        pushState(s);
        state.store(kStatePaused);
        showSlot(kSlotPausedOverlay, true);
        setPauseLook(true);
        for (int i = 0; i < pieces.size(); ++i)
            static_cast<PieceSprite*>(pieces.elementAt(i))->show(0);
        if (picturePreview)
            picturePreview->show(0);
        // The marks keep showing the view that comes back when play goes on.
        setMenuIndicator(MenuSprite::kMenuEdges, edgesIndicator());
        setMenuIndicator(MenuSprite::kMenuPicture,
                         previewWanted() ? MenuSprite::kIndicatorOn : MenuSprite::kIndicatorOff);
        if (menu)
            menu->show(1);
        return;
    }
    state.store(popState());
    showSlot(kSlotPausedOverlay, false);
    setPauseLook(false);
    // The view comes back as it was: with edges only, the inner pieces stay hidden.
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        piece->show(edgesOnly && isInnerPiece(*piece) ? 0 : 1);
    }
    if (picturePreview)
        picturePreview->show(previewWanted() ? 1 : 0);
    setMenuIndicator(MenuSprite::kMenuEdges, edgesIndicator());
    setMenuIndicator(MenuSprite::kMenuPicture, picturePreview && picturePreview->visible()
                                                   ? MenuSprite::kIndicatorOn
                                                   : MenuSprite::kIndicatorOff);
    lastFrameTime = now();
}

void JigsawCanvas::pause() {
    // The game logic runs on the input thread: the request goes through the event queue.
    auto e = lang::adoptRef(new window::Event(nullptr, kPauseRequestEvent, nullptr));
    setEvent(e.get());
    GameCanvas::pause();
}

void JigsawCanvas::deactivated() {
    // A held group or picture is let go first, on the input thread, which finds out whether
    // anything is held when it gets there.
    setEvent(madeUpRelease().get());
    pause();
}

void JigsawCanvas::showQuit(bool show) {
    sprite::CanvasLock lock(*this);
    if (isPlaying())
        togglePause();
    // From the gallery no puzzle is open: the question speaks only of quitting. A store that
    // keeps nothing for next time (the player was told so at the start) cannot save it.
    if (auto* exit = slotAs<ExitDialog>(kSlotExitDialog); exit && show) {
        using Question = ExitDialog::Question;
        exit->ask(slotVisible(kSlotGallery)            ? Question::kQuit
                  : user && user->losesChangesAtQuit() ? Question::kQuitUnkept
                                                       : Question::kSaveAndQuit);
    }
    showSlot(kSlotExitDialog, show);
}

void JigsawCanvas::showGallery() {
    {
        // Leaving before the save starts: a notice that finishes first finds this state.
        sprite::CanvasLock lock(*this);
        pushState(state.load());
        state.store(kStateLeaving);
    }
    savePuzzle(!completed.load());
    {
        sprite::CanvasLock lock(*this);
        showSlot(kSlotPausedOverlay, false);
        showSlot(kSlotCompletedDialog, false);
        if (picturePreview)
            picturePreview->show(0);
    }
    if (completed.load())
        savingDone();
}

void JigsawCanvas::savingDone() {
    sprite::CanvasLock lock(*this);
    if (state.load() != kStateLeaving) {
        // Redrawn where the notice was; a board hidden behind the gallery stays hidden.
        if (board && board->visible()) {
            board->show(0);
            board->show(1);
        }
        return;
    }
    showGameArea(false);
    removeCompletionPicture();
    removePieces();
    if (gallery) {
        // The category is read again (a puzzle's badge may have changed) on the disk thread:
        // this frame and the next ones show the gallery's old page until it is read.
        gallery->changeCategory(gallery->getCurCategory());
        gallery->show(1);
    }
    // The gallery has no puzzle in play: the state the puzzle was left in would let the
    // board's gestures and keys act on the gallery.
    stackTop = -1;
    state.store(kStateIdle);
    // The busy cursor of the save goes with it; the next move finds what it is over.
    normalCursor();
    hover.store(false);
}

void JigsawCanvas::giveUpPuzzle(lang::String const& message) {
    {
        sprite::CanvasLock lock(*this);
        PieceSprite::releasePieces();
        removePieces();
        removePreview();
        removeCompletionPicture();
        // An error as play began may have shown the board already.
        showGameArea(false);
        for (int s : {kSlotLoadingPicture, kSlotProgressBar, kSlotStartDialog, kSlotRestartDialog,
                      kSlotPieceCount})
            showSlot(s, false);
        setFillDirty(false);
        if (gallery) {
            gallery->show(1);
            gallery->showThumbnails(1);
        }
        loading.store(false);
        stackTop = -1;
        state.store(kStateIdle);
        pieceThreadFailed.store(true);
        normalCursor();
    }
    tellPlayer(message);
}

// Off the canvas lock. Posted from a worker, so that no thread waits for the main thread here.
void JigsawCanvas::tellPlayer(lang::String const& text) {
    if (host::MainThread::isCurrent())
        showNotice(text);
    else
        host::MainQueue::instance().post(this, [this, text] { showNotice(text); });
}

void JigsawCanvas::showNotice(lang::String const& text) {
    // The box's loop serves the main queue, where the program may let go of this canvas.
    auto keep = lang::retainRef(this);
    {
        // Taking the lock counts the playing time up to the notice.
        sprite::CanvasLock lock(*this);
        noticesUp.fetch_add(1);
    }
    MessageBox(nullptr, text, "Tessaloon", MB_OK);
    sprite::CanvasLock lock(*this);
    noticesUp.fetch_sub(1);
    // The time the notice was up is not played.
    lastFrameTime = now();
}

void JigsawCanvas::destroy() {
    // A cut in progress ends at its next piece; nothing of it is saved.
    stopThreads();
    // The frames, which run until GameCanvas::destroy, read the thread and let it go under the
    // canvas lock; the wait itself is made without it. The main thread serves main-thread calls
    // while it waits, so the cut can finish its piece.
    lang::Ref<PieceThread> thread = sprite::underCanvasLock(*this, [&] { return pieceThread; });
    if (thread) {
        joinThread(*thread, "piece");
        sprite::CanvasLock lock(*this);
        if (pieceThread.get() == thread.get())
            pieceThread = nullptr;
    }
    // Writes nothing unless a puzzle is on the board, nor after the player quit on a question
    // that said the puzzle would not be kept.
    if (!quitUnsaved.load())
        savePuzzle(false);
    GameCanvas::destroy();
    // The desktop keeps the copy in the pictures folder; the temporary one goes with the run,
    // once the input thread that writes it has ended.
    std::string const temporaryCopy =
        sprite::underCanvasLock(*this, [&] { return std::exchange(desktopTemporaryCopy, {}); });
    if (!temporaryCopy.empty())
        host::RegularFile::remove(temporaryCopy.c_str());
}

void JigsawCanvas::stopThreads() {
    stopRequested.store(true);
}

void JigsawCanvas::postSound(int i) {
    if (i < 0 || i >= sounds.length() || !soundOn.load())
        return;
    if (auto* clip = static_cast<window::AudioClip*>(sounds[i]))
        clip->postPlay();
}

} // namespace jigsaw
