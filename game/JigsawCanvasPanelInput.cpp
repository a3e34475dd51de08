// The board controller's events: every event of the game comes in through processEvent on the
// input thread. Here the presses on the resize grip, the panels and the gallery are answered,
// the pointer's moves set the hover and the cursor, and the start panel's answer leads to a game.
//
// Threads: mouseUp runs on the main thread and only queues; processEvent, action and everything
// they call on the input thread, except action for the end of the completion fade, which the
// render thread calls inside the frame. requestStartGame waits for the main thread to start the
// game, without the canvas lock.
// Lock: a panel or the gallery answers a press, and changes what it shows, under the canvas
// lock; what the answer leads to runs once it is let go, since some of it waits for the main
// thread, writes the store or shows a message. A move's hover tests run under it, and so does
// action's look at the completion picture, which the piece thread replaces as a game starts.
// state and hover are atomic.
// Owns: nothing; the panels and the gallery are the slots'. The chosen puzzle (taken at the
// press, under the lock) holds one reference to its thumbnail.

#include "game/JigsawCanvas.h"

#include "core/HostThreading.h"
#include "game/CompletedDialog.h"
#include "game/ExitDialog.h"
#include "game/GallerySprite.h"
#include "game/InfoDialog.h"
#include "game/MenuSprite.h"
#include "game/OptionsDialog.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/RestartDialog.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "window/CarbonEvent.h"
#include "window/Event.h"
#include "window/Frame.h"
#include "window/WexoEvent.h"

#include <memory>
#include <utility>

namespace jigsaw {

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
        buttonHeld = true;
        handleMouseDown(e);
        break;
    case window::Event::kMouseMove:
    case window::Event::kMouseDrag:
        // A move with no button held after a press whose release never came (let go where
        // the window did not hear it): what the press picked up is let go where it lies. A
        // group carried after a click follows such moves, as no button is held for it.
        if (e->id == window::Event::kMouseMove && std::exchange(buttonHeld, false))
            letGoOfHeld();
        // The hover tests read the sprites that a frame and a redraw change.
        sprite::underCanvasLock(*this, [&] { return handleMouseMove(e); });
        break;
    case window::Event::kMouseUp:
        buttonHeld = false;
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
    // The piece thread replaces the completion picture under the canvas lock as a game starts:
    // it is compared under it (the render thread comes here inside the frame, holding it).
    if (arg != nullptr && sprite::underCanvasLock(*this, [&] {
            if (arg != completionPicture.get())
                return false;
            completionFadeEnded();
            return true;
        }))
        return true;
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
    // The puzzle chosen at the press, not what the gallery holds now (a category read may have
    // replaced its page since); read under the lock, the wait for the main thread after it.
    {
        sprite::CanvasLock lock(*this);
        if (chosen) {
            packPath = chosen->getPath();
            puzzleKey = chosen->getKey();
            desktopPictureAllowed.store(chosen->getDesktopPictureAllowed() != 0);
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
    case PanelFollowUp::kQuitUnsaved:
        quitUnsaved.store(true);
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
            then = exit->asked() == ExitDialog::Question::kQuitUnkept ? PanelFollowUp::kQuitUnsaved
                                                                      : PanelFollowUp::kSaveAndQuit;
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
        // Taken in the same hold as the press: a category read shown after it changes nothing
        // of what was chosen.
        if (code == GallerySprite::kGalleryPlay || code == GallerySprite::kGalleryInfo)
            chooseCurrentThumbnail();
        if (code == GallerySprite::kGalleryPlay && chosen) {
            thumbnailX = chosen->getX();
            thumbnailY = chosen->getY();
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

} // namespace jigsaw
