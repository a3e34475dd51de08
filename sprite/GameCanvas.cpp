/*
 * Keeps a game's scene: sprites in slots, a dirty rectangle and region, a back image and a window
 * graphics. A render thread drives it through nextFrame, which ticks every sprite and fading
 * sound, then doUpdate, which posts one redraw at a time to the main thread; there safeUpdate runs
 * redraw into the back image and copies the dirty part to the window. Changes from other threads
 * are made under the canvas lock, whose outermost release raises the frame wake that ends an idle
 * loop's sleep. start must come before frames run; stop sets stopping before it purges the main
 * queue, so no redraw is posted after the purge.
 */
#include "sprite/GameCanvas.h"

#include "core/HostUtil.h"
#include "core/Lock.h"
#include "host/BlockingCheck.h"
#include "host/Clock.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/PixmanRegion.h"
#include "sprite/AnimateSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/CanvasLookLock.h"
#include "sprite/DataFileReader.h"
#include "sprite/DiskThread.h"
#include "sprite/FrameClock.h"
#include "sprite/InputThread.h"
#include "sprite/MoreFrames.h"
#include "sprite/RenderThread.h"
#include "sprite/ReportedWork.h"
#include "sprite/User.h"
#include "window/AudioClip.h"
#include "window/CarbonEvent.h"
#include "window/Cursor.h"
#include "window/Event.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <memory>

namespace sprite {

// A render thread's wait for its redraw on the main thread; ended by the redraw or by its
// withdrawal.
struct GameCanvas::RedrawWait {
    // Guards begun and finished for the render thread and the main thread.
    std::mutex mutex;
    std::condition_variable done;
    bool begun = false; // the main thread has taken it up: later changes are not in its drawing
    // Set once, by the drawing or by its withdrawal; wait returns only after it.
    bool finished = false;

    // Taken up by the main thread as the posted work starts; from then on isRedrawOwed counts a
    // pending mark as needing another redraw.
    void begin() {
        std::lock_guard lock(mutex);
        begun = true;
    }
    bool hasBegun() {
        std::lock_guard lock(mutex);
        return begun;
    }

    // Notified while the mutex is held, so a waiter between its test and its sleep cannot miss it.
    void finish() {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    }
    // The predicate form also absorbs spurious wake-ups.
    void wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return finished; });
    }
};

// Starts on the shared standard clock, retained; setFrameClock may replace it.
GameCanvas::GameCanvas() : frameClock(lang::retainRef(&FrameClock::standard())) {}

// destroy stops and joins the threads before the slots are emptied, so no frame still ticks a
// sprite being released.
GameCanvas::~GameCanvas() {
    user = nullptr;
    GameCanvas::destroy();
    host::MainQueue::instance().purge(&m_redrawTarget);
    for (int i = 0; i < slots.length(); ++i) {
        // Adopting takes over the slot's reference; the slot is cleared before releasedBy runs.
        lang::Ref<SpriteBase> drop = lang::Ref<SpriteBase>::adopt(slots[i]);
        slots[i] = nullptr;
        if (drop)
            drop->releasedBy(this);
    }
    releaseAll(sounds);
    releaseAll(strings);
    releaseAll(imageNames);
    releaseAll(soundNames);
    inputThread = nullptr;
    renderThread = nullptr;
}

// Each element is cleared before its release, so the array never holds a released pointer; null
// entries are skipped.
void GameCanvas::releaseAll(lang::ObjectArray& array) {
    for (int i = 0; i < array.length(); ++i) {
        lang::Object* o = array[i];
        array[i] = nullptr;
        if (o)
            o->release();
    }
}

// ---- the canvas lock

void GameCanvas::lockCanvas(bool outsideChange) {
    // m_lockDepth is read and changed only after sync(); nested locks by the holding thread count
    // up, and only the outermost records the owner.
    sync();
    if (m_lockDepth++ > 0)
        return;
    m_lockOwner.store(std::this_thread::get_id());
    host::BlockingCheck::disallow();
    // Only an outermost lock for an outside change, taken by a thread other than the frame thread,
    // calls catchUpTime.
    if (outsideChange && m_frameThread.load() != std::this_thread::get_id())
        catchUpTime();
}

void GameCanvas::unlockCanvas(bool wake) {
    // The after-lock work is taken out while sync is still held, and runs only after unsync, so it
    // may take the lock again or block.
    bool const outermost = --m_lockDepth == 0;
    std::vector<std::function<void()>> after;
    if (outermost) {
        m_lockOwner.store(std::thread::id());
        host::BlockingCheck::allow();
        after.swap(m_afterLock);
    }
    unsync();
    // Every change of the scene is made under the canvas lock: its release is what wakes a
    // render loop that sleeps because nothing moves. The frame's own changes are its to see.
    if (outermost && wake && m_frameThread.load() != std::this_thread::get_id())
        m_frameWake.raise();
    // It runs from CanvasLock's destructor: nothing it throws may leave.
    for (auto& work : after)
        ReportedWork::run("work after the canvas lock", work);
}

// The owner is set only at the outermost lock, so any depth counts: work added at depth two waits
// until depth returns to zero; without the lock it runs at once on the calling thread.
void GameCanvas::afterCanvasLock(std::function<void()> work) {
    if (!holdsCanvasLock()) {
        work();
        return;
    }
    m_afterLock.push_back(std::move(work));
}

// A null store does nothing; the lambda retains the store and copies the key, so both last until
// the work runs.
void GameCanvas::storeIntOption(User* store, lang::String const& key, int value) {
    if (!store)
        return;
    afterCanvasLock(
        [keep = lang::retainRef(store), key, value] { keep->setIntOption(key, value); });
}

void GameCanvas::onDiskThread(std::function<void()> work) {
    // A reference of its own keeps the disk thread alive even if stop moves it out; without one,
    // before start or after stop, the work runs after the lock instead.
    lang::Ref<DiskThread> disk = underCanvasLock(*this, [this] { return diskThread; });
    if (disk)
        disk->post(std::move(work));
    else
        afterCanvasLock(std::move(work));
}

bool GameCanvas::holdsCanvasLock() const {
    return m_lockOwner.load() == std::this_thread::get_id();
}

// ---- the slots

void GameCanvas::putSlot(int i, SpriteBase* s) {
    // Adopted first, so an index out of range still releases the caller's reference. Putting a
    // sprite into the slot that already holds it gives releasedBy, then heldBy.
    lang::Ref<SpriteBase> sprite = lang::Ref<SpriteBase>::adopt(s);
    if (i < 0 || i >= slots.length())
        return;
    CanvasLock lock(*this);
    lang::Ref<SpriteBase> old = lang::Ref<SpriteBase>::adopt(slots[i]);
    if (old)
        old->releasedBy(this);
    if (sprite)
        sprite->heldBy(this);
    // The slot takes over the reference.
    slots[i] = sprite.detach();
}

// ---- the pane

bool GameCanvas::create(window::Component* parent, util::RectangleNM const& rect) {
    bool const made = Component::create(parent, rect);
    // Stored atomically for threads that read the pane size.
    m_paneWidth.store(rect.width);
    m_paneHeight.store(rect.height);
    return made;
}

void GameCanvas::resize(int w, int h) {
    Component::resize(w, h);
    m_paneWidth.store(w);
    m_paneHeight.store(h);
    // Builds a new back image only when the size changed, which marks the whole pane dirty.
    setImageSize(w, h);
}

void GameCanvas::update(window::Graphics& g) {
    TESS_ASSERT_MAIN_THREAD();
    bool needBuffer = false;
    {
        lang::Lock region(dirtyRegion, 1);
        // Made lazily on the main thread; setImageSize does nothing until it exists.
        if (!windowGraphics)
            windowGraphics = lang::adoptRef(getGraphics());
        needBuffer = !backImage;
    }
    // Decided under the dirty-region monitor, built after it is left.
    if (needBuffer)
        setImageSize(m_paneWidth.load(), m_paneHeight.load());
    paint(g);
}

void GameCanvas::paintLoading(window::Graphics& g) {
    g.setColor(getBackground());
    g.fillRect(0, 0, m_paneWidth.load(), m_paneHeight.load());
}

void GameCanvas::paint(window::Graphics& g) {
    TESS_ASSERT_MAIN_THREAD();
    // Before start only the background is painted.
    if (!started.load()) {
        paintLoading(g);
        return;
    }
    lang::Lock region(dirtyRegion, 1);
    if (bufferValid.load() && backImage)
        g.drawImage(*backImage, 0, 0);
    util::RectangleNM asked = g.getClipBounds();
    // The clip asked for is marked dirty, so the next redraw repaints that area and an idle loop
    // wakes; an empty clip is ignored.
    changed(&asked);
}

void GameCanvas::setImageSize(int w, int h) {
    // Does nothing for a size of zero or less, before the window graphics exists, or for the same
    // size.
    if (w <= 0 || h <= 0)
        return;
    lang::Lock region(dirtyRegion, 1);
    if (!windowGraphics)
        return;
    if (backImage && backImage->getWidth() == w && backImage->getHeight() == h)
        return;
    backGraphics = nullptr;
    if (backImage)
        backImage->flush();
    backImage = nullptr;
    // Stays false until safeUpdate has drawn into the new image, so paint does not copy it
    // meanwhile.
    bufferValid.store(false);
    backImage = lang::adoptRef(new window::Image(w, h, 2, 1));
    // The new pixels hold nothing yet: the first frame redraws all of them.
    changed(nullptr);
}

// ---- set-up and lifecycle

void GameCanvas::pause() {}

void GameCanvas::setAnimateSpritesPaused(unsigned char paused) {
    // Under the canvas lock the slots cannot change while they are walked; the typeof test comes
    // before each cast.
    CanvasLock lock(*this);
    for (int i = 0; i < slots.length(); ++i) {
        SpriteBase* s = slots[i];
        if (s && s->typeof("AnimateSprite"))
            static_cast<AnimateSprite*>(s)->setPaused(paused);
    }
}

void GameCanvas::SetDollarMode(unsigned char on) {
    dollarMode = on;
}

void GameCanvas::InitCanvas(lang::String const& folder, User* u, lang::String const& name, int) {
    baseFolder = folder;
    dataName = name;
    // The unnamed int is not used.
    user = lang::retainRef(u);
}

bool GameCanvas::betsActive() {
    return betsOn != 0;
}

bool GameCanvas::initGame() {
    return true;
}

void GameCanvas::setImages(window::ImageArray&, lang::ObjectArray& clips) {
    // The image array is not used; the whole pane is marked dirty.
    changed(nullptr);
    {
        CanvasLock lock(*this);
        releaseAll(sounds);
        sounds.setSize(clips.length());
        for (int i = 0; i < clips.length(); ++i)
            sounds[i] = clips[i];
    }
    releaseAll(imageNames);
    releaseAll(soundNames);
    // Set last, after the sounds and name lists.
    loaded.store(true);
}

void GameCanvas::setFrameClock(FrameClock* clock) {
    // A null clock restores the standard one.
    frameClock = lang::retainRef(clock ? clock : &FrameClock::standard());
}

void GameCanvas::start() {
    CanvasLock lock(*this);
    started.store(true);
    {
        std::lock_guard guard(m_redrawMutex);
        // Cleared under m_redrawMutex, the mutex under which postRedraw tests it.
        stopping.store(false);
    }
    // Threads are made only when absent, so a second start keeps the running ones.
    if (!inputThread)
        inputThread = lang::adoptRef(new InputThread(*this));
    if (!renderThread)
        renderThread = lang::adoptRef(new RenderThread(*this));
    if (!diskThread)
        diskThread = lang::adoptRef(new DiskThread);
    stopped.store(false);
    repaint();
}

void GameCanvas::stop() {
    // From here on doUpdate makes no main-thread call, and a redraw already queued is dropped
    // undrawn, which releases the render thread waiting for it.
    {
        std::lock_guard guard(m_redrawMutex);
        stopping.store(true);
    }
    host::MainQueue::instance().purge(&m_redrawTarget);

    lang::Ref<InputThread> input;
    lang::Ref<RenderThread> render;
    lang::Ref<DiskThread> disk;
    {
        // Threads are moved out and killed under the lock, and joined only after it is left.
        CanvasLock lock(*this);
        input = std::move(inputThread);
        render = std::move(renderThread);
        disk = std::move(diskThread);
        if (input)
            input->kill();
        if (render)
            render->kill();
        if (disk)
            disk->kill();
        for (int i = 0; i < sounds.length(); ++i)
            stopSound(i);
        stopped.store(true);
    }
    if (input)
        joinThread(*input, "input");
    if (render) {
        joinThread(*render, "render");
        // Cleared only after the render thread has ended.
        m_frameThread.store(std::thread::id()); // a later thread may reuse its id
    }
    // Its work in progress may wait for the canvas lock, which nothing holds here.
    if (disk)
        joinThread(*disk, "disk");
    {
        std::lock_guard guard(m_redrawMutex);
        m_postedRedraw.reset(); // withdrawn above, or drawn
    }
    dropQueuedEvents();

    lang::Ref<window::Graphics> window;
    lang::Ref<window::Graphics> back;
    {
        // Moved out under the monitor, disposed after it is left.
        lang::Lock region(dirtyRegion, 1);
        window = std::move(windowGraphics);
        back = std::move(backGraphics);
    }
    if (window)
        window->dispose();
    if (back)
        back->dispose();
}

void GameCanvas::joinThread(lang::Thread& t, char const* name) {
    // After the first timeout it prints once, then waits in steps of kJoinWarnMs with no limit.
    t.join(kJoinWarnMs);
    if (!t.isActive())
        return;
    // No thread may outlive the canvas: say so, and wait on.
    std::fprintf(stderr, "Tessaloon: the canvas's %s thread has not ended after %ld ms; waiting\n",
                 name, kJoinWarnMs);
    while (t.isActive())
        t.join(kJoinWarnMs);
}

void GameCanvas::destroy() {
    // stop runs only if the canvas has not stopped already.
    if (!stopped.load())
        stop();
    for (int i = 0; i < sounds.length(); ++i)
        if (auto* clip = static_cast<window::AudioClip*>(sounds[i]))
            clip->unload();
    lang::Lock region(dirtyRegion, 1);
    if (backImage)
        backImage->flush();
    backImage = nullptr;
}

void GameCanvas::quit() {
    window::Component* parent = getParent();
    // Only a parent that is a Frame is asked to quit.
    if (parent && parent->typeof("Frame"))
        static_cast<window::Frame*>(parent)->quit();
}

// Posts a quit command to this canvas instead of quitting within the caller.
void GameCanvas::deferredQuit() {
    auto e = std::make_shared<window::CarbonEvent>(window::kEventClassCommand,
                                                   window::kEventCommandProcess);
    e->setInt(window::kEventParamDirectObject, int64_t(window::kHICommandQuit));
    e->setPostTarget(this);
    postEvent(e);
}

// ---- sounds

void GameCanvas::enableSound(unsigned char on) {
    soundOn.store(on);
    // Turning sound off stops every clip; turning it on starts none.
    if (!on)
        for (int i = 0; i < sounds.length(); ++i)
            stopSound(i);
}

void GameCanvas::playSound(int i) {
    // An index outside the sound list is ignored, here and in the other index forms.
    if (i >= 0 && i < sounds.length())
        playSound(static_cast<window::AudioClip*>(sounds[i]));
}

void GameCanvas::playSound(window::AudioClip* c) {
    if (c && soundOn.load())
        c->play();
}

void GameCanvas::loopSound(int i) {
    if (i >= 0 && i < sounds.length())
        loopSound(static_cast<window::AudioClip*>(sounds[i]));
}

void GameCanvas::loopSound(window::AudioClip* c) {
    if (c && soundOn.load())
        c->loop();
}

void GameCanvas::stopSound(int i) {
    if (i >= 0 && i < sounds.length())
        stopSound(static_cast<window::AudioClip*>(sounds[i]));
}

void GameCanvas::stopSound(window::AudioClip* c) {
    if (c)
        c->stop();
}

void GameCanvas::fadeSound(int i, int volume, int steps, unsigned char pauseAtEnd) {
    if (i >= 0 && i < sounds.length())
        fadeSound(static_cast<window::AudioClip*>(sounds[i]), volume, steps, pauseAtEnd);
}

void GameCanvas::fadeSound(window::AudioClip* c, int volume, int steps, unsigned char pauseAtEnd) {
    if (!c)
        return;
    c->fade(volume, steps, pauseAtEnd);
    // Listed so that nextFrame steps the fade each frame.
    addToFadeList(c);
}

void GameCanvas::bendSound(int i, float pitch, int steps) {
    if (i >= 0 && i < sounds.length())
        bendSound(static_cast<window::AudioClip*>(sounds[i]), pitch, steps);
}

void GameCanvas::bendSound(window::AudioClip* c, float pitch, int steps) {
    if (!c)
        return;
    c->bend(pitch, steps);
    addToFadeList(c);
}

void GameCanvas::addToFadeList(window::AudioClip* c) {
    // The test and the append under one hold of the monitor: two threads fading the same
    // clip at once list it once.
    {
        lang::Lock fades(fadeList, 1);
        if (!fadeList.contains(c))
            fadeList.addElement(c);
    }
    // The frames step the fade: a render loop asleep wakes for it.
    m_frameWake.raise();
}

bool GameCanvas::keyDown(window::Event*, int key) {
    // Only S or s, and only after start; true says the key was handled.
    if (!started.load() || (key != 'S' && key != 's'))
        return false;
    enableSound(!soundOn.load());
    return true;
}

// ---- the game data file

void GameCanvas::loadDataFile(lang::String const& folder) {
    // Cleared first; the first non-empty problem is kept, in the order read, short lists, integer
    // ranges. An empty string means none.
    loaded.store(false);
    lang::String problem =
        DataFileReader::read(dataName, folder, imageNames, soundNames, ints, strings);
    if (problem.length() == 0)
        problem = shortListProblem(namedImageCount());
    if (problem.length() == 0)
        problem = intRangeProblem();
    m_dataFileProblem = problem;
}

int GameCanvas::namedImageCount() const {
    // Any name ending in .bin gives -1, which makes shortListProblem skip the image count. Five
    // names, none .bin, gives 5.
    for (int i = 0; i < imageNames.length(); ++i)
        if (imageNames.at(i) && imageNames.at(i)->endsWith(".bin"))
            return -1;
    return imageNames.length();
}

lang::String GameCanvas::shortListProblem(int imageCount) const {
    lang::String what;
    int need = 0;
    int have = 0;
    // Integers are checked first: with 10 integers where 12 are needed, the notice says "holds 10
    // integers where the game needs 12".
    if (ints.length() < neededInts()) {
        what = " integers";
        need = neededInts();
        have = ints.length();
    } else if (imageCount >= 0 && imageCount < neededImages()) {
        what = " images";
        need = neededImages();
        have = imageCount;
    } else {
        return lang::String();
    }
    lang::String const wrong = lang::String("holds ") + have + what + " where the game needs " +
                               need + "; it is damaged or belongs to another version";
    return DataFileReader::notice(dataFilePath(), wrong);
}

GameCanvas::IntRange GameCanvas::intRange(int) const {
    // Accepts every int, so no value fails here.
    return {INT_MIN, INT_MAX};
}

lang::String GameCanvas::intRangeProblem() const {
    // Only the first value out of its range is reported.
    for (int i = 0; i < ints.length(); ++i) {
        IntRange const r = intRange(i);
        if (ints[i] >= r.low && ints[i] <= r.high)
            continue;
        lang::String const wrong = lang::String("holds ") + ints[i] + " as integer " + i +
                                   ", where the game takes " + r.low + " to " + r.high +
                                   "; it is damaged or belongs to another version";
        return DataFileReader::notice(dataFilePath(), wrong);
    }
    return lang::String();
}

lang::String GameCanvas::dataFilePath() const {
    return DataFileReader::pathOf(dataName, baseFolder);
}

// ---- frames and redraw

void GameCanvas::nextFrame() {
    CanvasLock lock(*this);
    // The wake count at the start of the frame: isAtRest compares it to tell whether a change came
    // since.
    m_wakesAtFrame.store(m_frameWake.count());
    bool moving = false;  // something goes on by itself in the next frame
    bool cycling = false; // a picture cycles in place, and needs the next frame too
    {
        lang::Lock region(dirtyRegion, 1);
        MoreFrames::Collector more;
        for (int i = 0; i < slots.length(); ++i) {
            // Held while it ticks: a receiver of its notification may empty or replace the slot.
            lang::Ref<SpriteBase> sprite = lang::retainRef(static_cast<SpriteBase*>(slots[i]));
            if (!sprite)
                continue;
            // Reset for each sprite, so one sprite's rectangle never adds to another's.
            spriteRect.reshape(0, 0, 0, 0);
            if (!sprite->nextFrame(frameNumber, spriteRect, dirtyRegion))
                continue;
            // Any sprite that reports a change asks for a redraw, even with an empty rectangle.
            redrawPending.store(true);
            if (spriteRect.isEmpty())
                continue;
            if (dirtyRect.width <= 0)
                dirtyRect = spriteRect;
            else
                dirtyRect.add(spriteRect);
        }
        if (fadeList.size() > 0) {
            lang::Lock fades(fadeList, 1);
            // Walked from the end, so removing a finished clip skips none.
            for (int i = fadeList.size() - 1; i >= 0; --i) {
                auto* clip = static_cast<window::AudioClip*>(fadeList.elementAtUnsafe(i));
                if (clip && !clip->nextFrame(frameNumber))
                    fadeList.removeElementAt(i);
            }
            moving = moving || fadeList.size() > 0;
        }
        moving = moving || more.moved();
        cycling = more.asked();
    }
    // Raised after the loop, so every sprite and clip of this frame saw the same number.
    ++frameNumber;
    // What changed in this frame is drawn after it; only what goes on by itself (a sprite that
    // asked, a fading sound) or timed work needs another.
    int64_t const timed = moving ? kNextFrame : nextTimedWork();
    // Settled when nothing needs the very next frame; cycling pictures keep the loop ticking
    // without making the scene unsettled.
    m_settled.store(timed != kNextFrame);
    m_quietUntil.store(cycling ? kNextFrame : timed);
}

int64_t GameCanvas::nextTimedWork() {
    // No timed work by default.
    return host::Clock::kNever;
}

bool GameCanvas::isAtRest() {
    CanvasLookLock lock(*this);
    // Disk work still to show what it read will change the scene.
    bool const reading = diskThread && diskThread->hasWork();
    // At rest only when all hold: settled, no wake raised since the frame began, no redraw
    // pending, no disk work, not busy.
    return m_settled.load() && m_wakesAtFrame.load() == m_frameWake.count() &&
           !redrawPending.load() && !reading && !busy();
}

void GameCanvas::doUpdate() {
    // Nothing pending, or stopping, means no drawing at all.
    if (!redrawPending.load() || stopping.load())
        return;
    if (holdsCanvasLock()) {
        // Waiting for the main thread here could deadlock it; the redraw waits a frame.
        std::fprintf(stderr, "Tessaloon: a redraw was asked for under the canvas lock; it "
                             "waits for the next frame\n");
        return;
    }
    // The main thread draws at once; any other thread posts.
    if (host::MainThread::isCurrent()) {
        safeUpdate();
        return;
    }
    postRedraw();
}

void GameCanvas::postRedraw() {
    std::shared_ptr<RedrawWait> before;
    {
        std::lock_guard guard(m_redrawMutex);
        // Taken out under the mutex, waited for outside it, so the main thread can finish it
        // meanwhile; a render thread stays at most one redraw ahead.
        before = std::move(m_postedRedraw);
    }
    if (before) {
        TESS_ASSERT_WAIT_ALLOWED();
        before->wait(); // drawn by now, mostly; stop withdraws it otherwise
    }
    auto wait = std::make_shared<RedrawWait>();
    std::lock_guard guard(m_redrawMutex);
    // Tested under the mutex that stop sets it under, so no redraw is posted after stop's purge.
    if (stopping.load())
        return;
    auto run = [this, wait] {
        // Finished after the drawing, which clears the pending mark first.
        struct Finish {
            RedrawWait& w;
            // Runs even when safeUpdate throws, so the render thread's wait always ends.
            ~Finish() { w.finish(); }
        } finish{*wait};
        wait->begin();
        if (!stopping.load())
            safeUpdate();
    };
    // The last callback finishes the wait when the queue withdraws the redraw undrawn.
    host::MainQueue::instance().post(&m_redrawTarget, run, [wait] { wait->finish(); });
    m_postedRedraw = std::move(wait);
}

// Example: a posted redraw not yet begun will include the pending change, so the answer is false;
// once begun, true.
bool GameCanvas::isRedrawOwed() {
    if (!redrawPending.load())
        return false;
    std::lock_guard guard(m_redrawMutex);
    // A posted redraw draws what is pending when it runs: once it has begun, a change made
    // since (a frame whose drawing was skipped or put off) waits for another.
    return !m_postedRedraw || m_postedRedraw->hasBegun();
}

void* GameCanvas::RemoteCallUpdate(void* canvas) {
    // Calls into the main-thread drawing through a plain pointer.
    static_cast<GameCanvas*>(canvas)->safeUpdate();
    return nullptr;
}

void GameCanvas::safeUpdate() {
    TESS_ASSERT_MAIN_THREAD();
    if (redrawPending.load() && backImage) {
        CanvasLookLock lock(*this);
        lang::Lock region(dirtyRegion, 1);
        if (!windowGraphics)
            return;
        // The window's clip is the dirty region as it was before redraw resets it.
        lang::Ref<window::Graphics> g = lang::adoptRef(windowGraphics->create());
        // The clip is taken before redraw resets the dirty region.
        g->clipRgn(dirtyRegion);
        redraw();
        if (backImage)
            g->drawImage(*backImage, 0, 0);
        g->dispose();
    }
    // Set even when nothing was pending, so paint copies the buffer from then on.
    bufferValid.store(true);
}

void GameCanvas::redraw() {
    CanvasLock lock(*this);
    lang::Lock region(dirtyRegion, 1);
    // Cleared first, under both locks, so a change made after this marks the canvas again.
    redrawPending.store(false);
    if (!backImage)
        return;
    if (!backGraphics)
        backGraphics = lang::adoptRef(backImage->getGraphics());
    lang::Ref<window::Graphics> g = lang::adoptRef(backGraphics->create());
    g->setColor(getBackground());
    if (dirtyRect.width > 0) {
        g->clipRect(dirtyRect.x, dirtyRect.y, dirtyRect.width, dirtyRect.height);
        g->clipRgn(dirtyRegion);
        // The region's own rectangles: filling the whole dirty rectangle would change pixels
        // outside the region that no sprite redraws.
        if (fillDirty.load() && dirtyRegion.getHandle())
            for (host::PixmanRegion::Box const& b : dirtyRegion.getHandle()->boxes())
                g->fillRect(b.left, b.top, b.right - b.left, b.bottom - b.top);
    }
    // Drawn in slot order, so later slots cover earlier ones; sprites outside the dirty region are
    // not drawn.
    for (int i = 0; i < slots.length(); ++i) {
        lang::Ref<SpriteBase> sprite = lang::retainRef(static_cast<SpriteBase*>(slots[i]));
        if (sprite && dirtyRegion.inRegion(*sprite->getBounding()))
            sprite->drawSprite(*g);
    }
    // Reset only after every sprite is drawn.
    dirtyRect.reshape(0, 0, 0, 0);
    dirtyRegion.reset();
    g->dispose();
}

void GameCanvas::changed(util::RectangleNM* r) {
    // A rectangle with no width or height is ignored; null marks the whole pane. Example: 10, 10,
    // 0, 5 changes nothing.
    if (r && (r->width <= 0 || r->height <= 0))
        return;
    lang::Lock region(dirtyRegion, 1);
    redrawPending.store(true);
    m_frameWake.raise();
    if (r) {
        if (dirtyRect.width <= 0)
            dirtyRect = *r;
        else
            dirtyRect.add(*r);
        // The rectangle grows as a union, while the region keeps the exact areas.
        dirtyRegion.addRect(r);
        return;
    }
    dirtyRect.reshape(0, 0, m_paneWidth.load(), m_paneHeight.load());
    dirtyRegion.reset();
    dirtyRegion.addRect(&dirtyRect);
}

util::RectangleNM GameCanvas::getDirtyRect() {
    // A copy taken under the monitor.
    lang::Lock region(dirtyRegion, 1);
    return dirtyRect;
}

// ---- events

bool GameCanvas::processEvent() {
    // Reports every event handled.
    return true;
}

bool GameCanvas::mouseDown(window::Event* e, int, int) {
    // Before start the event is not handled; afterwards it goes to the event queue.
    if (!started.load())
        return false;
    setEvent(e);
    return true;
}

bool GameCanvas::mouseUp(window::Event* e, int, int) {
    if (!started.load())
        return false;
    setEvent(e);
    return true;
}

bool GameCanvas::mouseMove(window::Event* e, int, int) {
    if (!started.load())
        return false;
    setEvent(e);
    return true;
}

bool GameCanvas::mouseDrag(window::Event* e, int, int) {
    if (!started.load())
        return false;
    setEvent(e);
    return true;
}

void GameCanvas::setEvent(window::Event* e) {
    if (!e || !started.load() || stopped.load())
        return;
    lang::Lock lock(eventQueue, 1);
    // Tested again under the queue's monitor: stop sets stopped before dropQueuedEvents, so no
    // event is added after the drop.
    if (stopped.load())
        return;
    eventQueue.addElement(e);
    // Wakes every thread waiting on the queue.
    eventQueue.notifyAll();
}

void GameCanvas::clearEvents(int id) {
    lang::Lock lock(eventQueue, 1);
    // Walked from the end, so removals skip no event.
    for (int i = eventQueue.size() - 1; i >= 0; --i) {
        auto* e = static_cast<window::Event*>(eventQueue.elementAtUnsafe(i));
        if (e && e->id == id)
            eventQueue.removeElementAt(i);
    }
}

void GameCanvas::dropQueuedEvents() {
    lang::Lock lock(eventQueue, 1);
    eventQueue.removeAllElements();
}

// ---- cursors

void GameCanvas::normalCursor() {
    // Each cursor call sets one of the shared cursors on this component.
    setCursor(&window::Cursor::normal);
}

void GameCanvas::waitCursor() {
    setCursor(&window::Cursor::wait);
}

void GameCanvas::handCursor() {
    setCursor(&window::Cursor::hand);
}

void GameCanvas::closedHandCursor() {
    setCursor(&window::Cursor::closedHand);
}

} // namespace sprite
