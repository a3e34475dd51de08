#include "game/JigsawCanvas.h"

#include "core/CRand.h"
#include "core/Exception.h"
#include "core/HostThreading.h"
#include "core/HostUtil.h"
#include "core/Lock.h"
#include "core/Math.h"
#include "core/PlatformIndependent.h"
#include "core/String.h"
#include "core/System.h"
#include "core/TRelease.h"
#include "game/BackgroundSprite.h"
#include "game/CircleSprite.h"
#include "game/CompletedDialog.h"
#include "game/ExitDialog.h"
#include "game/GallerySprite.h"
#include "game/GameTips.h"
#include "game/InfoDialog.h"
#include "game/JigInfo.h"
#include "game/MenuSprite.h"
#include "game/OptionsDialog.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/PieceThread.h"
#include "game/PreviewSprite.h"
#include "game/RestartDialog.h"
#include "game/SavedPuzzle.h"
#include "game/SavingNotice.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "game/ZoomSprite.h"
#include "host/Clock.h"
#include "host/Desktop.h"
#include "host/Folders.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/RegularFile.h"
#include "host/Windows1252.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FrameClock.h"
#include "sprite/NumberSprite.h"
#include "sprite/TextSprite.h"
#include "sprite/TiledSprite.h"
#include "window/AudioClip.h"
#include "window/CarbonEvent.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Font.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"
#include "window/WexoEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jigsaw {

std::atomic<JigsawCanvas*> JigsawCanvas::g_canvas{nullptr};

namespace {

// The completed panel's desktop-picture button reads integers up to 166.
constexpr int kDesktopPictureInts = 167;
constexpr int kPushRingMax = 71;
constexpr int kPushRingStep = 7;

} // namespace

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
        stopRequested.store(true);
        pieceThread->join(0);
    }
    for (int i = 0; i < pieces.size(); ++i)
        static_cast<lang::Object*>(pieces.elementAt(i))->release();
    pieces.removeAllElements();
    PieceSprite::releasePieces();
    PieceSprite::setPuzzleImage(nullptr);
    ThumbnailSprite::setBadges(nullptr, nullptr, nullptr);
    ThumbnailSprite::setPlaceholder(nullptr);
}

void JigsawCanvas::playClick() {
    JigsawCanvas* canvas = g_canvas.load();
    if (canvas != nullptr)
        canvas->postSound(kClickSound);
}

bool JigsawCanvas::getDesktopPictureAllowed() {
    return ints.length() >= kDesktopPictureInts && desktopPictureAllowed.load();
}

// =====================================================================================
// ---- the board controller: states, building, game start, frames, layout ----
// =====================================================================================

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
            gameTips->SetEnabled(50001, PieceSprite::getRotationAllowed());
        gameTips->SetEnabled(50003, true);
    }
    PieceSprite::releasePieces();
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

void JigsawCanvas::startedGame() {
    sprite::CanvasLock lock(*this);
    removePreview();
    keepGadgetsInFront();
    setMenuIndicator(3, edgesOnly ? 1 : 0);
    if (gameTips) {
        gameTips->show(1);
        gameTips->Pause(false);
    }
    completed.store(false);
    if (completionPicture)
        completionPicture->setNotify(nullptr, nullptr);
    if (completionPicture && board)
        board->remove(completionPicture.get());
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
    // A resize while cutting left the board at its old size: lay it out for the window now.
    resizeGameArea(true);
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
    {
        sprite::CanvasLock lock(*this);
        int64_t t = now();
        pushRingFrame();
        if (state.load() == kStateCutting)
            cuttingFrame();
        else
            clockFrame(t);
        // The thread has ended once play has begun, or once a failed resume went back.
        if ((state.load() == kStatePlaying || resumeFailed.load()) && pieceThread) {
            pieceThread->join(0);
            pieceThread = nullptr;
            resumeFailed.store(false);
        }
        lastFrameTime = t;
    }
    GameCanvas::nextFrame();
}

bool JigsawCanvas::pushRingMoves() const {
    auto* ring = slotAs<CircleSprite>(kSlotPushRing);
    return ring != nullptr && ring->visible() &&
           (ring->getSize() < kPushRingMax || !pushAway.load());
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

void JigsawCanvas::pushRingFrame() {
    auto* ring = slotAs<CircleSprite>(kSlotPushRing);
    if (ring == nullptr || !ring->visible())
        return;
    if (ring->getSize() < kPushRingMax) {
        ring->setSize(std::min(kPushRingMax, ring->getSize() + kPushRingStep));
    } else if (!pushAway.load()) {
        ring->show(0);
    }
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
    if (completed.load() || isPaused() || slotVisible(kSlotGallery) ||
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
        setMenuIndicator(3, 2);
        setMenuIndicator(4, 2);
        if (menu)
            menu->show(1);
        return;
    }
    state.store(popState());
    showSlot(kSlotPausedOverlay, false);
    setPauseLook(false);
    for (int i = 0; i < pieces.size(); ++i)
        static_cast<PieceSprite*>(pieces.elementAt(i))->show(1);
    if (picturePreview)
        picturePreview->show(previewWanted() ? 1 : 0);
    setMenuIndicator(3, edgesOnly ? 1 : 0);
    setMenuIndicator(4, picturePreview && picturePreview->visible() ? 1 : 0);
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
    auto release = lang::adoptRef(new window::Event(this, window::Event::kMouseUp, this));
    setEvent(release.get());
    pause();
}

void JigsawCanvas::showQuit(bool show) {
    sprite::CanvasLock lock(*this);
    if (isPlaying())
        togglePause();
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
    if (completionPicture)
        completionPicture->show(0);
    removePieces();
    if (gallery) {
        gallery->setCurCategory(gallery->getCurCategory());
        gallery->show(1);
    }
    state.store(popState());
}

// Off the canvas lock. Posted from a worker, so that no thread waits for the main thread here.
void JigsawCanvas::tellPlayer(lang::String const& text) {
    if (host::MainThread::isCurrent())
        MessageBox(nullptr, text, "Tessaloon", MB_OK);
    else
        host::MainQueue::instance().post(this,
                                         [text] { MessageBox(nullptr, text, "Tessaloon", MB_OK); });
}

void JigsawCanvas::destroy() {
    // A cut in progress ends at its next piece; nothing of it is saved.
    stopThreads();
    if (pieceThread) {
        pieceThread->join(0);
        pieceThread = nullptr;
    }
    // Writes nothing unless a puzzle is on the board.
    savePuzzle(false);
    GameCanvas::destroy();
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

// =====================================================================================
// ---- board aids ----
// =====================================================================================

namespace {

// The desktop picture's two files.
constexpr char kDesktopPictureName[] = "Tessaloon.jpeg";
constexpr char kDesktopTemporaryName[] = "TessaloonTemp.jpeg";
// The magnifier's radius and factor while it is shown.
constexpr int kMagnifierRadius = 40;
constexpr int kMagnifierFactor = 3;
constexpr int kGlideSteps = 10;
constexpr int kPushRingStart = 10;
// The application signature handed to the browser call.
constexpr unsigned long kSignature = 'V' << 24 | 'r' << 16 | 'e' << 8 | 'x';

// Where a file is, as the player reads it: the path in Windows-1252, or the words for a path
// that has no such form (or is not known).
std::string placeOf(std::string const& utf8, char const* words) {
    std::string shown;
    if (!utf8.empty() && host::Windows1252::fromUtf8(utf8, shown))
        return shown;
    return words;
}

constexpr char kInPictures[] = "Tessaloon.jpeg in your pictures folder";

lang::String desktopPictureNotSaved(std::string const& path, char const* words) {
    std::string const text = "The puzzle's picture could not be saved as " + placeOf(path, words) +
                             ", so the desktop background was not changed.";
    return lang::String(text.c_str());
}

lang::String desktopPictureSaved(std::string const& path, host::Desktop::PictureResult result) {
    std::string text = "The puzzle's picture is saved as " + placeOf(path, kInPictures);
    switch (result) {
    case host::Desktop::PictureResult::kSet:
        text += " and is now your desktop background.";
        break;
    case host::Desktop::PictureResult::kNoSetting:
        text += ". The desktop background was not changed: this desktop has no background "
                "setting that the game can change, so choose the picture in the desktop's own "
                "settings.";
        break;
    case host::Desktop::PictureResult::kLocked:
        text += ". The desktop background was not changed: this system does not allow it to be "
                "changed.";
        break;
    case host::Desktop::PictureResult::kRefused:
        text += ". The desktop background was not changed: the desktop did not accept the "
                "picture.";
        break;
    }
    return lang::String(text.c_str());
}

// Half a piece's sprite, from its glide destination (so a gliding piece counts where it goes).
int halfWidth(PieceSprite& p) {
    return p.getCenterDestX() - p.getDestinationX();
}

int halfHeight(PieceSprite& p) {
    return p.getCenterDestY() - p.getDestinationY();
}

} // namespace

PieceSprite* JigsawCanvas::looseAt(int i) {
    auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
    return piece != nullptr && !piece->isConnected() ? piece : nullptr;
}

void JigsawCanvas::keepOnBoard(PieceSprite& piece, int& x, int& y, int step) {
    int const W = size().width;
    int const H = size().height;
    x = std::max(std::min(x, W - 2 * halfWidth(piece)), 0);
    y = std::max(std::min(y, H - 2 * halfHeight(piece)), 0);
    // Up and out from under the gadgets, at least a pixel a step and never above the top.
    step = std::max(step, 1);
    while (y > 0 && isLocationUnderSomething(x, y))
        y = std::max(y - step, 0);
}

void JigsawCanvas::scatterPieces() {
    sprite::CanvasLock lock(*this);
    int const W = size().width;
    int const H = size().height;
    int const n = pieces.size();
    for (int i = 0; i < n; ++i) {
        PieceSprite* piece = looseAt(i);
        if (piece == nullptr)
            continue;
        double const r1 = lang::Math::random();
        double const r2 = lang::Math::random();
        int x = int(r1 * W) - halfWidth(*piece);
        int y = int(r2 * H) - halfHeight(*piece);
        keepOnBoard(*piece, x, y, halfHeight(*piece) / 2);
        piece->setDestination(x, y, kGlideSteps);
    }
    // The first half of the list comes to the front, in list order.
    for (int j = 0; j < n / 2; ++j)
        if (PieceSprite* piece = looseAt(j); piece && board)
            board->add(piece);
    keepGadgetsInFront();
}

void JigsawCanvas::startPushAway(window::Event* e) {
    pushAway.store(true);
    moveAwayFrom(e);
    {
        sprite::CanvasLock lock(*this);
        if (auto* ring = slotAs<CircleSprite>(kSlotPushRing)) {
            ring->setSize(kPushRingStart);
            ring->show(1);
        }
    }
    postSound(kSoundPushAway);
}

void JigsawCanvas::moveAwayFrom(window::Event* e) {
    if (e == nullptr)
        return;
    sprite::CanvasLock lock(*this);
    int const px = e->x;
    int const py = e->y;
    int const cell = PieceSprite::getPieceWidth();
    int64_t const R = cell + kPushRingMax;
    if (auto* ring = slotAs<CircleSprite>(kSlotPushRing))
        ring->setPosition(px, py);
    for (int i = 0; i < pieces.size(); ++i) {
        PieceSprite* piece = looseAt(i);
        if (piece == nullptr)
            continue;
        int64_t const dx = piece->getCenterDestX() - px;
        int64_t const dy = piece->getCenterDestY() - py;
        if (dx * dx + dy * dy >= R * R)
            continue;
        int64_t const l = std::max<int64_t>(int64_t(std::sqrt(double(dx * dx + dy * dy))), 1);
        // The new centre lies on the pointer's ray, at the ring plus 0 to 14 pixels, drawn
        // separately for x and y.
        int64_t const m = int64_t(15 * lang::Math::random()) + cell;
        int x = int(dx * (m + kPushRingMax) / l + px);
        int64_t const m2 = int64_t(15 * lang::Math::random()) + cell;
        int y = int(dy * (m2 + kPushRingMax) / l + py);
        x -= halfWidth(*piece);
        y -= halfHeight(*piece);
        keepOnBoard(*piece, x, y, halfHeight(*piece));
        piece->setDestination(x, y, kGlideSteps);
    }
    // The gesture follows the latest pointer position.
    clearEvents(window::Event::kMouseDrag);
}

void JigsawCanvas::showEdges(bool on) {
    sprite::CanvasLock lock(*this);
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        if (on) {
            if (!piece->isEdgePiece() && !piece->isConnectedToEdge())
                piece->show(0);
        } else if (!piece->visible()) {
            piece->show(1);
            if (board)
                board->add(piece);
        }
    }
    edgesOnly = on;
    setMenuIndicator(3, on ? 1 : 0);
    keepGadgetsInFront();
}

void JigsawCanvas::showMagnifier(int x, int y) {
    sprite::CanvasLock lock(*this);
    if (auto* zoom = slotAs<ZoomSprite>(kSlotMagnifier)) {
        zoom->setPosition(x, y);
        zoom->setSize(kMagnifierRadius, kMagnifierFactor);
        zoom->show(1);
    }
}

void JigsawCanvas::moveMagnifier(int x, int y) {
    sprite::CanvasLock lock(*this);
    if (auto* zoom = slotAs<ZoomSprite>(kSlotMagnifier))
        zoom->setPosition(x, y);
}

void JigsawCanvas::hideMagnifier() {
    sprite::CanvasLock lock(*this);
    showSlot(kSlotMagnifier, false);
}

void JigsawCanvas::togglePicturePreview() {
    sprite::CanvasLock lock(*this);
    if (!picturePreview)
        return;
    bool const done = state.load() == kStateCompleted;
    if (!done)
        picturePreview->show(picturePreview->visible() ? 0 : 1);
    bool const shown = picturePreview->visible();
    if (user)
        user->setIntOption("SHOWPREVIEW", shown ? 1 : 0);
    // A completed puzzle keeps its preview, the menu's look and the hints as they are.
    if (done)
        return;
    if (shown && board)
        board->add(picturePreview.get());
    showPreviewState(shown);
}

bool JigsawCanvas::previewWanted() const {
    return !user || user->getIntOption("SHOWPREVIEW", 1) != 0;
}

void JigsawCanvas::showPreviewState(bool shown) {
    setMenuIndicator(4, shown ? 1 : 0);
    if (gameTips) {
        gameTips->SetEnabled(50006, !shown);
        gameTips->SetEnabled(50007, shown);
    }
}

void JigsawCanvas::closePicturePreview() {
    sprite::CanvasLock lock(*this);
    if (picturePreview)
        picturePreview->show(0);
    setMenuIndicator(4, 0);
    if (user)
        user->setIntOption("SHOWPREVIEW", 0);
}

bool JigsawCanvas::readPackPicture(lang::ByteArray& bytes) {
    try {
        jighandler::JigInfo info;
        if (!info.ReadInfo(packPath) || info.pictureSize <= 0)
            return false;
        // A picture that runs past the end of the file would be written with zeros for the
        // bytes it lacks.
        host::RegularFile file;
        if (!file.open(packPath) ||
            int64_t(info.pictureOffset) + int64_t(info.pictureSize) > file.size())
            return false;
        info.ReadJPEG(packPath, bytes);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        return false;
    }
    return bytes.length() > 0;
}

void JigsawCanvas::setDesktopPicture() {
    lang::ByteArray bytes;
    std::string const pictures = host::Folders::pictures();
    std::string const temporary = host::Folders::privateTemporary();
    std::string const picturePath = pictures + "/" + kDesktopPictureName;
    std::string const temporaryPath = temporary + "/" + kDesktopTemporaryName;
    if (!readPackPicture(bytes)) {
        tellPlayer("The puzzle's picture could not be read from its pack, so the desktop "
                   "background was not changed.");
        return;
    }
    struct Target {
        std::string const& folder;
        std::string const& path;
        char const* words;
    } const targets[] = {{pictures, picturePath, kInPictures},
                         {temporary, temporaryPath, "a temporary file"}};
    for (Target const& t : targets)
        if (t.folder.empty()) {
            tellPlayer(desktopPictureNotSaved("", t.words));
            return;
        }
    // Both files whole, each replacing its old one in one step, before anything is set.
    for (Target const& t : targets)
        if (!host::RegularFile::replaceAll(t.path.c_str(), bytes, size_t(bytes.length()))) {
            tellPlayer(desktopPictureNotSaved(t.path, t.words));
            return;
        }
    lang::String first(temporaryPath.c_str());
    platform_independent::SetDesktopImage(first, 0);
    // The picture in the pictures folder is the one that stays: the player learns what became
    // of it.
    tellPlayer(desktopPictureSaved(picturePath, host::Desktop::setPicture(picturePath)));
}

lang::String JigsawCanvas::informationText(lang::String const& name, lang::String const& packName,
                                           lang::String const& description) {
    auto string = [](unsigned id) { return lang::String::getResourceString(id); };
    return InfoDialog::informationText({string(101), string(102), string(103), string(104)}, name,
                                       packName, description);
}

void JigsawCanvas::showInformation() {
    sprite::CanvasLock lock(*this);
    ThumbnailSprite* thumb = gallery ? gallery->getCurThumbnail() : nullptr;
    auto* info = slotAs<InfoDialog>(kSlotInfoDialog);
    if (thumb == nullptr || info == nullptr)
        return;
    info->setText(informationText(thumb->getName(), thumb->getPackName(), thumb->getDescription()));
    info->show(1);
}

void JigsawCanvas::openLink(int code) {
    char const* key = GallerySprite::linkAddressKey(code);
    if (key == nullptr || !user)
        return;
    lang::String address = user->getStringOption(key, "");
    // No address of the program's own: an empty option opens nothing.
    if (address.length() > 0)
        platform_independent::LaunchURL(address, kSignature);
}

} // namespace jigsaw
