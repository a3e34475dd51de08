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

int const gColors[16] = {0x000000, 0x797979, 0xFFFFFF, 0x5866BF, 0x9999CC, 0x795EB9,
                         0xFF9900, 0xCC3300, 0xE35F33, 0xFF9999, 0x8AC2BB, 0x379425,
                         0xFFCC00, 0x5B6D31, 0x69492C, 0x000000};

std::atomic<JigsawCanvas*> JigsawCanvas::g_canvas{nullptr};

namespace {

// The completed panel's desktop-picture button reads integers up to 166.
constexpr int kDesktopPictureInts = 167;
constexpr int kPushRingMax = 71;
constexpr int kPushRingStep = 7;

// A sprite showing one image.
lang::Ref<sprite::Sprite> imageSprite(window::Image* image) {
    auto s = lang::adoptRef(new sprite::Sprite);
    s->setImage(image);
    return s;
}

// A piece that the edges-only view hides: neither an edge piece nor joined to one.
bool isInnerPiece(PieceSprite& piece) {
    return !piece.isEdgePiece() && !piece.isConnectedToEdge();
}

char const* const kPictureUnreadable = "This puzzle's picture could not be read.";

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

// ---- what the panels ask of the board

int JigsawCanvas::getCanvasWidth() {
    return size().width;
}

int JigsawCanvas::getCanvasHeight() {
    return size().height;
}

bool JigsawCanvas::getDesktopPictureAllowed() {
    return ints.length() >= kDesktopPictureInts && desktopPictureAllowed.load();
}

// ---- for the gallery and the start panel ----

void JigsawCanvas::needsUpdate() {
    if (auto* text = slotAs<sprite::TextSprite>(kSlotPieceCount)) {
        char line[160];
        lang::String word = lang::String::getResourceString(1009u);
        std::snprintf(line, sizeof line, "%ld %s",
                      long(PieceSprite::getRows()) * long(PieceSprite::getCols()),
                      static_cast<char const*>(word));
        text->setText(line);
    }
    clearEvents(window::Event::kAction);
    auto what = lang::adoptRef(new lang::String("UPDATECUT"));
    // No source: a queued event holding the canvas would keep it alive through its own queue.
    auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kAction, what.get()));
    setEvent(e.get());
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

void JigsawCanvas::InitCanvas(lang::String const& folder, sprite::User* u, lang::String const& name,
                              int n) {
    GameCanvas::InitCanvas(folder, u, name, n);
    if (name.length() == 0)
        dataName = "Jigsaw.dat";
    slots.setSize(kSlotCount);
    loadDataFile(folder);
}

bool JigsawCanvas::initGame() {
    return ints.length() > 0;
}

void JigsawCanvas::setImages(window::ImageArray& images, lang::ObjectArray& clips) {
    int color = user ? user->getIntOption("BACKGROUND", backgroundColor) : backgroundColor;
    int pattern =
        user ? user->getIntOption("BACKGROUNDPATTERN", backgroundPattern) : backgroundPattern;
    // A stored value the board cannot show starts it with the usual one.
    if (color < 1 || color > 15)
        color = 4;
    if (pattern < 1 || pattern > 5)
        pattern = 1;
    {
        sprite::CanvasLock lock(*this);
        state.store(kStateIdle);
    }
    PieceSprite::setRotationAllowed(user && user->getIntOption("ROTATION", 0) != 0);
    int const patternIndex[5] = {18, 19, 20, -1, 21};
    for (int i = 0; i < 5; ++i)
        patternImages[i] =
            patternIndex[i] >= 0 && patternIndex[i] < images.length()
                ? lang::retainRef(static_cast<window::Image*>(images[patternIndex[i]]))
                : nullptr;
    auto image = [&images](int i) {
        return i < images.length() ? static_cast<window::Image*>(images[i]) : nullptr;
    };
    pauseImage = lang::retainRef(image(14));
    resumeImage = lang::retainRef(image(15));
    ThumbnailSprite::setBadges(image(54), image(53), image(55));
    ThumbnailSprite::setPlaceholder(image(56));
    setImageSize(size().width, size().height);
    if (images.length() == 0)
        return;
    // The screen is asked of the main thread, which may be waiting for the canvas lock: before
    // taking it.
    util::RectangleNM screen;
    platform_independent::GetAvailableScreenSize(screen);
    {
        sprite::CanvasLock lock(*this);
        buildPanels(images, clips);
        buildBoard(images);
        buildGadgets(images);
        if (screen.height > 0 && screen.height <= 480)
            showSlot(kSlotResizeGrip, false);
        backgroundColor = 0;
        setBackgroundColor(color);
        backgroundPattern = 0;
        setBackgroundPattern(pattern);
    }
    window::AudioClip::setMasterVolume(user ? user->getIntOption("VOLUMEFX", 255) : 255);
    resizeGameArea(false);
    GameCanvas::setImages(images, clips);
}

void JigsawCanvas::buildPanels(window::ImageArray& images, lang::ObjectArray& clips) {
    int W = size().width;
    int H = size().height;
    auto galleryRef = lang::adoptRef(
        new GallerySprite(util::Dimension(W, H), images, baseFolder, strings, ints, user.get()));
    gallery = galleryRef.get();
    putSlot(kSlotGallery, galleryRef.detach());
    auto start = lang::adoptRef(new StartDialog(this, images, ints));
    start->show(0);
    putSlot(kSlotStartDialog, start.detach());
    auto restart = lang::adoptRef(new RestartDialog(this, images, ints));
    restart->show(0);
    putSlot(kSlotRestartDialog, restart.detach());
    auto ring = lang::adoptRef(new CircleSprite);
    ring->setSize(10);
    ring->show(0);
    putSlot(kSlotPushRing, ring.detach());
    auto zoom = lang::adoptRef(new ZoomSprite);
    zoom->setSize(10, 10);
    zoom->show(0);
    putSlot(kSlotMagnifier, zoom.detach());
    window::AudioClip* click =
        clips.length() > 0 ? static_cast<window::AudioClip*>(clips[0]) : nullptr;
    auto options = lang::adoptRef(new OptionsDialog(user.get(), this, images, ints, click));
    options->show(0);
    optionsDialog = options.get();
    putSlot(kSlotOptionsDialog, options.detach());
}

void JigsawCanvas::buildBoard(window::ImageArray& images) {
    int W = size().width;
    int H = size().height;
    auto image = [&images](int i) {
        return i < images.length() ? static_cast<window::Image*>(images[i]) : nullptr;
    };
    auto boardRef = lang::adoptRef(new BackgroundSprite(W, H));
    boardRef->setPosition(0, 0);
    boardRef->show(0);
    board = boardRef.get();
    putSlot(kSlotBoard, boardRef.detach());
    colorLayer = lang::adoptRef(new sprite::TiledSprite(W, H, nullptr, 0, 0, 0, 0));
    board->add(colorLayer.get());
    patternLayer = lang::adoptRef(new sprite::TiledSprite(W, H, image(56), 0, 0, 0, 0));
    board->add(patternLayer.get());
    zOrderMarker = imageSprite(image(12));
    board->add(zOrderMarker.get());
    // The hint panel's plate is a named item of its own, outside the data file's lists.
    auto plate = lang::adoptRef(new window::Image(lang::String("+hintbar")));
    gameTipsRef = lang::adoptRef(new GameTips(50000, 16, &getFrameClock(), plate.get()));
    gameTips = gameTipsRef.get();
    gameTips->setUseTips(!user || user->getIntOption("SHOWTIPS", 1) != 0);
    gameTips->show(0);
    board->add(gameTips);
    noKeyboard = user && user->getIntOption("noKeyboard", 0) != 0;
    if (noKeyboard)
        gameTips->noKeyboardTips();
    menu = lang::adoptRef(new MenuSprite(images, ints, H));
    menu->show(0);
    board->add(menu.get());
}

void JigsawCanvas::buildGadgets(window::ImageArray& images) {
    int W = size().width;
    int H = size().height;
    auto image = [&images](int i) {
        return i < images.length() ? static_cast<window::Image*>(images[i]) : nullptr;
    };
    auto overlay = imageSprite(image(10));
    overlay->show(0);
    overlay->setPosition((W - overlay->getWidth()) / 2, (H - overlay->getHeight()) / 2);
    putSlot(kSlotPausedOverlay, overlay.detach());
    timer = lang::adoptRef(new sprite::NumberSprite(3));
    timer->setImage(image(11));
    timer->setPadding(3);
    timer->setPosition(W + intAt(7), H + intAt(8));
    timer->setAlignment(intAt(9));
    timer->setNumber(0);
    board->add(timer.get());
    timerPanel = imageSprite(image(16));
    board->add(timerPanel.get());
    pauseButton = lang::adoptRef(new sprite::ButtonSprite(image(14), 1, 3, 1, 0, 2, -1, -1));
    pauseButton->setPosition(W + intAt(7) + 2, H + intAt(8));
    board->add(pauseButton.get());
    pauseButton->enable(1);
    picturePreview = lang::adoptRef(new PictureSprite(image(94), image(93)));
    board->add(picturePreview.get());
    putSlot(kSlotExitDialog, new ExitDialog(this, images, ints));
    putSlot(kSlotInfoDialog, new InfoDialog(this, images, ints));
    putSlot(kSlotCompletedDialog, new CompletedDialog(this, images, ints));
    putSlot(kSlotSavingNotice, new SavingNotice(this, images, ints));
    auto loadingPicture = imageSprite(image(73));
    loadingPicture->show(0);
    putSlot(kSlotLoadingPicture, loadingPicture.detach());
    auto bar = imageSprite(image(74));
    bar->show(0);
    putSlot(kSlotProgressBar, bar.detach());
    auto grip = imageSprite(image(13));
    grip->setPosition(W + intAt(145), H + intAt(146));
    putSlot(kSlotResizeGrip, grip.detach());
    auto font = lang::adoptRef(new window::Font(platform_independent::FontName(), 0, 12, 0, 0, 0));
    auto count = lang::adoptRef(
        new sprite::TextSprite(font.get(), window::Color(0xFFFFFF), window::Color(0x000000), 1, 0));
    count->setAlignment(1);
    count->show(0);
    putSlot(kSlotPieceCount, count.detach());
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

void JigsawCanvas::failedResume() {
    {
        sprite::CanvasLock lock(*this);
        PieceSprite::releasePieces();
        removePieces();
        removePreview();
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
        resumeFailed.store(true);
        normalCursor();
    }
    tellPlayer("This saved puzzle could not be read.");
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
    // The view comes back as it was: with edges only, the inner pieces stay hidden.
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        piece->show(edgesOnly && isInnerPiece(*piece) ? 0 : 1);
    }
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
    // The gallery has no puzzle in play: the state the puzzle was left in would let the
    // board's gestures and keys act on the gallery.
    stackTop = -1;
    state.store(kStateIdle);
    // The busy cursor of the save goes with it; the next move finds what it is over.
    normalCursor();
    hover.store(false);
}

void JigsawCanvas::savePuzzle(bool withNotice) {
    // However the save ends, the notice (and the way back to the gallery behind it) finishes.
    struct Finish {
        std::atomic<int>& percent;
        ~Finish() { percent.store(101); }
    } finish{percent};
    lang::String key;
    std::vector<uint8_t> record;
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
        percent.store(100);
    }
    lang::ByteArray bytes(int(record.size()));
    std::copy(record.begin(), record.end(), static_cast<unsigned char*>(bytes));
    // A store that cannot be written said so once when the game started.
    if (!user->setLargeDataOption(key, bytes) && !user->isReadOnly())
        tellPlayer("This puzzle could not be saved.");
}

bool JigsawCanvas::loadPuzzle(lang::String const& path) {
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
        {
            sprite::CanvasLock lock(*this);
            if (s.version >= 5) {
                // The sides are cut again by replaying the cut's draws from its seed.
                seed = s.seed;
                random.seed(long(seed));
            }
            s.applyGlobals();
            int const w = s.version >= 6 ? s.scaledWidth : PieceSprite::getScaledWidth();
            int const h = s.version >= 6 ? s.scaledHeight : PieceSprite::getScaledHeight();
            // A resume that never chose its picture fits it to the canvas's picture box; a
            // version 6 record gets back the very size its pieces were cut from.
            PieceSprite::startAgain(path, w > 0 ? w : practicalWidth, h > 0 ? h : practicalHeight,
                                    s.version >= 6 ? s.origWidth : 0,
                                    s.version >= 6 ? s.origHeight : 0);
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
    resizeGameArea(true);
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
        return SavedPuzzle::completedRecord();
    std::vector<PieceSprite*> bottomUp;
    bottomUp.reserve(size_t(pieces.size()));
    for (int i = 0; i < board->getChildCount(); ++i) {
        sprite::SpriteBase* child = board->elementAt(i);
        if (child != nullptr && child->typeof("PieceSprite"))
            bottomUp.push_back(static_cast<PieceSprite*>(child));
    }
    return SavedPuzzle::capture(seed, bottomUp, elapsed).write();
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

// Off the canvas lock. Posted from a worker, so that no thread waits for the main thread here.
void JigsawCanvas::tellPlayer(lang::String const& text) {
    if (host::MainThread::isCurrent())
        MessageBox(nullptr, text, "Tessaloon", MB_OK);
    else
        host::MainQueue::instance().post(this,
                                         [text] { MessageBox(nullptr, text, "Tessaloon", MB_OK); });
}

void JigsawCanvas::showGameArea(bool show) {
    unsigned char on = show ? 1 : 0;
    if (board)
        board->show(on);
    if (menu)
        menu->show(on);
    if (gameTips)
        gameTips->show(on);
}

void JigsawCanvas::keepGadgetsInFront() {
    if (!board)
        return;
    if (completionPicture)
        board->add(completionPicture.get());
    board->add(timerPanel.get());
    board->add(timer.get());
    board->add(pauseButton.get());
    board->add(menu.get());
    board->add(gameTips);
}

void JigsawCanvas::pin(sprite::Sprite* s) {
    if (s == nullptr)
        return;
    int W = size().width;
    int H = size().height;
    int x = std::max(s->getX(), 0);
    if (x + s->getWidth() > W)
        x = W - s->getWidth();
    int y = std::max(s->getY(), 0);
    if (y + s->getHeight() > H)
        y = H - s->getHeight();
    s->setPosition(x, y);
}

bool JigsawCanvas::isLocationUnderSomething(int x, int y) {
    return (timerPanel && timerPanel->hittest(x, y)) ||
           (pauseButton && pauseButton->hittest(x, y)) || (menu && menu->hittest(x, y));
}

bool JigsawCanvas::isPieceUnderSomething(PieceSprite& piece) {
    return isLocationUnderSomething(piece.getX() + piece.getWidth() / 2,
                                    piece.getY() + piece.getHeight() / 2);
}

void JigsawCanvas::removePieces() {
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        if (board)
            board->remove(piece);
        piece->release();
    }
    pieces.removeAllElements();
}

void JigsawCanvas::removePreview() {
    sprite::CanvasLock lock(*this);
    putSlot(kSlotCutPreview, nullptr);
}

void JigsawCanvas::setBackgroundColor(int n) {
    if (n == backgroundColor)
        return;
    if (user)
        user->setIntOption("BACKGROUND", n);
    if (n < 1 || n > 15)
        return;
    backgroundColor = n;
    if (colorLayer) {
        colorLayer->setImage(nullptr);
        colorLayer->setColor(window::Color(gColors[n]));
    }
    setBackground(window::Color(gColors[n]));
}

void JigsawCanvas::setBackgroundPattern(int n) {
    if (n == backgroundPattern)
        return;
    if (user)
        user->setIntOption("BACKGROUNDPATTERN", n);
    if (n < 1 || n > 5)
        return;
    backgroundPattern = n;
    if (!patternLayer)
        return;
    if (n == 4) {
        patternLayer->show(0);
        return;
    }
    // Pattern n is entry n - 1 of the five.
    patternLayer->setImage(patternImages[n - 1].get());
    patternLayer->show(1);
}

void JigsawCanvas::resized() {
    // The sprites change under the lock; a message waits on this thread, so it comes after.
    bool const readable = sprite::underCanvasLock(*this, [&] { return layOut(); });
    if (!readable)
        tellPlayer(kPictureUnreadable);
}

bool JigsawCanvas::layOut() {
    GameCanvas::resized();
    int W = size().width;
    int H = size().height;
    if (state.load() == kStateNone || W == 0)
        return true;
    bool readable = true;
    if (sprite::Sprite* grip = slotSprite(kSlotResizeGrip))
        grip->setPosition(W + intAt(145), H + intAt(146));
    int e = H;
    auto* start = slotAs<StartDialog>(kSlotStartDialog);
    auto* restart = slotSprite(kSlotRestartDialog);
    if (start && start->visible()) {
        int f = start->getHeight();
        start->show(0);
        readable = preparePicture(thumbX, thumbY);
        start->setThumbnail(nullptr);
        needsUpdate();
        start->show(1);
        if (sprite::SpriteBase* count = slotAs<sprite::SpriteBase>(kSlotPieceCount))
            count->setPosition(W / 2, H - f - 12);
        e = H - f;
    } else if (restart && restart->visible()) {
        int f = restart->getHeight();
        restart->show(0);
        readable = preparePicture(thumbX, thumbY);
        restart->show(1);
        e = H - f;
    }
    if (sprite::Sprite* preview = slotSprite(kSlotCutPreview))
        preview->setPosition((W - preview->getWidth()) / 2,
                             std::max(0, (e - preview->getHeight()) / 2));
    if (!loading.load()) {
        StateT s = state.load();
        resizeGameArea(s == kStatePlaying || s == kStatePaused);
    }
    if (gallery)
        gallery->setSize(W, H);
    return readable;
}

void JigsawCanvas::resizeGameArea(bool pull) {
    sprite::CanvasLock lock(*this);
    int W = size().width;
    int H = size().height;
    if (sprite::Sprite* overlay = slotSprite(kSlotPausedOverlay))
        overlay->setPosition((W - overlay->getWidth()) / 2, (H - overlay->getHeight()) / 2);
    if (board)
        board->setSize(W, H);
    if (colorLayer)
        colorLayer->setSize(W, H);
    if (patternLayer)
        patternLayer->setSize(W, H);
    if (menu)
        menu->positionAtBottom(H);
    if (!timerPanel || !pauseButton || !timer)
        return;
    timerPanel->setPosition(W - timerPanel->getWidth() - pauseButton->getWidth() - 20,
                            H - timerPanel->getHeight());
    timer->setPosition(timerPanel->getX() + timerPanel->getWidth() / 2 + intAt(7), H + intAt(8));
    pauseButton->setPosition(W - pauseButton->getWidth() - 20, H - pauseButton->getHeight());
    if (gameTips && menu) {
        gameTips->setMinHeight(timerPanel->getHeight());
        gameTips->setBottom(H);
        gameTips->setAreaInfo(menu->getX() + menu->getWidth(), timerPanel->getY(),
                              timerPanel->getX() - menu->getX() - menu->getWidth() - 10,
                              timerPanel->getHeight());
    }
    if (pull)
        pullPieces();
    pin(picturePreview.get());
    pin(completionPicture.get());
}

void JigsawCanvas::pullPieces() {
    if (!board)
        return;
    int W = size().width;
    int H = size().height;
    for (int i = board->getChildCount() - 1; i >= 0; --i) {
        sprite::SpriteBase* child = board->elementAt(i);
        if (child == nullptr || !child->typeof("PieceSprite"))
            continue;
        auto* piece = static_cast<PieceSprite*>(child);
        int cx = piece->getX() + piece->getWidth() / 2;
        int cy = piece->getY() + piece->getHeight() / 2;
        if (cx > W || cy > H)
            piece->moveGroupTo(std::min(cx, W) - piece->getWidth() / 2,
                               std::min(cy, H) - piece->getHeight() / 2);
        if (isPieceUnderSomething(*piece))
            PieceSprite::moveGroupBy(piece->getGroup(), 0, -pauseButton->getHeight());
    }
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

// =====================================================================================
// ---- picture choice, cut preview and new cut ----
// =====================================================================================

void JigsawCanvas::practicalSize(int w, int h, int& pw, int& ph) {
    if (w >= kPictureWidth && h >= kPictureHeight) {
        pw = kPictureWidth;
        ph = kPictureHeight;
        return;
    }
    float f = std::min(float(h) / 480.0f, float(w) / 640.0f);
    pw = int(640 * f + 0.5f);
    ph = int(480 * f + 0.5f);
}

int JigsawCanvas::previewSmoothness(int s, int n) {
    if (s < 21)
        return s;
    int drop = n <= 63 ? 0 : n <= 125 ? 1 : n <= 250 ? 5 : n <= 500 ? 7 : n <= 1000 ? 16 : 20;
    return s - drop;
}

void JigsawCanvas::shuffleOrder(util::Random& r, int* order, int n) {
    for (int k = 0; k < 3 * n; ++k) {
        int i = r.getInt(n - 1);
        int j = r.getInt(n - 1);
        if (i != j)
            std::swap(order[i], order[j]);
    }
}

void JigsawCanvas::checkAndStart(int x, int y) {
    setFillDirty(true);
    if (!zoomToImage(x, y)) {
        setFillDirty(false);
        return;
    }
    sprite::CanvasLock lock(*this);
    if (gallery)
        gallery->show(0);
    ThumbnailSprite* thumb = gallery ? gallery->getCurThumbnail() : nullptr;
    if (thumb && thumb->getState() == 1)
        showSlot(kSlotRestartDialog, true);
    else
        showStartDialog();
}

bool JigsawCanvas::zoomToImage(int x, int y) {
    bool const readable = preparePicture(x, y);
    if (!readable)
        MessageBox(nullptr, kPictureUnreadable, "Tessaloon", MB_OK);
    return readable;
}

bool JigsawCanvas::preparePicture(int x, int y) {
    bool failed = false;
    {
        sprite::CanvasLock lock(*this);
        removePreview();
        int W = size().width;
        int H = size().height;
        practicalSize(W, H, practicalWidth, practicalHeight);
        try {
            PieceSprite::start(packPath, practicalWidth, practicalHeight);
        } catch (lang::Exception* e) {
            lang::TRelease<lang::Exception> held(e);
            failed = true;
        }
        window::Image* picture = PieceSprite::getPuzzleImage();
        if (!failed && picture != nullptr && picture->valid()) {
            auto preview = lang::adoptRef(new PreviewSprite);
            preview->setImage(picture);
            sprite::Sprite* restart = slotSprite(kSlotRestartDialog);
            int rh = restart ? restart->getHeight() : 0;
            preview->setPosition((W - picture->getWidth()) / 2,
                                 std::max(0, (H - rh - picture->getHeight()) / 2));
            putSlot(kSlotCutPreview, preview.detach());
            thumbX = x;
            thumbY = y;
        } else {
            failed = true;
        }
    }
    return !failed;
}

void JigsawCanvas::showStartDialog() {
    sprite::CanvasLock lock(*this);
    if (gallery)
        gallery->showThumbnails(0);
    auto* start = slotAs<StartDialog>(kSlotStartDialog);
    if (start == nullptr)
        return;
    start->setThumbnail(gallery ? gallery->getCurThumbnail() : nullptr);
    start->show(1);
    if (sprite::SpriteBase* count = slotAs<sprite::SpriteBase>(kSlotPieceCount)) {
        count->setPosition(size().width / 2, size().height - start->getHeight() - 12);
        count->show(1);
    }
    needsUpdate();
}

void JigsawCanvas::updateCut() {
    sprite::CanvasLock lock(*this);
    // Only while a panel shows the preview: a late request must not rebuild a cut's grid.
    if (!slotVisible(kSlotStartDialog) && !slotVisible(kSlotRestartDialog))
        return;
    PieceSprite::releasePieces();
    auto* preview = slotAs<PreviewSprite>(kSlotCutPreview);
    int rows = PieceSprite::getRows();
    int cols = PieceSprite::getCols();
    int cw = PieceSprite::getPieceWidth();
    int ch = PieceSprite::getPieceHeight();
    int dx = preview ? (preview->getWidth() - cw * cols) / 2 : 0;
    int dy = preview ? (preview->getHeight() - ch * rows) / 2 : 0;
    int s = previewSmoothness(window::Graphics::getBezierSmoothness(), rows * cols);
    random.seed(kPreviewSeed);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            auto piece = lang::adoptRef(new PieceSprite(r, c, false));
            piece->setPosition(dx + cw * (c - 1), dy + ch * (r - 1));
        }
    if (preview) {
        preview->copyPieces(s);
        preview->show(0);
        preview->show(1);
    }
}

void JigsawCanvas::newPuzzle() {
    seed = uint32_t(lang::System::currentTimeMillis());
    random.seed(long(seed));
    int rows = PieceSprite::getRows();
    int cols = PieceSprite::getCols();
    int n = rows * cols;
    int W = size().width;
    int H = size().height;
    int made = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            if (stopRequested.load())
                return;
            sprite::CanvasLock lock(*this);
            auto piece = lang::adoptRef(new PieceSprite(r, c, true));
            int y = random.getInt(H - PieceSprite::getHeightWithLobe());
            int x = random.getInt(W - PieceSprite::getWidthWithLobe());
            piece->setPosition(x, y);
            pieces.addElement(piece.detach());
            ++made;
            percent.store(100 * made / std::max(1, n));
        }
    std::vector<int> order(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    if (n > 0)
        shuffleOrder(random, order.data(), n);
    sprite::CanvasLock lock(*this);
    for (int i = 0; i < n; ++i)
        if (board)
            board->add(static_cast<PieceSprite*>(pieces.elementAt(order[size_t(i)])));
    percent.store(100);
}

// =====================================================================================
// ---- board input: the gallery and the panels ----
// =====================================================================================

bool JigsawCanvas::mouseUp(window::Event* e, int, int) {
    if (!isStarted())
        return false;
    setEvent(e);
    return true;
}

bool JigsawCanvas::processEvent() {
    window::Event* e = getCurrentEvent();
    if (e == nullptr)
        return true;
    switch (e->id) {
    case window::Event::kMouseDown:
        handleMouseDown(e);
        break;
    case window::Event::kMouseMove:
    case window::Event::kMouseDrag:
        // The hover tests read the sprites that a frame and a redraw change.
        sprite::underCanvasLock(*this, [&] { return handleMouseMove(e); });
        break;
    case window::Event::kMouseUp:
        handleMouseUp(e);
        break;
    case window::Event::kAction:
        action(e);
        break;
    case kKeyRequestEvent:
        runKey(e->key);
        break;
    case kPauseRequestEvent: {
        StateT s = state.load();
        if (s == kStateCutting || s == kStateOptions || s == kStateIdle || s == kStateLeaving)
            break;
        if (s != kStatePaused)
            togglePause();
        break;
    }
    default:
        break;
    }
    return true;
}

bool JigsawCanvas::action(window::Event* e) {
    lang::Object* arg = e ? e->argument.get() : nullptr;
    if (arg != nullptr && arg == completionPicture.get()) {
        completionFadeEnded();
        return true;
    }
    if (arg != nullptr &&
        arg->typeof("String")&& static_cast<lang::String*>(arg)->equalsIgnoreCase("UPDATECUT"))
        updateCut();
    return true;
}

namespace {

struct StartCall {
    JigsawCanvas* canvas;
    int code;
};

void* runStartGame(void* arg) {
    auto* call = static_cast<StartCall*>(arg);
    call->canvas->startGame(call->code);
    return nullptr;
}

} // namespace

void JigsawCanvas::requestStartGame(int code) {
    // The gallery's choice is read under the lock; the wait for the main thread comes after.
    {
        sprite::CanvasLock lock(*this);
        if (gallery) {
            packPath = gallery->getCurPath();
            puzzleKey = gallery->getCurFolder() + ":" + gallery->getCurFile();
            ThumbnailSprite* thumb = gallery->getCurThumbnail();
            desktopPictureAllowed.store(thumb && thumb->getDesktopPictureAllowed());
        }
    }
    StartCall call{this, code};
    CallFromMainTask(runStartGame, &call);
}

bool JigsawCanvas::handleMouseDown(window::Event* e) {
    // Ignored while something is held, cut or left.
    StateT s = state.load();
    if (pushAway.load() || s == kStateDragging || s == kStateMovingPicture || s == kStateCutting ||
        s == kStateLeaving)
        return false;
    int x = e->x;
    int y = e->y;
    // the resize grip
    // The hit tests read the bounds that a redraw refreshes: under the canvas lock.
    if (sprite::underCanvasLock(*this, [&] {
            sprite::Sprite* grip = slotSprite(kSlotResizeGrip);
            return grip && grip->visible() && grip->hittest(x, y);
        })) {
        // The pane leaves this event to its window, which lets the player drag its size.
        auto resize = std::make_shared<window::CarbonEvent>(window::kEventClassWexo,
                                                            window::kEventWexoStartResize);
        resize->setPoint(window::kEventParamMouseLocation, x, y);
        resize->setPostTarget(this);
        window::Component::postEvent(std::move(resize));
        return true;
    }
    // The press's own time judges its release.
    pressTime = e->time;
    bool taken = false;
    if (panelPress(e, taken))
        return taken;
    // the gallery
    if (galleryPress(e))
        return true;
    return boardPress(e);
}

// Each panel answers, and changes what it shows, under the canvas lock; what the answer leads to
// runs after the lock is let go, since some of it waits for the main thread, writes the store or
// shows a message.
bool JigsawCanvas::panelPress(window::Event* e, bool& taken) {
    PanelFollowUp then = PanelFollowUp::kNone;
    taken = sprite::underCanvasLock(*this, [&] { return answerPanel(*e, then); });
    switch (then) {
    case PanelFollowUp::kDesktopPicture:
        setDesktopPicture();
        break;
    case PanelFollowUp::kStartPlay:
        clearEvents(window::Event::kAction);
        requestStartGame(StartDialog::kStartPlay);
        break;
    case PanelFollowUp::kResume:
        requestStartGame(RestartDialog::kRestartResume);
        break;
    case PanelFollowUp::kSaveAndQuit:
        savePuzzle(true);
        quit();
        break;
    case PanelFollowUp::kNone:
        break;
    }
    return taken;
}

bool JigsawCanvas::answerPanel(window::Event& e, PanelFollowUp& then) {
    // the information panel
    if (auto* info = slotAs<InfoDialog>(kSlotInfoDialog); info && info->visible()) {
        if (info->mouseDown(e) == InfoDialog::kInfoOK) {
            info->show(0);
            window::Event move(nullptr, window::Event::kMouseMove, nullptr);
            handleMouseMove(&move);
        }
        return true;
    }
    // the completed panel
    if (auto* done = slotAs<CompletedDialog>(kSlotCompletedDialog); done && done->visible()) {
        int const code = done->mouseDown(e);
        if (code == CompletedDialog::kCompletedOK)
            done->show(0);
        else if (code == CompletedDialog::kCompletedDesktopPicture)
            then = PanelFollowUp::kDesktopPicture;
        return true;
    }
    // the start panel
    if (auto* start = slotAs<StartDialog>(kSlotStartDialog); start && start->visible()) {
        int const code = start->mouseDown(&e);
        if (code == StartDialog::kStartPlay) {
            then = PanelFollowUp::kStartPlay;
        } else if (code == StartDialog::kStartBack) {
            start->show(0);
            backToGallery();
            PieceSprite::releasePieces();
            showSlot(kSlotPieceCount, false);
            clearEvents(window::Event::kAction);
        }
        return true;
    }
    // the exit panel
    if (auto* exit = slotAs<ExitDialog>(kSlotExitDialog); exit && exit->visible()) {
        int const code = exit->mouseDown(e);
        if (code == ExitDialog::kExitSaveQuit) {
            waitCursor();
            then = PanelFollowUp::kSaveAndQuit;
        }
        if (code == ExitDialog::kExitSaveQuit || code == ExitDialog::kExitCancel)
            exit->show(0);
        return true;
    }
    // the options panel
    if (optionsDialog && optionsDialog->visible()) {
        int const n = optionsDialog->mouseDown(e);
        if (n == OptionsDialog::kOptionsClose) {
            optionsDialog->show(0);
            state.store(popState());
        } else if (n > 0) {
            setBackgroundColor(n);
        } else if (n < 0) {
            setBackgroundPattern(-n);
        }
        return true;
    }
    // the restart panel; a press beside its buttons goes on to what lies below
    if (auto* restart = slotAs<RestartDialog>(kSlotRestartDialog); restart && restart->visible()) {
        int const code = restart->mouseDown(e);
        if (code == RestartDialog::kRestartResume) {
            then = PanelFollowUp::kResume;
        } else if (code == RestartDialog::kRestartNewGame) {
            restart->show(0);
            showStartDialog();
        } else if (code == RestartDialog::kRestartBack) {
            restart->show(0);
            backToGallery();
        }
        return code == RestartDialog::kRestartResume || code == RestartDialog::kRestartNewGame ||
               code == RestartDialog::kRestartBack;
    }
    return false;
}

void JigsawCanvas::backToGallery() {
    removePreview();
    setFillDirty(false);
    if (gallery) {
        gallery->show(1);
        gallery->showThumbnails(1);
    }
}

bool JigsawCanvas::galleryPress(window::Event* e) {
    int code = 0;
    int thumbnailX = 0, thumbnailY = 0;
    {
        sprite::CanvasLock lock(*this);
        if (!gallery || !gallery->visible() || slotVisible(kSlotStartDialog))
            return false;
        code = gallery->mouseDown(e);
        if (code == GallerySprite::kGalleryPlay) {
            packPath = gallery->getCurPath();
            if (ThumbnailSprite* thumb = gallery->getCurThumbnail()) {
                thumbnailX = thumb->getX();
                thumbnailY = thumb->getY();
            }
        }
    }
    if (code == GallerySprite::kGalleryPlay) {
        checkAndStart(thumbnailX, thumbnailY);
        return true;
    }
    if (code == GallerySprite::kGalleryQuit) {
        showQuit(true);
        return true;
    }
    // The information text and the links act, and the press goes on.
    if (code == GallerySprite::kGalleryInfo)
        showInformation();
    else if (GallerySprite::linkAddressKey(code) != nullptr)
        openLink(code);
    return false;
}

bool JigsawCanvas::handleMouseMove(window::Event* e) {
    if (boardMove(e))
        return true;
    StateT s = state.load();
    // wait cursor while cutting or leaving
    if (s == kStateCutting || s == kStateLeaving) {
        waitCursor();
        return true;
    }
    // the hover flag
    bool b = false;
    auto* info = slotAs<InfoDialog>(kSlotInfoDialog);
    auto* done = slotAs<CompletedDialog>(kSlotCompletedDialog);
    auto* exit = slotAs<ExitDialog>(kSlotExitDialog);
    auto* start = slotAs<StartDialog>(kSlotStartDialog);
    auto* restart = slotAs<RestartDialog>(kSlotRestartDialog);
    if (info && info->visible()) {
        b = info->mouseMove(*e);
    } else if (done && done->visible()) {
        b = done->mouseMove(*e);
    } else if (optionsDialog && optionsDialog->visible()) {
        b = optionsDialog->mouseMove(*e);
    } else if (exit && exit->visible()) {
        b = exit->mouseMove(*e);
    } else if (slotVisible(kSlotPausedOverlay)) {
        b = true;
        if (pauseButton && pauseButton->visible())
            pauseButton->onMouseMove(e->x, e->y);
    } else {
        b = picturePreview && picturePreview->visible() ? picturePreview->mouseMove(*e) : false;
        if (!b && menu && menu->visible())
            b = menu->mouseMove(*e);
        if (start && start->visible()) {
            b = start->mouseMove(e) != 0;
        } else if (restart && restart->visible()) {
            b = restart->mouseMove(*e);
        } else if (gallery && gallery->visible()) {
            b = gallery->mouseMove(e);
        } else if (isPlaying() && pauseButton && pauseButton->visible()) {
            bool over = pauseButton->hittest(e->x, e->y) && pauseButton->hittestImage(e->x, e->y);
            pauseButton->setState(over ? 2 : 1);
            b = over;
        }
    }
    // the cursor follows the hover flag
    if (b != hover.load()) {
        if (b)
            handCursor();
        else
            normalCursor();
        hover.store(b);
    }
    return true;
}

bool JigsawCanvas::handleMouseUp(window::Event* e) {
    if (boardRelease(e))
        return true;
    StateT s = state.load();
    // the options panel
    if (s == kStateOptions) {
        sprite::CanvasLock lock(*this);
        if (optionsDialog)
            optionsDialog->mouseUp(*e);
        return true;
    }
    // the start panel
    sprite::CanvasLock lock(*this);
    if (auto* start = slotAs<StartDialog>(kSlotStartDialog); start && start->visible()) {
        start->mouseUp(e);
        return true;
    }
    return false;
}

// =====================================================================================
// ---- board input: the pause button, the menu, gestures, pieces, keys ----
// =====================================================================================

void JigsawCanvas::postSound(int i) {
    if (i < 0 || i >= sounds.length() || !soundOn.load())
        return;
    if (auto* clip = static_cast<window::AudioClip*>(sounds[i]))
        clip->postPlay();
}

namespace {

// Milliseconds from `from` to `to`, right across a wrap of the 32-bit event clock.
int32_t elapsedBetween(int32_t from, int32_t to) {
    return int32_t(uint32_t(to) - uint32_t(from));
}

} // namespace

bool JigsawCanvas::isDeactivationRelease(window::Event* e) const {
    return e->source.get() == this && e->argument.get() == this;
}

int32_t JigsawCanvas::releaseTime(window::Event* e) const {
    return isDeactivationRelease(e) ? int32_t(uint32_t(pressTime) + 1000u) : e->time;
}

bool JigsawCanvas::boardPress(window::Event* e) {
    // The pause button, then the menu.
    if (pauseButtonPress(e) || menuPress(e))
        return true;
    // While paused, a press anywhere else resumes.
    if (state.load() == kStatePaused) {
        playClick();
        togglePause();
        return true;
    }
    {
        sprite::CanvasLock lock(*this);
        if (menu)
            menu->collapse();
    }
    // The gestures: push away, or the magnifier.
    if (state.load() == kStatePlaying) {
        if (e->modifiers & window::Event::kModCommand) {
            startPushAway(e);
            return true;
        }
        if (e->modifiers & window::Event::kModShift) {
            showMagnifier(e->x, e->y);
            return true;
        }
    }
    // Last, the board's children from the top.
    return piecePress(e);
}

bool JigsawCanvas::pauseButtonPress(window::Event* e) {
    bool hit = sprite::underCanvasLock(*this, [&] {
        return isPlaying() && pauseButton && pauseButton->visible() &&
               pauseButton->hittestAndEnabled(e->x, e->y) && pauseButton->hittestImage(e->x, e->y);
    });
    if (!hit)
        return false;
    playClick();
    togglePause();
    sprite::CanvasLock lock(*this);
    pauseButton->setState(1);
    return true;
}

bool JigsawCanvas::menuPress(window::Event* e) {
    int code = 0;
    {
        sprite::CanvasLock lock(*this);
        if (!menu || !menu->visible())
            return false;
        code = menu->mouseDown(*e);
        if (code == MenuSprite::kMenuExpand)
            menu->expand();
        else if (code == MenuSprite::kMenuCollapse || code > 0)
            menu->collapse();
    }
    if (code > 0)
        menuItem(code);
    return code != 0;
}

void JigsawCanvas::menuItem(int item) {
    switch (item) {
    case MenuSprite::kMenuOptions: {
        sprite::CanvasLock lock(*this);
        pushState(state.load());
        state.store(kStateOptions);
        if (optionsDialog)
            optionsDialog->show(1);
        break;
    }
    case MenuSprite::kMenuSave:
        savePuzzle(true);
        break;
    case MenuSprite::kMenuEdges: {
        sprite::CanvasLock lock(*this);
        if (completed.load())
            break;
        bool on = !edgesOnly;
        showEdges(on);
        if (gameTips)
            gameTips->SetEnabled(50003, !on);
        break;
    }
    case MenuSprite::kMenuPicture:
        togglePicturePreview();
        break;
    case MenuSprite::kMenuGallery:
        showGallery();
        break;
    case MenuSprite::kMenuQuit:
        showQuit(true);
        break;
    default:
        break;
    }
}

bool JigsawCanvas::piecePress(window::Event* e) {
    int x = e->x;
    int y = e->y;
    sprite::CanvasLock lock(*this);
    if (!board)
        return false;
    for (int i = board->getChildCount() - 1; i >= 0; --i) {
        sprite::SpriteBase* child = board->elementAt(i);
        if (child == nullptr || !child->visible())
            continue;
        if (child->typeof("PieceSprite")) {
            auto* piece = static_cast<PieceSprite*>(child);
            if (!piece->hittest(x, y) || !piece->hittestImage(x, y))
                continue;
            if (gameTips && gameTips->GetEnabled(50001) && gameTips->GetCount(50001) == 0)
                gameTips->SetCurrTip(50001);
            // Only a game in play picks pieces up: the finished puzzle's pieces stay put
            // while its picture fades in over them.
            if (!piece->Animating() && isPlaying())
                pickUp(*piece, x, y);
            return true;
        }
        if (child == picturePreview.get()) {
            int code = picturePreview->mouseDown(*e);
            if (code != 0 && picturePress(e, code))
                return true;
        }
    }
    return false;
}

void JigsawCanvas::pickUp(PieceSprite& piece, int x, int y) {
    grabbedPiece = lang::retainRef(&piece);
    grabOffsetX = x - piece.getX();
    grabOffsetY = y - piece.getY();
    postSound(kSoundPickUp);
    piece.bringGroupToFront(*board);
    piece.setGroupShadow(true);
    state.store(kStateDragging);
    lastPointerX = x;
    lastPointerY = y;
    pressPoint = util::Point(x, y);
    closedHandCursor();
}

bool JigsawCanvas::picturePress(window::Event* e, int code) {
    switch (code) {
    case PictureSprite::kPictureDrag:
        board->add(picturePreview.get());
        state.store(kStateMovingPicture);
        postSound(kSoundPickUp);
        grabOffsetX = e->x - picturePreview->getX();
        grabOffsetY = e->y - picturePreview->getY();
        return true;
    case PictureSprite::kPictureResize:
        board->add(picturePreview.get());
        return true;
    case PictureSprite::kPictureClose:
        closePicturePreview();
        return true;
    default:
        return false;
    }
}

bool JigsawCanvas::boardMove(window::Event* e) {
    // The hint panel makes way for the pointer.
    {
        sprite::CanvasLock lock(*this);
        if (gameTips && gameTips->visible() && gameTips->hittest(e->x, e->y))
            gameTips->collapse();
    }
    // A push away follows the pointer; so does the magnifier.
    if (pushAway.load()) {
        moveAwayFrom(e);
        return true;
    }
    if (slotVisible(kSlotMagnifier)) {
        moveMagnifier(e->x, e->y);
        return true;
    }
    StateT s = state.load();
    if (s == kStateDragging) {
        positionDraggedPieces(e);
        return true;
    }
    if (s == kStateMovingPicture) {
        movePicture(e->x, e->y);
        return true;
    }
    return false;
}

void JigsawCanvas::movePicture(int px, int py) {
    sprite::CanvasLock lock(*this);
    if (!picturePreview)
        return;
    int W = size().width;
    int H = size().height;
    int x = std::max(0, px - grabOffsetX);
    if (x + picturePreview->getWidth() > W)
        x = W - picturePreview->getWidth();
    int y = std::max(0, py - grabOffsetY);
    if (y + picturePreview->getHeight() > H)
        y = H - picturePreview->getHeight();
    picturePreview->setPosition(x, y);
    pin(picturePreview.get());
}

void JigsawCanvas::positionDraggedPieces(window::Event* e) {
    sprite::CanvasLock lock(*this);
    int x = e->x;
    int y = e->y;
    if (!grabbedPiece || x < 0 || y < 0 || x >= size().width || y >= size().height)
        return;
    lastPointerX = x;
    lastPointerY = y;
    grabbedPiece->moveGroupTo(x - grabOffsetX, y - grabOffsetY);
}

bool JigsawCanvas::boardRelease(window::Event* e) {
    StateT s = state.load();
    bool holding = s == kStateDragging || s == kStateMovingPicture;
    // The release deactivation makes only lets go of what is held.
    if (!holding && isDeactivationRelease(e))
        return true;
    // The gestures end with the release.
    pushAway.store(false);
    if (sprite::underCanvasLock(*this, [&] { return slotVisible(kSlotMagnifier); }))
        hideMagnifier();
    int32_t held = elapsedBetween(pressTime, releaseTime(e));
    // A click leaves the group on the pointer.
    if (s == kStateDragging) {
        double dx = double(e->x) - pressPoint.x;
        double dy = double(e->y) - pressPoint.y;
        if (std::sqrt(dx * dx + dy * dy) > kCarryDistance || held > kCarryTime)
            dropPieces();
        return true;
    }
    // A quick click leaves the picture preview on the pointer too.
    if (s == kStateMovingPicture) {
        if (held > kPictureHoldTime) {
            sprite::CanvasLock lock(*this);
            state.store(kStatePlaying);
            postSound(kSoundDrop);
            keepGadgetsInFront();
        }
        return true;
    }
    return false;
}

void JigsawCanvas::dropPieces() {
    bool finished = false;
    {
        sprite::CanvasLock lock(*this);
        if (!grabbedPiece || !board) {
            state.store(kStatePlaying);
            return;
        }
        PieceSprite& held = *grabbedPiece;
        held.setGroupShadow(false);
        held.bringGroupToFront(*board);
        state.store(kStatePlaying);
        if (!joinAround()) {
            postSound(kSoundDrop);
            pushBackInside();
        }
        finished = completed.load();
        keepGadgetsInFront();
        normalCursor();
        grabbedPiece = nullptr;
    }
    // The store is written outside the lock, which the frames need meanwhile.
    if (finished)
        savePuzzle(false);
    notifyDrop();
}

bool JigsawCanvas::joinAround() {
    PieceSprite& held = *grabbedPiece;
    int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    held.getGroupRange(firstColumn, firstRow, lastColumn, lastRow);
    firstColumn = std::max(1, firstColumn - 1);
    firstRow = std::max(1, firstRow - 1);
    lastColumn = std::min(PieceSprite::getCols(), lastColumn + 1);
    lastRow = std::min(PieceSprite::getRows(), lastRow + 1);
    // The range stays as it was: one drop may join several neighbours.
    bool joined = false;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            PieceSprite* candidate = PieceSprite::getPiece(r, c);
            PieceSprite* found = nullptr;
            if (candidate == nullptr ||
                !held.okToJoinGroupTo(*candidate, found, firstColumn, firstRow, lastColumn,
                                      lastRow) ||
                found == nullptr)
                continue;
            postSound(kSoundJoin);
            found->joinTo(*candidate);
            joined = true;
            int n = found->piecesInGroup();
            largestGroup = std::max(largestGroup, n);
            placeJoinedGroup(*candidate, n);
            if (PieceSprite::allInOneGroup()) {
                completePuzzle();
                return true;
            }
        }
    }
    return joined;
}

void JigsawCanvas::placeJoinedGroup(PieceSprite& candidate, int pieceCount) {
    // Small groups come to the top; larger ones stay low, so that they do not cover loose
    // pieces, and the largest so far lies right above the marker at the bottom of the pile.
    if (pieceCount <= 4)
        candidate.bringGroupToFront(*board);
    else if (pieceCount < largestGroup)
        candidate.moveBackTo(*board, candidate);
    else
        raiseAboveMarker(candidate.getGroup());
}

void JigsawCanvas::raiseAboveMarker(int group) {
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        if (piece->getGroup() == group)
            board->add(piece, zOrderMarker.get());
    }
}

void JigsawCanvas::pushBackInside() {
    PieceSprite& held = *grabbedPiece;
    util::RectangleNM box = held.getActualBounds();
    int W = size().width;
    int H = size().height;
    // Only a group whose grabbed piece lies more than a quarter of its size beyond an edge
    // comes back, to lie on that edge.
    auto back = [](int start, int length, int limit, int quarter) {
        if (start + length - limit > quarter)
            return limit - (start + length);
        if (start < -quarter)
            return -start;
        return 0;
    };
    int dx = back(box.x, box.width, W, held.getWidth() / 4);
    int dy = back(box.y, box.height, H, held.getHeight() / 4);
    if (dx != 0 || dy != 0)
        held.moveGroupBy(dx, dy);
    else if (isPieceUnderSomething(held) && pauseButton)
        held.moveGroupBy(0, -pauseButton->getHeight());
    if (held.piecesInGroup() >= largestGroup)
        raiseAboveMarker(held.getGroup());
}

void JigsawCanvas::completePuzzle() {
    postSound(kSoundCompleted);
    completed.store(true);
    state.store(kStateCompleted);
    if (picturePreview)
        picturePreview->show(0);
    // The piece that lies at the top left of the turned picture. Its glide destination is
    // where it comes to rest once the last join has slid it into place.
    int rows = PieceSprite::getRows();
    int cols = PieceSprite::getCols();
    PieceSprite* reference = PieceSprite::getPiece(1, 1);
    int turn = reference ? reference->getRotation() : 0;
    if (turn == 90)
        reference = PieceSprite::getPiece(rows, 1);
    else if (turn == 180)
        reference = PieceSprite::getPiece(rows, cols);
    else if (turn == 270)
        reference = PieceSprite::getPiece(1, cols);
    if (completionPicture) {
        completionPicture->setAlphaDestination(128, 20, false);
        if (reference)
            completionPicture->setPosition(reference->getDestinationX() + PieceSprite::getMaxLobe(),
                                           reference->getDestinationY() +
                                               PieceSprite::getMaxLobe());
        completionPicture->show(1);
        completionPicture->setNotify(this, completionPicture.get());
    }
    showSlot(kSlotCompletedDialog, true);
    setMenuIndicator(3, MenuSprite::kIndicatorDisabled);
    setMenuIndicator(4, MenuSprite::kIndicatorDisabled);
    if (pauseButton)
        pauseButton->setState(0);
    if (gameTips)
        gameTips->collapse();
}

void JigsawCanvas::completionFadeEnded() {
    sprite::CanvasLock lock(*this);
    if (!completionPicture)
        return;
    completionPicture->setNotify(nullptr, nullptr);
    for (int i = 0; i < pieces.size(); ++i)
        static_cast<PieceSprite*>(pieces.elementAt(i))->show(0);
    completionPicture->setDestination((size().width - completionPicture->getWidth()) / 2,
                                      (size().height - completionPicture->getHeight()) / 2, 10);
}

bool JigsawCanvas::keyDown(window::Event* e, int key) {
    if (!isStarted())
        return false;
    bool answer = false;
    bool used = false;
    switch (state.load()) {
    case kStatePlaying:
        used = key == 'E' || key == 'e' || key == 'X' || key == 'x';
        answer = key == 'E' || key == 'e';
        break;
    case kStatePaused:
        used = answer = key != window::Event::kKeyEscape &&
                        !sprite::underCanvasLock(*this, [&] { return panelUp(); });
        break;
    case kStateDragging:
        used = key >= window::Event::kKeyLeftArrow && key <= window::Event::kKeySpace;
        break;
    default:
        break;
    }
    if (!used)
        return GameCanvas::keyDown(e, key);
    // The game logic runs on the input thread, which judges the key again for the state it
    // finds there.
    auto request = lang::adoptRef(new window::Event(nullptr, kKeyRequestEvent, nullptr));
    request->key = key;
    setEvent(request.get());
    return answer;
}

void JigsawCanvas::runKey(int key) {
    switch (state.load()) {
    case kStatePlaying:
        if (key == 'E' || key == 'e') {
            sprite::CanvasLock lock(*this);
            showEdges(!edgesOnly);
        } else if (key == 'X' || key == 'x') {
            scatterPieces();
        }
        break;
    case kStatePaused: {
        // A panel over the paused board keeps the game paused behind it.
        sprite::CanvasLock lock(*this);
        if (key != window::Event::kKeyEscape && !panelUp())
            togglePause();
        break;
    }
    case kStateDragging:
        if (key >= window::Event::kKeyLeftArrow && key <= window::Event::kKeySpace)
            turnHeldGroup();
        break;
    default:
        break;
    }
}

void JigsawCanvas::turnHeldGroup() {
    sprite::CanvasLock lock(*this);
    if (!PieceSprite::getRotationAllowed() || !grabbedPiece || state.load() != kStateDragging)
        return;
    waitCursor();
    postSound(kSoundRotate);
    grabbedPiece->rotateGroup(lastPointerX, lastPointerY, true);
    grabOffsetX = lastPointerX - grabbedPiece->getX();
    grabOffsetY = lastPointerY - grabbedPiece->getY();
    closedHandCursor();
    hover.store(false);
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
            if (isInnerPiece(*piece))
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
