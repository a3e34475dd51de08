#pragma once

#include "core/ClassDecl.h"
#include "core/Point.h"
#include "core/Random.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "game/PieceSprite.h"
#include "sprite/GameCanvas.h"
#include "sprite/User.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lang {
class ByteArray;
}

namespace window {
class Event;
class Image;
class ImageArray;
} // namespace window

namespace sprite {
class AnimateSprite;
class ButtonSprite;
class NumberSprite;
class Sprite;
class SpriteBase;
class TextSprite;
class TiledSprite;
} // namespace sprite

namespace jigsaw {

class BackgroundSprite;
class GallerySprite;
class GameTips;
class InfoDialog;
class MenuSprite;
class OptionsDialog;
class PictureSprite;
class PieceSprite;
class PieceThread;
class RestartDialog;
class SavedPuzzle;
class ThumbnailSprite;

// The colours of the board, 0xRRGGBB; entries 1 to 15 are used.
extern int const gColors[16];

// The game's canvas: the board controller. It builds every sprite and panel of the game from
// the loaded images and the data file's integers, owns the board with its pieces, holds the
// game state with a stack of eight, starts a game on a piece thread, advances the game clock
// and the cutting progress each frame, pauses and resumes, goes back to the gallery, lays the
// screen out again on a resize, and leads from a chosen picture to a cut puzzle.
//
// Ownership: one reference to each sprite of its reference fields and to the piece thread; the
// slots hold their own (the base releases them); board, gallery and optionsDialog point into
// the slots. g_canvas is set by the constructor and cleared by the destructor.
//
// The source is in parts, one concern each; the top of each part says which threads call it,
// which lock it takes and what it owns. JigsawCanvas.cpp: the states, game start, frames, pause
// and the way back to the gallery. JigsawCanvasLayout.cpp: building the sprites and laying them
// out. JigsawCanvasCutting.cpp: the picture choice, the cut preview and the new cut.
// JigsawCanvasPanelInput.cpp: the events, the gallery and the panels.
// JigsawCanvasBoardInput.cpp: the board's pointer, keys and the drop. JigsawCanvasAids.cpp: the
// board aids. JigsawCanvasSaving.cpp: saving and resuming.
//
// Threads, in short: the loader thread builds, the render thread runs the frames, the input
// thread runs the game logic (every event), the main thread only answers and queues, and the
// piece thread cuts or rebuilds. The canvas lock guards the sprites, the piece list, the state
// stack (state changes together with it), the held group and the game clock; it is held across
// a pick-up, each drag step, a whole drop and a turn, and while it is held nothing waits for the
// main thread (sounds are posted) and no message box is shown. state, percent, loading,
// completed, pushAway, hover, the stop flag, quitUnsaved and noticesUp are atomic, as they are read
// without the lock.
class JigsawCanvas : public sprite::GameCanvas {
public:
    TESS_CLASS(JigsawCanvas, GameCanvas);

    // The click is sound 7 of the game data file's sound list.
    static constexpr int kClickSound = 7;

    enum StateT : uint8_t {
        kStateIdle = 0,
        kStatePlaying = 1,
        kStateCompleted = 2,
        kStatePaused = 3,
        kStateDragging = 5,
        kStateOptions = 6,
        kStateCutting = 7,
        kStateLeaving = 8,
        kStateMovingPicture = 9,
        kStateNone = 12
    };
    static constexpr int kStackSize = 8;
    // The smallest board the game lays out: a smaller window shows a corner of it.
    static constexpr int kMinWidth = 621;
    static constexpr int kMinHeight = 360;

    enum Slot {
        kSlotGallery = 0,
        kSlotCutPreview = 1,
        kSlotStartDialog = 2,
        kSlotRestartDialog = 3,
        kSlotBoard = 4,
        kSlotPushRing = 5,
        kSlotMagnifier = 6,
        kSlotPausedOverlay = 7,
        kSlotOptionsDialog = 8,
        kSlotLoadingPicture = 9,
        kSlotProgressBar = 10,
        kSlotResizeGrip = 11,
        kSlotInfoDialog = 12,
        kSlotExitDialog = 13,
        kSlotCompletedDialog = 14,
        kSlotSavingNotice = 15,
        kSlotPieceCount = 18,
        kSlotCount = 20
    };

    // The game's own event: the host asks the game to pause (handled on the input thread).
    static constexpr int kPauseRequestEvent = 1001;
    // The game's own event: a key the main thread took, carried out on the input thread; the
    // key value is the event's key.
    static constexpr int kKeyRequestEvent = 1002;
    // The sounds of the board, by their index in the game data file's sound list.
    static constexpr int kSoundPickUp = 0;
    static constexpr int kSoundDrop = 1;
    static constexpr int kSoundJoin = 2;
    static constexpr int kSoundCompleted = 5;
    static constexpr int kSoundPushAway = 6;
    static constexpr int kSoundRotate = 8;
    // A release this far from the press (pixels, exclusive), or this long after it (ms,
    // exclusive), drops a carried group; a nearer and quicker one leaves it on the pointer.
    static constexpr double kCarryDistance = 50.0;
    static constexpr int32_t kCarryTime = 550;
    // A release this long after the press (ms, exclusive) lets the picture preview go.
    static constexpr int32_t kPictureHoldTime = 250;
    // The largest size of the puzzle picture on a canvas that holds it.
    static constexpr int kPictureWidth = 640;
    static constexpr int kPictureHeight = 480;
    // The cut preview's seed: the same settings show the same cut.
    static constexpr int kPreviewSeed = 31;

    JigsawCanvas();
    ~JigsawCanvas() override;
    JigsawCanvas(JigsawCanvas const&) = delete;
    JigsawCanvas& operator=(JigsawCanvas const&) = delete;

    // Requests the click (sound 7) of the current canvas; nothing without a canvas or without
    // that sound, or while the player has the sound switched off.
    static void playClick();

    // ---- for the gallery and the start panel ----
    // The options store (not counted), or null before the canvas is set up.
    sprite::User* GetUser() { return user.get(); }
    // The box the puzzle picture is fitted into; changed under the canvas lock.
    int getPracticalWidth() const { return practicalWidth; }
    int getPracticalHeight() const { return practicalHeight; }
    // Asks for the cut preview to be rebuilt: the queued action events are dropped and one
    // "UPDATECUT" action event is queued in their place, so many changes rebuild it once.
    void needsUpdate();
    // ---- end of the gallery and start panel block ----

    // ---- what the panels ask of the board
    // The canvas's size, for centring panels.
    virtual int getCanvasWidth();
    virtual int getCanvasHeight();
    // Canvas lock held: the top left corner of a panel of w x h shown on the canvas: centred,
    // or centred on the bottom edge; kept on the canvas (a panel larger than it shows its top
    // left) and out of the resize grip's way by the shorter move, left or up, that keeps it on
    // the canvas. A panel too large for either move stays where the grip meets it.
    util::Point panelPlace(int w, int h, bool atBottom);
    // The hint panel (not counted), or null before the board has made it.
    virtual GameTips* getGameTips() { return gameTips; }
    void setGameTips(GameTips* tips) { gameTips = tips; }
    // The progress of the save in percent; 101 once it has finished.
    virtual int getPercent() { return percent.load(); }
    void setPercent(int p) { percent.store(p); }
    // Render thread, inside the frame: the saving notice has shown the finished save.
    virtual void savingDone();
    // Whether the completed panel may offer the puzzle picture as the desktop picture: the
    // data file must hold the button's integers (up to 166) and the pack must allow it.
    virtual bool getDesktopPictureAllowed();
    void setDesktopPictureAllowed(bool on) { desktopPictureAllowed.store(on); }
    // ---- the board controller: game life ----
    void InitCanvas(lang::String const& folder, sprite::User* user, lang::String const& name,
                    int n) override;
    bool initGame() override;
    // The panels and the board read images up to 92 and integers up to 162 without a check;
    // the later entries (the hints mark, the desktop-picture button) are optional.
    static constexpr int kNeededImages = 93;
    static constexpr int kNeededInts = 163;
    int neededImages() const override { return kNeededImages; }
    int neededInts() const override { return kNeededInts; }
    // The farthest, either way, that a place or size of the data file's integers may lie from 0:
    // the longest side of a picture. Sums of a few such and the board's size stay far inside an
    // int, so the layout needs no checks of its own.
    static constexpr int kPlaceLimit = 16384;
    IntRange intRange(int i) const override;
    void setImages(window::ImageArray& images, lang::ObjectArray& sounds) override;
    void nextFrame() override;
    // While cutting and while the push ring grows: the next frame. While the clock runs: its
    // next whole second, or the hint panel's next step if that comes first.
    int64_t nextTimedWork() override;
    // A drag, a cut, the picture on its way, the way back to the gallery, a piece thread not
    // yet let go, a game not yet begun, or thumbnails of the gallery still to be read.
    bool busy() override;
    void pause() override;
    void destroy() override;
    bool processEvent() override;
    bool mouseUp(window::Event* e, int x, int y) override;
    bool action(window::Event* e) override;

    void pushState(StateT s);
    StateT popState();
    StateT getState() const { return state.load(); }
    bool isPaused() const;
    bool isPlaying() const { return state.load() == kStatePlaying; }
    int getStackDepth() const { return stackTop + 1; }

    // Main thread: resets the game and makes the piece thread, which the next frame starts.
    void startGame(int code);
    // Piece thread: makes the cut puzzle playable.
    void startedGame();
    void togglePause();
    void showQuit(bool show);
    // Input thread: saves and goes back to the gallery.
    void showGallery();
    // Main thread: the pane takes the size, never less than the smallest board.
    void resize(int w, int h) override;
    // Main thread: lays everything out again (after the pane's own resize).
    void resized() override;
    // With pull, the pieces are brought onto the board (pullPieces), and count as placed for
    // the board's size.
    void resizeGameArea(bool pull, bool wholly = true);
    void showGameArea(bool show);
    void keepGadgetsInFront();
    void pin(sprite::Sprite* s);
    bool isLocationUnderSomething(int x, int y);
    bool isPieceUnderSomething(PieceSprite& piece);
    void removePieces();
    void removePreview();
    // The finished puzzle's picture leaves the board with its pieces: a fade of it still running
    // would otherwise end during the next cut and hide the new pieces (canvas lock held).
    void removeCompletionPicture();
    void setBackgroundColor(int n);
    void setBackgroundPattern(int n);
    // Any thread: the cut in progress ends at its next piece.
    void stopThreads();
    bool isStopRequested() const { return stopRequested.load(); }
    // Main thread: the window was deactivated; the game pauses through the input thread.
    void deactivated();

    // Stores the record of the puzzle on the board under the puzzle's key (the completed
    // record once it is done); without a puzzle on the board nothing is written. The record is
    // taken under the canvas lock and stored outside it; the caller must not hold the lock. A
    // store that fails, read-only included, keeps the old record and tells the player once:
    // every save with the notice tells its failure, one without it (at the end of the puzzle or
    // of the program) only when the player has not just been told of this very record. With the
    // notice, the saving notice shows the progress; `percent` is 101 on every way out.
    void savePuzzle(bool withNotice);
    // Piece thread: rebuilds the puzzle stored under the puzzle's key, the picture read from
    // path. The whole record is read and checked first: a refused one changes nothing and
    // answers false. Answers false too when the stop flag ends the rebuild, and when the pack's
    // picture is no longer the one the record was cut from (packChanged then answers true).
    bool loadPuzzle(lang::String const& path);
    // Whether the last loadPuzzle refused its record because the pack had changed.
    bool packChanged() const { return resumePackChanged.load(); }
    // Piece thread: a saved puzzle could not be read; back to the gallery with one message.
    void failedResume();
    // Piece thread: the saved puzzle's pack has changed; the player is told and the start panel
    // offers a new cut of the pack's picture as it is now.
    void startAfresh();
    // Piece thread: a new cut, or the start of its play, ended on an error; back to the gallery
    // with one message.
    void failedCut();
    // Piece thread, when a puzzle cannot be made: whatever the thread built goes, the gallery comes
    // back, the next frame joins the thread, and the player is told (posted, off the lock).
    void giveUpPuzzle(lang::String const& message);

    // ---- picture choice, cut preview and new cut ----
    // Canvas lock held: the gallery's current thumbnail becomes the chosen puzzle, and its pack
    // the one the picture is read from (with none current, nothing is chosen and the pack stays).
    // The start and restart panels, the information panel and the game they lead to use the
    // chosen thumbnail, which knows its own pack, key and saved state, whatever a category read
    // that ends later puts in the gallery.
    void chooseCurrentThumbnail();
    void checkAndStart(int x, int y);
    // Answers false (after one message, shown outside the lock) when the picture cannot be read.
    bool zoomToImage(int x, int y);
    void showStartDialog();
    void updateCut();
    void newPuzzle();
    // The practical size of the puzzle picture on a canvas of w x h.
    static void practicalSize(int w, int h, int& pw, int& ph);
    // The smoothness of the preview's lines for n pieces at global smoothness s.
    static int previewSmoothness(int s, int n);
    // The stacking order of n pieces: 3 x n swaps drawn from random.
    static void shuffleOrder(util::Random& random, int* order, int n);

    // ---- board input: presses, moves, releases ----
    bool handleMouseDown(window::Event* e);
    bool handleMouseMove(window::Event* e);
    bool handleMouseUp(window::Event* e);
    // Input thread, under the canvas lock: the held group follows the pointer.
    void positionDraggedPieces(window::Event* e);
    // Input thread: the held group is let go, joins what it meets and may complete the puzzle.
    void dropPieces();
    // Main thread: answers for the key in the current state and hands it to the input thread.
    bool keyDown(window::Event* e, int key) override;

    // ---- board aids: scatter, push away, edges only, magnifier, picture preview, desktop
    // picture, information text, links. The input calls these; each takes what lock it needs.
    // Input thread (the X key): sends every loose piece to a random place on the board.
    void scatterPieces();
    // Input thread: the press that starts the push-away gesture, then every pointer move.
    void startPushAway(window::Event* e);
    void moveAwayFrom(window::Event* e);
    void showEdges(bool on);
    // Edges only on or off, from the menu or the E key, with the hint that suggests it; nothing
    // once the puzzle is completed.
    void toggleEdges();
    bool isEdgesOnly() const { return edgesOnly; }
    void showMagnifier(int x, int y);
    void moveMagnifier(int x, int y);
    void hideMagnifier();
    // Menu item 4, and the preview's own close button.
    void togglePicturePreview();
    void closePicturePreview();
    void setDesktopPicture();
    // The gallery's information button: the chosen puzzle's text in the information panel.
    void showInformation();
    // The gallery's link buttons, by their answer code: the address in the link's option
    // opens in the browser; an empty option opens nothing.
    void openLink(int code);
    // The information text of a puzzle: resource strings 101 to 104 around its texts, which
    // are taken as plain text (a back-tick of theirs is doubled).
    static lang::String informationText(lang::String const& name, lang::String const& packName,
                                        lang::String const& description);

    // Input thread, after every drop, outside the canvas lock: lets a test build watch the
    // board. Null (the default) watches nothing.
    using DropObserver = void (*)(JigsawCanvas& canvas);
    static void setDropObserver(DropObserver observer) { dropObserver.store(observer); }
    void notifyDrop() {
        if (DropObserver o = dropObserver.load())
            o(*this);
    }

    // ---- read access for tests and the other board parts ----
    sprite::SpriteBase* getSlot(int i) const { return slotAs<sprite::SpriteBase>(i); }
    BackgroundSprite* getBoard() const { return board; }
    GallerySprite* getGallery() const { return gallery; }
    sprite::TiledSprite* getColorLayer() const { return colorLayer.get(); }
    sprite::TiledSprite* getPatternLayer() const { return patternLayer.get(); }
    sprite::ButtonSprite* getPauseButton() const { return pauseButton.get(); }
    sprite::Sprite* getTimerPanel() const { return timerPanel.get(); }
    sprite::NumberSprite* getTimer() const { return timer.get(); }
    MenuSprite* getMenu() const { return menu.get(); }
    int getBackgroundColor() const { return backgroundColor; }
    int getBackgroundPattern() const { return backgroundPattern; }
    util::Vector& getPieces() { return pieces; }
    int64_t getElapsed() const { return elapsed; }
    void setElapsed(int64_t ms) { elapsed = ms; }
    uint32_t getSeed() const { return seed; }
    bool isLoading() const { return loading.load(); }
    PieceThread* getPieceThread() const { return pieceThread.get(); }
    lang::String const& getPackPath() const { return packPath; }
    PieceSprite* getGrabbedPiece() const { return grabbedPiece.get(); }
    int getLargestGroup() const { return largestGroup; }
    bool isCompleted() const { return completed.load(); }
    bool isPushingAway() const { return pushAway.load(); }
    sprite::AnimateSprite* getCompletionPicture() const { return completionPicture.get(); }
    sprite::Sprite* getZOrderMarker() const { return zOrderMarker.get(); }
    PictureSprite* getPicturePreview() const { return picturePreview.get(); }
    void setPackPath(lang::String const& p) { packPath = p; }
    // The key of the saved puzzle: the chosen pack's category folder, ":" and its file name,
    // taken when the game starts. Canvas lock.
    lang::String getPuzzleKey();
    void setPuzzleKey(lang::String const& key);

    // The program's canvas (not counted), or null.
    static std::atomic<JigsawCanvas*> g_canvas;

private:
    static inline std::atomic<DropObserver> dropObserver{nullptr};

protected:
    // The picture box of the gallery and the start panel; canvas lock.
    int practicalWidth = 640;
    int practicalHeight = 480;

private:
    // ---- the panels' side of the board
    GameTips* gameTips = nullptr; // canvas lock; held by gameTipsRef
    std::atomic<int> percent{0};
    std::atomic<bool> desktopPictureAllowed{false};
    // The desktop picture's temporary copy once this run has written it, removed when the
    // canvas is destroyed at quit; canvas lock.
    std::string desktopTemporaryCopy;

private:
    // ---- the board controller's fields
    int64_t now();
    template <class T>
    T* slotAs(int i) const {
        // The slots exist once the canvas is set up; before that every slot reads empty.
        if (i < 0 || i >= slots.length())
            return nullptr;
        return static_cast<T*>(static_cast<sprite::SpriteArray const&>(slots)[i]);
    }
    sprite::Sprite* slotSprite(int i) const;
    bool slotVisible(int i) const;
    // Canvas lock held: a panel is up over the board (information, completed, exit, options).
    bool panelUp() const;
    // Canvas lock held: resized's layout. A shown start or restart panel gets the picture
    // fitted again, as read for the new size when `read` (none: it could not be read, which the
    // caller tells once the lock is let go; layOut then answers false).
    bool layOut(bool read, std::optional<PieceSprite::LoadedPicture> const& refitted);
    // Canvas lock held: the shown options, information, exit and completed panels and the
    // saving notice move to their places on the canvas as it is now.
    void placeShownPanels();
    // Canvas lock held: whether a shown panel needs the picture fitted to the canvas again, and
    // the pack and box to read it for.
    bool needsRefit(lang::String& path, int& boxWidth, int& boxHeight);
    // zoomToImage without the message: the box is taken under the canvas lock, the pack read
    // with it let go (frames go on meanwhile), and the preview shown under it again. `path` is
    // the pack read.
    bool preparePicture(int x, int y, lang::String& path);
    // Canvas lock held: removes the cut preview and fits the picture box to the canvas.
    void takePictureBox(lang::String& path, int& boxWidth, int& boxHeight);
    // Canvas lock held: the read picture becomes the puzzle picture, shown as the cut preview;
    // false when there is none.
    bool showCutPreview(std::optional<PieceSprite::LoadedPicture> const& loaded, int x, int y);
    // The pack's picture for the box, read with no lock held; none when it cannot be read.
    static std::optional<PieceSprite::LoadedPicture> readPackPicture(lang::String const& path,
                                                                     int boxWidth, int boxHeight);
    // What the player is told when the chosen picture cannot be read (or is damaged), by
    // zoomToImage or resized: kPictureUnreadable and the pack it was read from.
    static constexpr char kPictureUnreadable[] = "This puzzle's picture could not be read.";
    static lang::String pictureUnreadable(lang::String const& path);
    // A piece that the edges-only view hides: neither an edge piece nor joined to one.
    static bool isInnerPiece(PieceSprite& piece);
    void showSlot(int i, bool on);
    // The sprites whose text opens font faces as they are made, made before the lock.
    struct Texts {
        lang::Ref<OptionsDialog> options;
        lang::Ref<RestartDialog> restart;
        lang::Ref<InfoDialog> info;
        lang::Ref<sprite::TextSprite> pieceCount;
    };
    Texts makeTexts(window::ImageArray& images, lang::ObjectArray& sounds);
    // Puts the gallery, the options and restart panels (made before the lock) and the other
    // panels in their slots.
    void buildPanels(window::ImageArray& images, lang::Ref<GallerySprite> made, Texts& texts);
    // Canvas lock held; the sprites that read the resource store or open font faces as they
    // are made are made before it.
    void buildBoard(window::ImageArray& images, lang::Ref<GameTips> tips);
    void buildGadgets(window::ImageArray& images, lang::Ref<sprite::NumberSprite> clock,
                      Texts texts);
    void cuttingFrame();
    // Whether the game clock runs: a puzzle is in play, not paused, completed or covered by
    // the gallery, a panel or a message to the player.
    bool clockRuns() const;
    // The playing time up to now counts before another thread pauses, completes or leaves
    // the puzzle: frames may be a second apart while nothing moves.
    void catchUpTime() override;
    void clockFrame(int64_t t);
    void pushRingFrame();
    // The push ring grows or goes in the next frame.
    bool pushRingMoves() const;
    // Canvas lock held: the cut preview goes and the gallery shows its thumbnails again.
    void backToGallery();
    // Canvas lock held: every group that is off the board goes whole to a random place that
    // lies wholly on the board, clear of the gadgets; the others stay where they are. Wholly
    // (a board whose size changed), a group is off when any part of it lies beyond an edge or
    // under a gadget; otherwise when the middle of one of its pieces lies beyond an edge: play
    // that starts or resumes on the board its pieces were placed for keeps every group as a drop
    // left it. A group that an earlier pull moved, and the player has not moved since, goes back
    // first to where it lay before, once that fits (shiftBack): a board that shrinks and grows
    // back is as it was.
    void pullPieces(bool wholly);
    // Canvas lock held: the shift that takes a group that a pull moved back to its own place,
    // when that place lies wholly on the board again, clear of the gadgets; the group's place is
    // then forgotten. None for any other group, or while the place does not fit.
    std::optional<std::pair<int, int>> shiftBack(int group, util::RectangleNM const& box);
    // Canvas lock held: the group was moved by the player (a drag, a join, a scatter, a push),
    // so no later pull takes it back to where it lay before a pull moved it.
    void forgetPulledPlace(int group);
    // Canvas lock held: whether the board's size differs from the one the pieces were placed
    // for, so that a pull must bring every group wholly onto it.
    bool boardChangedUnderPieces() const;
    // Canvas lock held: whether the box meets the rectangle of the timer panel, the pause
    // button or the menu.
    bool boxUnderSomething(util::RectangleNM const& box);
    // Whether the box lies wholly inside the canvas and under no gadget.
    bool fitsOnBoard(util::RectangleNM const& box);
    // Pins the box inside the canvas, then moves it up by step (at least 1) until it is under
    // no gadget or reaches the top.
    void placeOnBoard(util::RectangleNM& box, int step);
    void setPauseLook(bool paused);
    void setMenuIndicator(int item, int frame);
    // The edges-only item's mark for the view as it is.
    int edgesIndicator() const;
    // Whether the player wants the picture preview ("SHOWPREVIEW", shown by default).
    bool previewWanted() const;
    // The menu's preview item and the preview hints for a preview shown or hidden.
    void showPreviewState(bool shown);
    int intAt(int i) const;
    void requestStartGame(int code);
    bool galleryPress(window::Event* e);
    // What a panel's answer leads to once the canvas lock is let go.
    enum class PanelFollowUp {
        kNone,
        kDesktopPicture,
        kStartPlay,
        kResume,
        kSaveAndQuit,
        kQuitUnsaved
    };
    bool panelPress(window::Event* e, bool& taken);
    // Canvas lock held: the top visible panel answers the press and changes what it shows;
    // answers whether a panel took the press.
    bool answerPanel(window::Event& e, PanelFollowUp& then);
    // The board's steps of a press, after the panels and the gallery.
    bool boardPress(window::Event* e);
    bool pauseButtonPress(window::Event* e);
    bool menuPress(window::Event* e);
    void menuItem(int item);
    bool piecePress(window::Event* e);
    void pickUp(PieceSprite& piece, int x, int y);
    // The board's steps of a move and of a release; each answers whether it took the event.
    bool boardMove(window::Event* e);
    void movePicture(int x, int y);
    bool boardRelease(window::Event* e);
    // Render thread, inside the frame: the pieces go and the picture glides to the centre.
    void completionFadeEnded();
    bool picturePress(window::Event* e, int code);
    // The held group joins the pieces around it; answers whether any join was made.
    bool joinAround();
    void placeJoinedGroup(PieceSprite& candidate, int pieceCount);
    void raiseAboveMarker(int group);
    void pushBackInside();
    void completePuzzle();
    // Input thread: a key that keyDown handed over, judged again for the state it finds.
    void runKey(int key);
    void turnHeldGroup();
    // Sound i of the data file's list, posted without waiting (the caller may hold the canvas
    // lock); nothing while the player has the sound switched off.
    void postSound(int i);
    // The release's time: its own, or pressTime + 1000 for a made-up one.
    int32_t releaseTime(window::Event* e) const;
    // The release the game makes up to let go of what is held, long after the press, at
    // (0, 0): the canvas is both its source and its argument.
    lang::Ref<window::Event> madeUpRelease();
    bool isMadeUpRelease(window::Event* e) const;
    // Input thread, when a release never came: a group or the picture preview still held is
    // let go where it lies, and the gestures end.
    void letGoOfHeld();
    // Input thread: the push away and the magnifier end.
    void endGestures();
    // Whether the point lies on the canvas (canvas lock).
    bool onCanvas(int x, int y) const;
    // ---- the saved puzzle
    bool puzzleOnBoard() const;
    std::vector<uint8_t> recordOfBoard();
    bool rebuildPieces(SavedPuzzle const& record);
    // The picture a resume cuts its pieces from, read with the canvas lock let go.
    struct ResumedPicture;
    ResumedPicture readResumedPicture(SavedPuzzle const& record, lang::String const& path);
    void completeResumedPieces(SavedPuzzle const& record);
    // Shows the player a message (Windows-1252 text), never under the canvas lock: at once on
    // the main thread, posted from another thread. The game clock stops while it is up.
    void tellPlayer(lang::String const& text);
    // Main thread, off the canvas lock: the message box of tellPlayer.
    void showNotice(lang::String const& text);
    // ---- the board aids' own steps, under the canvas lock
    // Entry i of the piece list when it is loose, else null.
    PieceSprite* looseAt(int i);
    // Pins a glide destination of the piece's whole sprite inside the canvas, then moves it up
    // by step (at least 1) until the sprite is under no gadget or it reaches the top.
    void keepOnBoard(PieceSprite& piece, int& x, int& y, int step);
    // The pack's JPEG bytes; false when the pack or its whole picture cannot be read.
    bool readPackPicture(lang::ByteArray& bytes);

    BackgroundSprite* board = nullptr;
    lang::Ref<sprite::TiledSprite> colorLayer;
    int backgroundColor = 4;
    lang::Ref<sprite::TiledSprite> patternLayer;
    lang::Ref<sprite::Sprite> zOrderMarker;
    lang::Ref<window::Image> patternImages[5];
    int backgroundPattern = 1;
    lang::Ref<sprite::AnimateSprite> completionPicture;
    lang::Ref<MenuSprite> menu;
    lang::String packPath;
    lang::String puzzleKey; // canvas lock
    // Canvas lock; set on the input thread. The puzzle chosen at the press; null: none.
    lang::Ref<ThumbnailSprite> chosen;
    // Canvas lock: the key and record of the latest save, when it failed.
    lang::String unsavedKey;
    std::vector<uint8_t> unsavedRecord;
    // Canvas lock: the board size (width, height) that the pieces on the board were placed
    // for; (0, 0) when it is not known.
    std::pair<int, int> piecesPlacedFor{0, 0};
    // Canvas lock: per group that a pull moved since the game started, the top left corner of
    // the group's box before the first such pull, until the player moves it or a pull takes
    // it back there. The group's id is the key: the joins that change ids forget both groups.
    std::map<int, std::pair<int, int>> pulledFrom;
    lang::Ref<sprite::Sprite> timerPanel;
    lang::Ref<sprite::ButtonSprite> pauseButton;
    lang::Ref<window::Image> pauseImage;
    lang::Ref<window::Image> resumeImage;
    lang::Ref<PictureSprite> picturePreview;
    lang::Ref<sprite::NumberSprite> timer;
    lang::Ref<GameTips> gameTipsRef;
    util::Vector pieces{10}; // PieceSprite, one reference each
    GallerySprite* gallery = nullptr;
    OptionsDialog* optionsDialog = nullptr;
    // Input thread. The press event's own time, compared wrap-safe in 32 bits.
    int32_t pressTime = 0;
    // Input thread. A press came and its release has not: the button is held.
    bool buttonHeld = false;
    lang::Ref<PieceSprite> grabbedPiece; // canvas lock; the held group's piece under the pointer
    int grabOffsetX = 0;                 // canvas lock
    int grabOffsetY = 0;                 // canvas lock
    int lastPointerX = 0;                // canvas lock
    int lastPointerY = 0;                // canvas lock
    util::Point pressPoint;              // input thread
    int64_t lastFrameTime = 0;
    std::atomic<StateT> state{kStateNone};
    bool edgesOnly = false;
    std::atomic<bool> completed{false};
    int64_t elapsed = 0;
    uint32_t seed = 0;
    int largestGroup = 0;
    std::atomic<bool> loading{false};
    lang::Ref<PieceThread> pieceThread;
    int thumbX = 0;
    int thumbY = 0;
    util::Random random;
    StateT stateStack[kStackSize] = {};
    int stackTop = -1;
    std::atomic<bool> pushAway{false};
    std::atomic<bool> hover{false};
    bool noKeyboard = false;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> pieceThreadFailed{false}; // the piece thread went back to the gallery
    std::atomic<bool> resumePackChanged{false};
    // The player quit on the question that said the puzzle would not be kept: the end of the
    // program does not try to save it.
    std::atomic<bool> quitUnsaved{false};
    std::atomic<int> noticesUp{0}; // the player's messages being shown (they stop the clock)
};

} // namespace jigsaw
