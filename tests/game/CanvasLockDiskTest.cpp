// The game keeps the disk off the canvas lock: the panels store their options once the lock is
// let go (a slider drag, once, when the knob is let go), and the gallery reads a category's
// folder and packs, and decodes its thumbnails, on the canvas's disk thread and shows the result
// under the lock, while the frames go on. The options live in a real store here, so that its
// commits (each one full sync of the file) can be counted, and so that a read of a saved puzzle
// can be held.

#include "core/Ref.h"
#include "game/GallerySprite.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/RestartDialog.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FrameLoop.h"
#include "sprite/User.h"
#include "tests/game/BoardTesting.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

using jigsaw::GallerySprite;
using jigsaw::JigsawCanvas;
using window::Event;

namespace {

// The real store, whose read of one saved puzzle can be held, as a slow disk holds it.
class HeldStore : public sprite::User {
public:
    bool getLargeDataOption(lang::String const& key, lang::ByteArray& data) override {
        {
            std::lock_guard hold(readLock);
            readKeys.emplace_back(key);
        }
        if (std::string(key) == heldKey) {
            reached.open();
            freed.pass(std::chrono::hours(1)); // a hang is ended by the test watchdog
        }
        return sprite::User::getLargeDataOption(key, data);
    }
    bool wasRead(std::string const& key) {
        std::lock_guard hold(readLock);
        return std::find(readKeys.begin(), readKeys.end(), key) != readKeys.end();
    }
    // Set before the canvas's threads can read it.
    std::string heldKey;
    tess_test::Gate reached, freed;

private:
    std::mutex readLock;
    std::vector<std::string> readKeys; // readLock: every saved puzzle asked for
};

// A canvas of the game whose options are the given store, not the one it is handed.
class StoredCanvas : public board_testing::MarkingCanvas {
public:
    explicit StoredCanvas(sprite::User* store) : options(store) {}
    void InitCanvas(lang::String const& folder, sprite::User*, lang::String const& name,
                    int n) override {
        JigsawCanvas::InitCanvas(folder, options, name, n);
    }

private:
    sprite::User* options; // the fixture's
};

// The shipped resources with two categories: A with one puzzle, B with two.
class CanvasLockDisk : public board_testing::Board {
protected:
    void SetUp() override {
        for (auto const& entry : std::filesystem::directory_iterator(TESS_RESOURCES_DIR))
            if (entry.path().filename() != "Puzzles")
                std::filesystem::create_symlink(entry.path(),
                                                games.path() / entry.path().filename());
        addPuzzle("A/a1.jig");
        addPuzzle("B/b1.jig");
        addPuzzle("B/b2.jig");
        resources = games.path().string();
        stored->loadOptions("Jigsaw");
        Board::SetUp();
    }
    JigsawCanvas* makeCanvas() override { return new StoredCanvas(stored.get()); }

    void addPuzzle(std::string const& name) {
        games.write("Puzzles/" + name, board_testing::packFile(board_testing::greyPack(130, 100)));
    }
    // A pack whose header reads but whose thumbnail is no picture.
    void addBrokenPuzzle(std::string const& name) {
        makepack::PackContents contents = board_testing::greyPack(130, 100);
        contents.name = "Zzz broken"; // listed last
        contents.thumbnail = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
        games.write("Puzzles/" + name, board_testing::packFile(contents));
    }
    void post(int id, int x, int y, int32_t t) {
        auto e = lang::adoptRef(new Event(nullptr, id, nullptr));
        e->x = x;
        e->y = y;
        e->time = t;
        canvas->setEvent(e.get());
    }
    // Runs the main loop until the condition, read under the canvas lock, holds.
    bool until(std::function<bool()> const& done) {
        return tess_test::pumpUntil([&] {
            canvas->changed(nullptr);
            return sprite::underCanvasLock(*canvas, done);
        });
    }
    int thumbnailCount() { return canvas->getGallery()->getThumbnailCount(); }
    // Under the canvas lock: the listed thumbnails decoded, failed, and being read.
    struct Thumbs {
        int loaded = 0, failed = 0, reading = 0;
        int settled() const { return loaded + failed; }
    };
    Thumbs thumbs() {
        return sprite::underCanvasLock(*canvas, [&] {
            Thumbs n;
            GallerySprite* gallery = canvas->getGallery();
            for (int i = 0; i < gallery->getThumbnailCount(); ++i) {
                jigsaw::ThumbnailSprite* t = gallery->getThumbnail(i);
                n.loaded += t->isImageLoaded() ? 1 : 0;
                n.failed += t->hasFailed() ? 1 : 0;
                n.reading += !t->isImageLoaded() && !t->hasFailed() && !t->needsImage() ? 1 : 0;
            }
            return n;
        });
    }

    // A press at (x, y), handled by the input thread.
    bool press(int x, int y) {
        auto e = lang::adoptRef(new Event(nullptr, Event::kMouseDown, nullptr));
        e->x = x;
        e->y = y;
        return send(e.get());
    }
    // The middle of a sprite in the canvas's coordinates, given its holder's place.
    static std::pair<int, int> middle(sprite::Sprite& holder, sprite::Sprite& s, int height) {
        return {holder.getX() + s.getX() + s.getWidth() / 2, holder.getY() + s.getY() + height / 2};
    }
    // The disk thread held until release, or the end of the hold's scope: work posted meanwhile
    // waits behind it.
    struct DiskHold {
        std::shared_ptr<tess_test::Gate> gate = std::make_shared<tess_test::Gate>();
        void release() { gate->open(); }
        ~DiskHold() { release(); }
    };
    void holdDisk(DiskHold& hold) {
        auto inside = std::make_shared<tess_test::Gate>();
        canvas->onDiskThread([inside, held = hold.gate] {
            inside->open();
            held->pass(std::chrono::hours(1)); // a hang is ended by the test watchdog
        });
        EXPECT_TRUE(inside->pass(std::chrono::hours(1)));
    }
    // Steps frames until the game is in play, or back at the gallery with its piece thread let go.
    bool playOrGiveUp() {
        return tess_test::eventually([&] {
            canvas->nextFrame();
            host::MainQueue::instance().serve();
            JigsawCanvas::StateT const s = canvas->getState();
            return (s == JigsawCanvas::kStatePlaying || s == JigsawCanvas::kStateIdle) &&
                   canvas->getPieceThread() == nullptr;
        });
    }
    // A new puzzle of A/a1.jig cut and saved in progress, as a game left half done leaves it.
    void saveInProgress() {
        canvas->setPackPath(lang::String(games.path("Puzzles/A/a1.jig").c_str()));
        canvas->setPuzzleKey("A:a1.jig");
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        jigsaw::PieceSprite::setPuzzleSize(2, 3);
        jigsaw::PieceSprite::setPieceSize(jigsaw::PieceSprite::getScaledWidth() / 3,
                                          jigsaw::PieceSprite::getScaledHeight() / 2);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        canvas->savePuzzle(false);
        lang::ByteArray record;
        ASSERT_TRUE(stored->getLargeDataOption("A:a1.jig", record));
    }

    TempFolder games;
    ScopedEnv config{"XDG_CONFIG_HOME", games.path("cfg").c_str()};
    lang::Ref<HeldStore> stored = lang::adoptRef(new HeldStore);
};

TEST_F(CanvasLockDisk, ASliderDragThroughTheInputThreadCommitsItsPositionOnce) {
    canvas->setPackPath(pack(320, 240));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    run();
    canvas->showStartDialog();
    auto* start = static_cast<jigsaw::StartDialog*>(slot(JigsawCanvas::kSlotStartDialog));
    ASSERT_TRUE(
        until([&] { return start->visible() && start->getY() == 768 - start->getHeight(); }));
    int x = 0, y = 0, knobX = 0;
    sprite::underCanvasLock(*canvas, [&] {
        sprite::Sprite* knob = start->getKnob();
        knobX = knob->getX();
        x = start->getX() + knobX + 2;
        y = start->getY() + knob->getY() + knob->getHeight() / 2;
    });
    constexpr int kSteps = 20, kStep = 4;
    uint64_t const before = stored->getCommitCount();
    post(Event::kMouseDown, x, y, 100);
    for (int i = 1; i <= kSteps; ++i)
        post(Event::kMouseDrag, x + i * kStep, y, 100 + 10 * i);
    post(Event::kMouseUp, x + kSteps * kStep, y, 400);
    int const end = knobX + kSteps * kStep;
    ASSERT_TRUE(until([&] { return !start->isDragging() && start->getKnob()->getX() == end; }));
    ASSERT_TRUE(tess_test::eventually([&] { return stored->getIntOption("PIECES", -1) == end; }));
    EXPECT_EQ(stored->getCommitCount() - before, 1u) << "one sync for the whole drag";
}

TEST_F(CanvasLockDisk, ACategoryIsReadOnTheDiskThreadAndShownOnceTheCanvasLockIsLetGo) {
    struct Case {
        char const* name;
        int category;
        // Before the lock is taken.
        std::function<void()> prepare;
        // Leads, under the canvas lock, to the category being read again.
        std::function<void()> ask;
    } const cases[] = {
        {"a press on a tab", 1, nullptr,
         [this] {
             GallerySprite* gallery = canvas->getGallery();
             sprite::ButtonSprite* tab = gallery->getTab(1);
             auto e = lang::adoptRef(new Event(nullptr, Event::kMouseDown, nullptr));
             e->x = gallery->getX() + tab->getX() + tab->getWidth() / 2;
             e->y = gallery->getY() + tab->getY() + tab->getHeight() / 2;
             gallery->mouseDown(e.get());
         }},
        {"the way back to the gallery", 0,
         [this] {
             // A second puzzle in the category shown, found when the gallery comes back.
             addPuzzle("A/a2.jig");
             canvas->showGallery();
         },
         [this] {
             // The saving notice's frames end in the way back.
             for (int i = 0; i < 100 && canvas->getState() != JigsawCanvas::kStateIdle; ++i)
                 canvas->nextFrame();
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateIdle);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stored->setIntOption("category", 0);
        build(1024, 768, {});
        GallerySprite* gallery = canvas->getGallery();
        ASSERT_EQ(gallery->getCurCategory(), 0);
        ASSERT_EQ(thumbnailCount(), 1);
        if (c.prepare)
            c.prepare();
        {
            sprite::CanvasLock lock(*canvas);
            c.ask();
            EXPECT_EQ(thumbnailCount(), 1) << "nothing shown while the lock is held";
        }
        ASSERT_TRUE(diskDone());
        EXPECT_EQ(gallery->getCurCategory(), c.category);
        EXPECT_EQ(thumbnailCount(), 2);
        EXPECT_EQ(stored->getIntOption("category", -1), c.category);
    }
}

// Thumbnails are decoded one at a time on the disk thread. One that fails, whether its picture
// does not read or its read throws what is no fault of the pack (the decoder ran out of memory),
// fails alone and is read once: the others of the page are still read.
TEST_F(CanvasLockDisk, ThumbnailsAreDecodedOneAtATimeAndOneThatFailsFailsAlone) {
    struct Case {
        char const* what;
        bool throws;
        char const* line;
    } const cases[] = {
        {"a thumbnail that is no picture", false, "a3.jig is not a picture that can be read"},
        {"a read that throws", true, "a3.jig could not be read"},
    };
    struct Hook {
        explicit Hook(bool on) {
            if (on)
                jigsaw::ThumbnailSprite::setReadHook([](jigsaw::ThumbnailSprite const& t) {
                    if (std::string(static_cast<char const*>(t.getPath())).ends_with("a3.jig"))
                        throw std::bad_alloc();
                });
        }
        ~Hook() { jigsaw::ThumbnailSprite::setReadHook(nullptr); }
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        addPuzzle("A/a2.jig");
        if (c.throws)
            addPuzzle("A/a3.jig");
        else
            addBrokenPuzzle("A/a3.jig");
        Hook const hook(c.throws);
        stored->setIntOption("category", 0);
        testing::internal::CaptureStderr();
        build(1024, 768, {});
        ASSERT_EQ(thumbnailCount(), 3);
        // The render thread's first frame may have started one already; the test steps the
        // rest, each frame inside a hold of its own, as the render thread's frames are.
        ASSERT_TRUE(diskDone());
        for (int frame = 0; frame < 10 && thumbs().settled() < 3; ++frame) {
            int const before = thumbs().settled();
            {
                sprite::CanvasLock lock(*canvas);
                canvas->nextFrame();
                canvas->nextFrame();
                EXPECT_EQ(thumbs().settled(), before) << "nothing shown while the lock is held";
                EXPECT_EQ(thumbs().reading, 1) << "one at a time";
            }
            ASSERT_TRUE(diskDone());
            EXPECT_EQ(thumbs().settled(), before + 1) << "shown once read";
            EXPECT_EQ(thumbs().reading, 0);
        }
        for (int frame = 0; frame < 5; ++frame)
            canvas->nextFrame();
        ASSERT_TRUE(diskDone());
        std::string const err = testing::internal::GetCapturedStderr();
        Thumbs const n = thumbs();
        EXPECT_EQ(n.loaded, 2);
        EXPECT_EQ(n.failed, 1);
        size_t const first = err.find(c.line);
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find(c.line, first + 1), std::string::npos)
            << "a failed thumbnail is read once";
    }
}

TEST_F(CanvasLockDisk, AThumbnailTakenOutWhileItsReadIsPendingIsReleasedByTheRead) {
    stored->setIntOption("category", 1);
    build(1024, 768, {});
    GallerySprite* gallery = canvas->getGallery();
    ASSERT_EQ(thumbnailCount(), 2);
    GallerySprite::CategoryScan other = gallery->scanCategory(0);
    lang::Ref<jigsaw::ThumbnailSprite> watched;
    ASSERT_TRUE(diskDone()) << "the first frame's read";
    {
        sprite::CanvasLock lock(*canvas);
        canvas->nextFrame();
        for (int i = 0; i < thumbnailCount() && !watched; ++i) {
            jigsaw::ThumbnailSprite* t = gallery->getThumbnail(i);
            if (!t->isImageLoaded() && !t->hasFailed() && !t->needsImage())
                watched = lang::retainRef(t);
        }
        ASSERT_TRUE(watched) << "a read pending until the lock is let go";
        gallery->showCategory(std::move(other));
        canvas->nextFrame(); // the gallery's step lets go of the thumbnails taken out
        EXPECT_EQ(gallery->getParkedCount(), 0);
        EXPECT_EQ(watched->refCount(), 2) << "the test's and the pending read's";
    }
    ASSERT_TRUE(diskDone());
    EXPECT_TRUE(watched->isImageLoaded());
    EXPECT_EQ(watched->refCount(), 1) << "the read let go of it";
    EXPECT_EQ(thumbnailCount(), 1) << "category A shown";
}

TEST_F(CanvasLockDisk, FramesGoOnWithTheOldPageWhileTheWayBackToTheGalleryReadsASlowCategory) {
    stored->setIntOption("category", 0);
    build(1024, 768, {});
    ASSERT_TRUE(diskDone());
    ASSERT_EQ(thumbnailCount(), 1);
    // A second puzzle, whose saved puzzle the scan of the way back reads from a slow disk.
    addPuzzle("A/a2.jig");
    stored->heldKey = "A:a2.jig";
    canvas->showGallery();
    for (int i = 0; i < 100 && canvas->getState() != JigsawCanvas::kStateIdle; ++i)
        canvas->nextFrame();
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateIdle);
    ASSERT_TRUE(stored->reached.pass(std::chrono::hours(1))) << "the scan reads the slow disk";
    auto frameNumber = [this] {
        return sprite::underCanvasLock(*canvas, [this] { return canvas->getFrameNumber(); });
    };
    int const frame = frameNumber();
    for (int i = 0; i < 10; ++i)
        canvas->nextFrame();
    EXPECT_GE(frameNumber(), frame + 10) << "the frames went on";
    EXPECT_EQ(thumbnailCount(), 1) << "the old page stays until the new one is read";
    EXPECT_TRUE(canvas->getGallery()->visible());
    stored->freed.open();
    ASSERT_TRUE(diskDone());
    EXPECT_EQ(thumbnailCount(), 2) << "the new page";
}

// A category read that ends after a puzzle of the page it replaces was chosen changes nothing of
// the choice: the puzzle whose start or restart panel shows is the one played and saved, under
// its own key, and a saved one resumes. The read waits behind other work on the disk thread
// while the tab and then the thumbnail of the old page are pressed.
TEST_F(CanvasLockDisk, APuzzleChosenAsAnotherCategoryIsReadIsTheOnePlayedAndSaved) {
    for (bool const saved : {false, true}) {
        SCOPED_TRACE(saved ? "a game in progress, continued" : "a new game, started");
        stored->setIntOption("category", 0);
        build(1024, 768, {});
        if (saved) {
            saveInProgress();
            build(1024, 768, {}); // the gallery reads the saved game's badge
        }
        GallerySprite* gallery = canvas->getGallery();
        ASSERT_TRUE(diskDone());
        auto const [tabX, tabY] = sprite::underCanvasLock(*canvas, [&] {
            sprite::ButtonSprite* tab = gallery->getTab(1);
            return middle(*gallery, *tab, tab->getHeight());
        });
        auto const [thumbX, thumbY] = sprite::underCanvasLock(*canvas, [&] {
            jigsaw::ThumbnailSprite* a1 = gallery->getThumbnail(0);
            EXPECT_EQ(a1->getState(), saved ? 1 : 0);
            return middle(*gallery, *a1, jigsaw::ThumbnailSprite::kPictureHeight);
        });

        DiskHold held;
        holdDisk(held);
        ASSERT_TRUE(press(tabX, tabY)) << "category B asked for";
        ASSERT_TRUE(press(thumbX, thumbY)) << "A's puzzle chosen on the page still shown";
        int const panel = saved ? JigsawCanvas::kSlotRestartDialog : JigsawCanvas::kSlotStartDialog;
        ASSERT_TRUE(sprite::underCanvasLock(*canvas, [&] { return slot(panel)->visible(); }));
        held.release();
        ASSERT_TRUE(diskDone());
        ASSERT_EQ(sprite::underCanvasLock(*canvas, [&] { return gallery->getCurCategory(); }), 1)
            << "the late read replaced the page behind the panel";

        auto const [goX, goY] = sprite::underCanvasLock(*canvas, [&] {
            sprite::Sprite* p = slot(panel);
            sprite::ButtonSprite& go =
                saved ? static_cast<jigsaw::RestartDialog*>(p)->getResumeButton()
                      : *static_cast<jigsaw::StartDialog*>(p)->getStartButton();
            return std::pair{p->getX() + go.getX() + go.getWidth() / 2,
                             p->getY() + go.getY() + go.getHeight() / 2};
        });
        ASSERT_TRUE(press(goX, goY)) << (saved ? "Continue" : "Start");
        ASSERT_TRUE(playOrGiveUp());
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying)
            << (saved ? "the saved game resumed" : "the new game cut");
        EXPECT_STREQ(static_cast<char const*>(canvas->getPuzzleKey()), "A:a1.jig");
        EXPECT_EQ(std::filesystem::path(static_cast<char const*>(canvas->getPackPath())),
                  games.path() / "Puzzles" / "A" / "a1.jig");
        if (canvas->getState() != JigsawCanvas::kStatePlaying)
            continue;
        if (saved) {
            EXPECT_EQ(canvas->getPieces().size(), 6) << "the saved game's pieces";
        }
        canvas->savePuzzle(false);
        lang::ByteArray record;
        EXPECT_TRUE(stored->getLargeDataOption("A:a1.jig", record));
        EXPECT_FALSE(stored->getLargeDataOption("B:", record)) << "no game under a key of no pack";
    }
}

// A category's read that the player's quit finds under way ends at its next pack: the quit does
// not wait for the rest of the category, and what was read shows and stores nothing.
TEST_F(CanvasLockDisk, AStopDuringACategoryReadEndsItAtItsNextPackAndKeepsEverything) {
    stored->setIntOption("category", 0);
    build(1024, 768, {});
    ASSERT_TRUE(diskDone());
    GallerySprite* gallery = canvas->getGallery();
    stored->heldKey = "B:b1.jig";
    sprite::underCanvasLock(*canvas, [&] { gallery->changeCategory(1); });
    ASSERT_TRUE(stored->reached.pass(std::chrono::hours(1))) << "the read of B's first pack";
    // Let go once the stop has begun, while it waits for the disk thread.
    std::thread disk([&] {
        tess_test::eventually([&] { return canvas->isStopping(); });
        stored->freed.open();
    });
    clock.letGo();
    canvas->stop();
    disk.join();
    EXPECT_FALSE(stored->wasRead("B:b2.jig")) << "the packs after it are not read";
    EXPECT_EQ(stored->getIntOption("category", -1), 0) << "nothing stored";
    sprite::CanvasLock lock(*canvas);
    EXPECT_EQ(gallery->getCurCategory(), 0) << "nothing shown";
    EXPECT_EQ(thumbnailCount(), 1);
}

// The game is not at rest while the disk thread has work, running or queued, or while a shown
// thumbnail of the shown gallery still needs its picture: a wait for rest would otherwise look
// at a page about to change.
TEST_F(CanvasLockDisk, TheGameIsNotAtRestWhileTheDiskHasWorkOrAShownThumbnailNeedsItsPicture) {
    stored->setIntOption("category", 0);
    build(1024, 768, {});
    frame->show(1);
    canvas->show(1);
    frame->idle(); // the back buffer that the frames draw into
    clock.setJumps(true);
    sprite::FrameLoop loop(*canvas, clock);
    loop.begin();
    auto settle = [&] {
        return tess_test::eventually([&] {
            loop.pass();
            return diskDone() && canvas->isAtRest();
        });
    };
    ASSERT_TRUE(settle()) << "the gallery with its pictures";

    DiskHold held;
    holdDisk(held);
    EXPECT_FALSE(canvas->isAtRest()) << "work running on the disk thread";
    auto ran = std::make_shared<tess_test::Gate>();
    canvas->onDiskThread([ran] { ran->open(); });
    EXPECT_FALSE(canvas->isAtRest()) << "work queued on the disk thread";
    held.release();
    ASSERT_TRUE(ran->pass(std::chrono::hours(1)));
    ASSERT_TRUE(settle());

    GallerySprite* gallery = canvas->getGallery();
    GallerySprite::CategoryScan b = gallery->scanCategory(1);
    {
        sprite::CanvasLock lock(*canvas);
        gallery->showCategory(std::move(b));
        EXPECT_TRUE(canvas->busy()) << "B's thumbnails shown without their pictures";
        gallery->show(0);
        EXPECT_FALSE(canvas->busy()) << "a hidden gallery reads no pictures";
        gallery->show(1);
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(thumbs().loaded, 2);
    sprite::CanvasLock lock(*canvas);
    EXPECT_FALSE(canvas->busy());
}

} // namespace
