#pragma once

// The board tests' fixture: a canvas of the game built from the shipped resources on a frame,
// with an options store in memory, counting sounds and a clock that moves only when told; started,
// so that its sprites check the canvas lock, with the test stepping the frames.

#include "core/Ref.h"
#include "core/String.h"
#include "game/JigsawCanvas.h"
#include "game/PieceThread.h"
#include "host/MainQueue.h"
#include "sprite/CanvasLock.h"
#include "tests/game/PanelTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/DataFileImages.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/TempFolder.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "tools/makepack/Picture.h"
#include "window/Event.h"
#include "window/Frame.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace board_testing {

using jigsaw::JigsawCanvas;

// The contents of a pack whose picture is a w x h grey JPEG.
inline makepack::PackContents greyPack(int w, int h) {
    makepack::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            p.row(y)[x] = uint8_t(128);
    makepack::PackRequest r;
    r.name = "Grey";
    r.packID = "GREY";
    return makepack::PackMaker::contents(r, p.encodeJpeg(90));
}

// The bytes of a pack file with these contents.
inline std::string packFile(makepack::PackContents const& contents) {
    std::vector<uint8_t> data = makepack::PackWriter::bytes(contents);
    return std::string(data.begin(), data.end());
}

// A canvas that counts the marks its input thread has handled: once a mark posted after some
// events has been handled, so have they, whatever they did or did not do.
class MarkingCanvas : public JigsawCanvas {
public:
    static constexpr int kMarkEvent = 9001;
    bool processEvent() override {
        window::Event* e = getCurrentEvent();
        bool const mark = e != nullptr && e->id == kMarkEvent;
        bool const answer = JigsawCanvas::processEvent();
        if (mark)
            marks.fetch_add(1);
        return answer;
    }
    std::atomic<int> marks{0};
};

class Board : public ::testing::Test {
protected:
    void SetUp() override { build(1024, 768); }
    void TearDown() override { drop(); }

    void build(int w, int h, std::map<std::string, int> const& options = {}) {
        drop();
        host::MainQueue::instance().reopen();
        lang::setResourceDLL("Jigsaw.dll");
        frame = lang::adoptRef(makeFrame());
        ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, w, h)));
        user = lang::adoptRef(new panel_testing::MemoryUser);
        for (auto const& [k, v] : options)
            user->ints[k] = v;
        canvas = lang::adoptRef(makeCanvas());
        canvas->create(frame.get(), util::RectangleNM(0, 0, w, h));
        canvas->setFrameClock(&clock);
        canvas->InitCanvas(lang::String(resources.c_str()), user.get(), lang::String("+datfile"),
                           -1);
        images = std::make_unique<tess_test::DataFileImages>(lang::String(resources.c_str()),
                                                             canvas->getImageList());
        lang::ObjectArray sounds(kSounds);
        clips.clear();
        for (int i = 0; i < kSounds; ++i) {
            clips.push_back(new panel_testing::CountingClip);
            sounds[i] = clips.back();
        }
        canvas->setImages(images->array(), sounds);
        ASSERT_NE(canvas->getPauseButton(), nullptr) << "the game is built";
        startCanvas();
    }

    // The canvas under test; a test's own subclass may stand in (handled needs a MarkingCanvas).
    virtual JigsawCanvas* makeCanvas() { return new MarkingCanvas; }
    // The window under it; a test's own may stand in.
    virtual window::Frame* makeFrame() { return new window::Frame; }

    // Started, as the game is once loaded, so that every change to a sprite is checked against
    // the canvas lock. The render thread runs one frame and parks on the clock: the test steps
    // the frames from here (run lets them go), and its input goes through the canvas's queue.
    virtual void startCanvas() {
        marksPosted = 0;
        clock.hold();
        canvas->start();
        ASSERT_TRUE(clock.waitParked()) << "the render thread ran its first frame";
    }

    // Lets the render thread run the frames on its own, on the shown canvas.
    void run() {
        canvas->show(1);
        frame->idle();
        clock.letGo();
    }

    // Waits (running the main loop) until the input thread has handled everything queued so far.
    bool handled() {
        auto* marking = dynamic_cast<MarkingCanvas*>(canvas.get());
        if (marking == nullptr)
            return false;
        int const n = ++marksPosted;
        canvas->setEvent(
            lang::adoptRef(new window::Event(nullptr, MarkingCanvas::kMarkEvent, nullptr)).get());
        return tess_test::pumpUntil([&] { return marking->marks.load() >= n; });
    }
    // Waits until the canvas's disk thread has done everything posted to it so far (a scan and
    // its showing, a thumbnail's decode). A hang is ended by the test watchdog.
    bool diskDone() {
        auto done = std::make_shared<tess_test::Gate>();
        canvas->onDiskThread([done] { done->open(); });
        return done->pass(std::chrono::hours(1));
    }
    // Queues e for the input thread and waits until it has been handled.
    bool send(window::Event* e) {
        canvas->setEvent(e);
        return handled();
    }

    void drop() {
        clock.letGo();
        if (canvas) {
            canvas->stopThreads();
            canvas->destroy();
        }
        canvas = nullptr;
        frame = nullptr;
        // Events still queued for the window hold the canvas: they go now, while the clock
        // and the options store that the canvas holds still live.
        host::MainQueue::instance().close();
        host::MainQueue::instance().reopen();
    }

    // A pack whose picture is a w x h grey JPEG, in the test's folder.
    lang::String pack(int w, int h) {
        return lang::String(folder.write("p.jig", packFile(greyPack(w, h))).c_str());
    }

    // Steps frames until the game is playable; a cut that never ends it ends the test by the
    // hang watchdog.
    bool playUntilPlaying() {
        return tess_test::eventually([&] {
            canvas->nextFrame();
            return canvas->getState() == JigsawCanvas::kStatePlaying &&
                   canvas->getPieceThread() == nullptr;
        });
    }

    sprite::Sprite* slot(int i) { return static_cast<sprite::Sprite*>(canvas->getSlot(i)); }

    // The playing time, read under the canvas lock: a thumbnail that the disk thread shows
    // meanwhile takes the lock and catches the time up.
    int64_t playingTime() {
        return sprite::underCanvasLock(*canvas, [&] { return canvas->getElapsed(); });
    }

    // How often sound i was asked for.
    int plays(int i) const { return clips[size_t(i)]->plays.load(); }

    // The folder the canvas is built from (its data file, pictures and puzzles).
    std::string resources{TESS_RESOURCES_DIR};
    ScopedResourceStore store{TESS_RESOURCES_DIR};
    piece_testing::PieceStaticsGuard guard;
    panel_testing::ManualClock clock;
    TempFolder folder;
    lang::Ref<window::Frame> frame;
    lang::Ref<panel_testing::MemoryUser> user;
    lang::Ref<JigsawCanvas> canvas;
    int marksPosted = 0;
    // The canvas's sounds, in the data file's order (the canvas holds them): the board's eight
    // and the turn.
    static constexpr int kSounds = 9;
    std::vector<panel_testing::CountingClip*> clips;
    std::unique_ptr<tess_test::DataFileImages> images;
};

} // namespace board_testing
