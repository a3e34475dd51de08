// The board controller's board: the presses, moves and releases on the pause button, the menu,
// the pieces and the picture preview; a group picked up, carried, turned and dropped, joining
// its neighbours, up to the completed puzzle; the keys of the board.
//
// Threads: keyDown runs on the main thread and only answers and queues; the rest on the input
// thread, from processEvent, except completionFadeEnded, which the render thread calls inside
// the frame.
// Lock: the canvas lock is held across a pick-up, each drag step, a whole drop and a turn; while
// it is held sounds are posted, and the store is written only after it is let go. The held group,
// its grab offsets and the last pointer position are the lock's; the press's time and point are
// the input thread's. state, completed and pushAway are atomic.
// Owns: one reference to the held group's piece under the pointer while it is held.

#include "game/JigsawCanvas.h"

#include "core/Point.h"
#include "game/BackgroundSprite.h"
#include "game/GameTips.h"
#include "game/MenuSprite.h"
#include "game/OptionsDialog.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "window/Event.h"

#include <algorithm>
#include <cmath>

namespace jigsaw {

namespace {

// Milliseconds from `from` to `to`, right across a wrap of the 32-bit event clock.
int32_t elapsedBetween(int32_t from, int32_t to) {
    return int32_t(uint32_t(to) - uint32_t(from));
}

} // namespace

lang::Ref<window::Event> JigsawCanvas::madeUpRelease() {
    return lang::adoptRef(new window::Event(this, window::Event::kMouseUp, this));
}

bool JigsawCanvas::isMadeUpRelease(window::Event* e) const {
    return e->source.get() == this && e->argument.get() == this;
}

int32_t JigsawCanvas::releaseTime(window::Event* e) const {
    return isMadeUpRelease(e) ? int32_t(uint32_t(pressTime) + 1000u) : e->time;
}

void JigsawCanvas::letGoOfHeld() {
    endGestures();
    handleMouseUp(madeUpRelease().get());
}

void JigsawCanvas::endGestures() {
    pushAway.store(false);
    if (sprite::underCanvasLock(*this, [&] { return slotVisible(kSlotMagnifier); }))
        hideMagnifier();
}

bool JigsawCanvas::onCanvas(int x, int y) const {
    return x >= 0 && y >= 0 && x < size().width && y < size().height;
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
    case MenuSprite::kMenuEdges:
        // The paused board shows the marks of its view but keeps it as it is.
        if (state.load() != kStatePaused)
            toggleEdges();
        break;
    case MenuSprite::kMenuPicture:
        if (state.load() != kStatePaused)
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
            if (gameTips && gameTips->GetEnabled(GameTips::kTipTurn) &&
                gameTips->GetCount(GameTips::kTipTurn) == 0)
                gameTips->SetCurrTip(GameTips::kTipTurn);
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
        // A larger preview may reach past the board's edge.
        pin(picturePreview.get());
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
    if (!grabbedPiece || !onCanvas(x, y))
        return;
    lastPointerX = x;
    lastPointerY = y;
    grabbedPiece->moveGroupTo(x - grabOffsetX, y - grabOffsetY);
}

bool JigsawCanvas::boardRelease(window::Event* e) {
    StateT s = state.load();
    bool holding = s == kStateDragging || s == kStateMovingPicture;
    // A made-up release only lets go of what is held.
    if (!holding && isMadeUpRelease(e))
        return true;
    // The gestures end with the release.
    endGestures();
    int32_t held = elapsedBetween(pressTime, releaseTime(e));
    // A button let go beyond the board's edge is no click: what is held is let go there.
    bool const beyond =
        holding && !sprite::underCanvasLock(*this, [&] { return onCanvas(e->x, e->y); });
    // A click leaves the group on the pointer.
    if (s == kStateDragging) {
        double dx = double(e->x) - pressPoint.x;
        double dy = double(e->y) - pressPoint.y;
        if (beyond || std::sqrt(dx * dx + dy * dy) > kCarryDistance || held > kCarryTime)
            dropPieces();
        return true;
    }
    // A quick click leaves the picture preview on the pointer too.
    if (s == kStateMovingPicture) {
        if (beyond || held > kPictureHoldTime) {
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
        // Where the player drops it is its place now, even if a resize moved it while it was
        // held, whatever size the board takes later.
        forgetPulledPlace(held.getGroup());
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
            // The candidate's group holds the dropped pieces now: it has no place of its own to
            // go back to.
            forgetPulledPlace(candidate->getGroup());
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
    setMenuIndicator(MenuSprite::kMenuEdges, MenuSprite::kIndicatorDisabled);
    setMenuIndicator(MenuSprite::kMenuPicture, MenuSprite::kIndicatorDisabled);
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
        if (key == 'E' || key == 'e')
            toggleEdges();
        else if (key == 'X' || key == 'x') {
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

} // namespace jigsaw
