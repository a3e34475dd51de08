#pragma once

#include "core/ClassDecl.h"
#include "core/HostThreading.h"
#include "core/IntArray.h"
#include "core/ObjectArray.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "core/String.h"
#include "core/StringArray.h"
#include "core/Vector.h"
#include "sprite/FrameWake.h"
#include "sprite/SpriteArray.h"
#include "window/Component.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lang {
class Thread;
}

namespace window {
class AudioClip;
class Event;
class Graphics;
class Image;
class ImageArray;
} // namespace window

namespace sprite {

class CanvasLock;
class DiskThread;
class FrameClock;
class InputThread;
class RenderThread;
class User;

// The pane a game runs on. It holds the top-level sprite slots, advances every slot sprite
// once per frame, collects what changed into a dirty rectangle and a dirty region, redraws
// exactly that into a back buffer on the main thread and copies it to the window. Its input
// thread hands queued mouse and action events to processEvent; its render thread runs the
// frames (FrameLoop); its disk thread runs the game's slow reads of the disk (onDiskThread). The
// canvas's coordinates are its window's: it sits at (0, 0).
//
// While nothing moves the render thread sleeps: each frame answers, in quietUntil, whether the
// next one is needed (a sprite asked through MoreFrames, a sound fades) or when the game's
// timed work next falls due (nextTimedWork); what a frame changed is drawn after it, while the
// render thread goes on (it waits for a redraw only before it asks for the next). Whatever
// changes the scene from outside the frame wakes it: every release of the canvas lock by a thread
// other than the frame thread, every changed area, and a kill. Such a thread, as it takes the
// canvas lock, first lets the game bring what it counts on the frame clock up to now (catchUpTime),
// so that a change made between two far-apart frames takes effect at its own time.
//
// Ownership: one reference to each slot sprite (a slot adopts its creator's), to each sound,
// to each entry of the name and string lists, to the user record, to its threads while they
// run, to the back buffer and to both drawing contexts; the event queue holds one to each
// queued event.
//
// Threads: the render thread runs nextFrame and doUpdate; the main thread runs safeUpdate,
// redraw, update, paint, resize, stop and destroy and the mouse handlers; the loader thread
// runs setImages and start; the input thread runs processEvent; any thread may call changed,
// setEvent, clearEvents and the sound commands. loadDataFile runs on the main thread before the
// threads exist. The sound switch is atomic; the fade list's monitor guards its membership test
// and append, and the stepping in nextFrame.
// Locks, in this order: the canvas lock (the canvas's monitor, taken through CanvasLock) guards
// the game state, the slots, the thread pointers, the sounds and the fade-list stepping; the
// region lock (the monitor of dirtyRegion) guards dirtyRect, dirtyRegion, the back buffer and
// both drawing contexts; then the sprites' own locks. The event queue's lock (its monitor) may
// be taken under the canvas lock (setEvent, clearEvents), never the other way round; it is held
// only to add, take or drop events. m_redrawMutex orders the
// posting of a redraw against stop. No thread waits for the main thread while it holds the
// canvas lock. The flags read across threads are atomic. The frame wake's own mutex is taken
// last, after any of these.
// Disk: no thread works on the disk while it holds the canvas lock. A store of an option asked
// for under the lock runs on the same thread once it lets go (afterCanvasLock); reads that may
// take long (a category's scan, a thumbnail's decode) run on the disk thread (onDiskThread), so
// that the frames never wait for them: the render thread goes on with the old page meanwhile.
// Such work counts against rest until it has run; stop waits only for the piece running, which
// ends early once it sees isStopping, and then shows and stores nothing.
// The lock marks its holder, and the options store, the folder listing, every file read and
// write, and the opens of font faces, sounds and pictures assert that their thread is unmarked
// (host::BlockingCheck).
// Sprites: once the canvas has started, a sprite in a slot, or in a container in a slot, is
// changed only under the canvas lock, and the sprites check it (the rule of SpriteBase). The
// slots are set through putSlot, which names the canvas as each slot sprite's holder.
class GameCanvas : public window::Component {
public:
    TESS_CLASS(GameCanvas, Component);

    // quietUntil's answer when the next frame is needed on schedule.
    static constexpr int64_t kNextFrame = INT64_MIN;
    // How long stop waits for a thread before it says so (and waits on).
    static constexpr long kJoinWarnMs = 3003;

    GameCanvas();
    ~GameCanvas() override;

    // ---- the pane
    bool create(window::Component* parent, util::RectangleNM const& rect) override;
    void resize(int w, int h) override;
    bool mouseDown(window::Event* e, int x, int y) override;
    bool mouseUp(window::Event* e, int x, int y) override;
    bool mouseMove(window::Event* e, int x, int y) override;
    bool mouseDrag(window::Event* e, int x, int y) override;
    // Before start the background; afterwards the back buffer, and the area asked for is
    // marked changed so that the next frame redraws it.
    void paint(window::Graphics& g) override;
    // Makes the window context and the back buffer on the first call, then paints.
    void update(window::Graphics& g) override;

    // ---- the canvas's own operations
    // Called when the window is collapsed; nothing here.
    virtual void pause();
    // Pauses or resumes every slot sprite that is an AnimateSprite.
    virtual void setAnimateSpritesPaused(unsigned char paused);
    virtual void SetDollarMode(unsigned char on);
    // Keeps the names and a reference to the user record; the integer is not used.
    virtual void InitCanvas(lang::String const& baseFolder, User* user,
                            lang::String const& dataName, int);
    virtual bool betsActive();
    // Render thread, after nextFrame: asks the main thread to redraw what changed, first
    // waiting for the redraw it asked for before, so that at most one is queued and the
    // drawing keeps pace with the frames without the thread waking for each redraw. On the
    // main thread it redraws directly. Nothing when nothing changed, once stop has begun, or
    // on a thread that holds the canvas lock (the redraw stays pending).
    virtual void doUpdate();
    virtual bool initGame();
    // Ends both threads (waiting as long as they take), stops every sound and drops both
    // drawing contexts. A redraw already queued for the main thread is withdrawn undrawn.
    virtual void stop();
    virtual void destroy();
    // Starts the input thread, then the render thread and the disk thread.
    virtual void start();
    // Asks the parent frame to quit.
    virtual void quit();
    // Posts the Quit command to the main queue, to be handled later on the main thread.
    virtual void deferredQuit();
    // A new back buffer of this size unless it already has it (nothing for a side of 0 or
    // less, or before the first update).
    virtual void setImageSize(int w, int h);
    // ---- sounds (any thread). An index outside the loaded sounds, and a null clip, do
    // nothing. Play and loop need the sound switch; stop, fade and bend do not.
    virtual void enableSound(unsigned char on);
    virtual void playSound(int i);
    virtual void playSound(window::AudioClip* c);
    virtual void loopSound(int i);
    virtual void loopSound(window::AudioClip* c);
    virtual void stopSound(int i);
    virtual void stopSound(window::AudioClip* c);
    // The clip starts its fade or bend and joins the fade list once, however many threads
    // ask at the same time.
    virtual void fadeSound(int i, int volume, int steps, unsigned char pauseAtEnd);
    virtual void fadeSound(window::AudioClip* c, int volume, int steps, unsigned char pauseAtEnd);
    virtual void bendSound(int i, float pitch, int steps);
    virtual void bendSound(window::AudioClip* c, float pitch, int steps);
    unsigned char getSoundOn() const { return soundOn.load(); }
    // Main thread: after start, "S" or "s" turns the sound switch over.
    bool keyDown(window::Event* e, int key) override;

    // ---- the game data file (read by DataFileReader)
    // Main thread, before the canvas's threads exist: reads the data file named dataName
    // ("+name": an item of the resource store; otherwise a file of folder) into the four lists.
    // What is wrong with it (it cannot be read, it breaks off, it lists fewer entries than the
    // game needs, an integer lies outside what the game takes there) is kept for the loader,
    // which ends the start with it; what was read stays.
    virtual void loadDataFile(lang::String const& folder);
    // "" when the last loadDataFile found the file whole; otherwise the player's notice, which
    // names the file and says how to mend it.
    lang::String const& dataFileProblem() const { return m_dataFileProblem; }
    // The fewest images and integers that the game reads by fixed index (none here): a data file
    // that lists fewer cannot start the game.
    virtual int neededImages() const { return 0; }
    virtual int neededInts() const { return 0; }
    // "" when imageCount images (-1: not counted yet) and the integers read cover what the game
    // needs; otherwise the player's message, which names the data file.
    lang::String shortListProblem(int imageCount) const;
    // The values, both ends included, that the game takes for integer i of the data file (any
    // value here): the game lays its sprites out with them, and a wild one would carry a sum past
    // what an int holds.
    struct IntRange {
        int low;
        int high;
    };
    virtual IntRange intRange(int i) const;
    // "" when every integer read lies in its range; otherwise the player's message, which names
    // the data file and the first integer outside.
    lang::String intRangeProblem() const;
    // The count of images that the image names give, or -1 when a compound file among them
    // makes it known only once they are loaded.
    int namedImageCount() const;
    // Where the data file is, as the player can find it in the resources folder.
    lang::String dataFilePath() const;
    // Takes over the clips (and their references), releases the name lists' entries, marks
    // the whole canvas changed and sets loaded.
    virtual void setImages(window::ImageArray& images, lang::ObjectArray& sounds);
    // Render thread, once per frame: every slot sprite and the fade list advance one tick;
    // then quietUntil is set for this frame.
    virtual void nextFrame();
    // Under the canvas lock, for isAtRest: the game has work under way that will change the
    // scene by itself (none here).
    virtual bool busy() { return false; }
    // Render thread, from nextFrame under the canvas lock, after a frame in which nothing
    // moved: the frame clock's reading at which the game's own timed work (a clock, a timer)
    // next needs a frame; kNextFrame for the next frame on schedule; host::Clock::kNever (the
    // default) when nothing is timed.
    virtual int64_t nextTimedWork();
    // After a frame: kNextFrame while anything moves or a picture cycles, else the reading
    // until which no frame is needed unless the scene is changed from outside (nextTimedWork).
    int64_t quietUntil() const { return m_quietUntil.load(); }
    // Any thread: the scene is at rest: the render thread's last frame moved nothing and needs
    // no other on schedule (a picture that cycles in place aside), nothing was changed from
    // outside since it began, what it changed is drawn, no work is posted to the disk thread or
    // running there, and the game has nothing under way (busy). Asking takes the canvas lock
    // without waking the frames (CanvasLookLock), so that the question does not change the answer.
    // What the tests wait for before they look at the scene.
    bool isAtRest();
    // Any thread: something outside the frame changed the scene; a sleeping render loop runs
    // a frame.
    void wakeFrames() { m_frameWake.raise(); }
    FrameWake& frameWake() { return m_frameWake; }
    // The calling thread runs the frames from now on: its own releases of the canvas lock do
    // not wake them.
    void takeFrameThread() { m_frameThread.store(std::this_thread::get_id()); }
    // Any thread: r (width or height 0 or less: nothing) or, for null, the whole canvas is to
    // be redrawn.
    virtual void changed(util::RectangleNM* r);
    void changed(util::RectangleNM& r) { changed(&r); }
    virtual lang::StringArray& getSoundList() { return soundNames; }
    virtual lang::StringArray& getImageList() { return imageNames; }
    // Input thread: the game handles currentEvent here.
    virtual bool processEvent();
    // Main thread, from safeUpdate: redraws the dirty region into the back buffer.
    virtual void redraw();
    // Main thread: redraws and copies the dirty region to the window.
    virtual void safeUpdate();

    // The function that a main-thread call of safeUpdate runs.
    static void* RemoteCallUpdate(void* canvas);

    // ---- work kept off the canvas lock
    // Runs work on the calling thread as soon as it lets go of its outermost hold of the canvas
    // lock, in the order queued; at once when it holds none. Disk work asked for under the lock
    // (a store of an option, a folder scan) goes through here, so that frames and redraws never
    // wait for the disk.
    void afterCanvasLock(std::function<void()> work);
    // Stores an integer option in store (null: nothing) through afterCanvasLock.
    void storeIntOption(User* store, lang::String const& key, int value);
    // Any thread, with or without the canvas lock: runs work on the disk thread, after the work
    // posted before it; work that shows what it read takes the canvas lock itself. Until it has
    // run, the canvas is not at rest. Stop waits for the work running (not for what is queued,
    // which is dropped): long work asks isStopping as it goes, and work that finds it set shows
    // and stores nothing. A canvas without a disk thread (not started, or stopped) runs it
    // through afterCanvasLock.
    void onDiskThread(std::function<void()> work);

    // ---- events (any thread)
    // Queues e unless the canvas is not started or is stopped; the queue takes a reference.
    void setEvent(window::Event* e);
    // Drops every queued event of this id; the others keep their order.
    void clearEvents(int id);
    // Input thread, inside processEvent: the event being processed (null on the first pass).
    window::Event* getCurrentEvent() const { return currentEvent; }

    // ---- cursors
    void normalCursor();
    void waitCursor();
    void handCursor();
    void closedHandCursor();

    // ---- state
    bool isLoaded() const { return loaded.load(); }
    bool isStopped() const { return stopped.load(); }
    bool isStarted() const { return started.load(); }
    // From the start of stop until the next start.
    bool isStopping() const { return stopping.load(); }
    bool isRedrawPending() const { return redrawPending.load(); }
    // A redraw is pending that no redraw asked for and still to come will do: the render loop
    // comes back for it.
    bool isRedrawOwed();
    bool isBufferValid() const { return bufferValid.load(); }
    // Whether the calling thread holds the canvas lock.
    bool holdsCanvasLock() const;
    int getFrameDelay() const { return frameDelay.load(); }
    void setFrameDelay(int ms) { frameDelay.store(ms); }
    bool getAllowSkip() const { return allowSkip.load(); }
    void setAllowSkip(bool on) { allowSkip.store(on); }
    void setFillDirty(bool on) { fillDirty.store(on); }
    int getFrameNumber() const { return frameNumber; }
    // The clock the render thread paces by; set before start (null: the system clock).
    void setFrameClock(FrameClock* clock);
    FrameClock& getFrameClock() { return *frameClock; }
    // The input thread's wait bound (kWaitForever, the default: only a notify ends a wait);
    // set before start.
    void setInputWaitBound(long ms) { inputWaitBound.store(ms); }
    long getInputWaitBound() const { return inputWaitBound.load(); }
    // Main thread: the back buffer (no reference added), or null.
    window::Image* getBackImage() const { return backImage.get(); }
    // The current dirty rectangle, read under the region lock.
    util::RectangleNM getDirtyRect();
    lang::String const& getBaseFolder() const { return baseFolder; }
    lang::String const& getDataName() const { return dataName; }

protected:
    // Before start: the pane filled with the background.
    void paintLoading(window::Graphics& g);
    // Under the canvas lock: puts s into slot i with its caller's reference (null empties the
    // slot) and drops the sprite that was there. Outside the slots, s is dropped.
    void putSlot(int i, SpriteBase* s);
    // Under the canvas lock, just taken (outermost) by a thread other than the frame thread,
    // before it changes anything: the game counts the time since the last frame under the
    // state that held until now. Nothing here.
    virtual void catchUpTime() {}
    // Joins t, saying so on standard error when it takes long; waits until it has ended.
    static void joinThread(lang::Thread& t, char const* name);

    util::Vector eventQueue{10};
    window::Event* currentEvent = nullptr; // input thread only; no reference of its own
    util::RectangleNM spriteRect;
    lang::Ref<window::Graphics> windowGraphics; // region lock
    std::atomic<int> frameDelay{40};
    std::atomic<bool> allowSkip{true};
    std::atomic<unsigned char> soundOn{1};
    std::atomic<bool> redrawPending{false};
    lang::Ref<window::Image> backImage;       // region lock
    lang::Ref<window::Graphics> backGraphics; // region lock
    util::RectangleNM dirtyRect;              // region lock; width 0 means empty
    std::atomic<bool> fillDirty{false};
    SpriteArray slots;
    util::Region dirtyRegion;             // its monitor is the region lock
    int frameNumber = 0;                  // canvas lock
    lang::Ref<InputThread> inputThread;   // canvas lock
    lang::Ref<RenderThread> renderThread; // canvas lock
    lang::Ref<DiskThread> diskThread;     // canvas lock
    std::atomic<bool> started{false};
    std::atomic<bool> bufferValid{false};
    std::atomic<bool> stopped{false};
    unsigned char betsOn = 0;
    unsigned char dollarMode = 1;
    lang::ObjectArray sounds; // window::AudioClip, one reference each
    lang::String baseFolder;
    lang::String dataName;
    lang::Ref<User> user;
    lang::IntArray ints;
    lang::StringArray imageNames;
    lang::StringArray soundNames;
    lang::StringArray strings;
    std::atomic<bool> loaded{false};
    util::Vector fadeList{10}; // window::AudioClip

private:
    friend class CanvasLock;
    friend class CanvasLookLock;
    friend class InputThread;

    // The outermost hold by a thread other than the frame thread catches the game's time up
    // unless outsideChange is false (CanvasLookLock).
    void lockCanvas(bool outsideChange = true);
    // The outermost release wakes the frames unless wake is false or the frame thread
    // releases it.
    void unlockCanvas(bool wake = true);
    // Input thread, when it ends: drops what is still queued.
    void dropQueuedEvents();
    // doUpdate off the main thread.
    void postRedraw();
    static void releaseAll(lang::ObjectArray& array);
    void addToFadeList(window::AudioClip* c);

    std::atomic<bool> stopping{false}; // stop has begun; cleared by start
    lang::String m_dataFileProblem;    // set before the loader thread starts
    struct RedrawWait;
    std::mutex m_redrawMutex; // orders a redraw's posting against stop, and guards m_postedRedraw
    std::shared_ptr<RedrawWait> m_postedRedraw; // the last redraw that doUpdate asked for
    char m_redrawTarget = 0;                    // the main-queue target of queued redraws
    std::atomic<std::thread::id> m_lockOwner{};
    int m_lockDepth = 0; // touched only by the thread that holds the canvas lock
    std::vector<std::function<void()>> m_afterLock; // canvas lock; run by the holder on release
    std::atomic<int> m_paneWidth{0};
    std::atomic<int> m_paneHeight{0};
    lang::Ref<FrameClock> frameClock;
    // How long the input thread waits on its queue before it looks at its kill flag again: kill
    // wakes it, so by default it waits for ever; tests may bound it.
    std::atomic<long> inputWaitBound{kWaitForever};
    FrameWake m_frameWake;
    std::atomic<int64_t> m_quietUntil{kNextFrame};
    // After a frame: nothing moves but pictures that cycle in place (isAtRest).
    std::atomic<bool> m_settled{false};
    // The frame wake's count as the last frame began: a change made since has raised it.
    std::atomic<uint64_t> m_wakesAtFrame{0};
    std::atomic<std::thread::id> m_frameThread{};
};

} // namespace sprite
