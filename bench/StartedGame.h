#pragma once

// The game's board on a headless 1024 x 768 window, built from the shipped resources as the
// loader builds it, with a sample pack's picture chosen and the start panel's slider at its
// right end: the largest cut of a 1024 x 768 picture fitted to 640 x 480, 26 x 35 = 910 pieces.
// start() presses Start and steps frames on this thread (the render loop's part: a frame's
// tick, then its redraw) until the first frame in play; leave() goes back to the gallery. One
// game at a time: the pieces' picture and grid are shared.

#include "core/ObjectArray.h"
#include "core/Ref.h"
#include "core/ResourceFile.h"
#include "core/String.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/StartDialog.h"
#include "host/Clock.h"
#include "host/MainQueue.h"
#include "sprite/User.h"
#include "tests/support/DataFileImages.h"
#include "tests/support/ManualFrameClock.h"
#include "window/AudioClip.h"
#include "window/Frame.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench_game {

using jigsaw::JigsawCanvas;

// A clock for the frames that moves only when told, so that a benchmark decides how much game
// time a frame stands for.
using SteppedClock = tess_test::ManualFrameClock;

// A sound that is never heard.
class SilentClip : public window::AudioClip {
public:
    void play() override {}
    void postPlay() override {}
};

// The resident memory of this process in bytes, from /proc.
inline double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// The first sample pack of the shipped puzzles folder, in name order.
inline std::string firstSamplePack() {
    std::vector<std::string> packs;
    for (auto const& entry :
         std::filesystem::recursive_directory_iterator(TESS_RESOURCES_DIR "/Puzzles"))
        if (entry.is_regular_file() && entry.path().extension() == ".jig")
            packs.push_back(entry.path().string());
    if (packs.empty())
        throw std::runtime_error("no sample pack under " TESS_RESOURCES_DIR "/Puzzles");
    std::sort(packs.begin(), packs.end());
    return packs.front();
}

class StartedGame {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr int kFrameMs = 40; // the canvas's frame delay

    // With a stepped clock the frames' game time is the benchmark's; without, the system's.
    explicit StartedGame(bool steppedClock) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("TESSALOON_RESOURCES", TESS_RESOURCES_DIR, 1);
        lang::setResourceDLL("Jigsaw.dll");
        frame = lang::adoptRef(new window::Frame);
        if (!frame->create(nullptr, util::RectangleNM(0, 0, kWidth, kHeight)))
            throw std::runtime_error("no headless window");
        frame->show(1);
        user = lang::adoptRef(new sprite::User); // no domain: the options' defaults
        canvas = lang::adoptRef(new JigsawCanvas);
        canvas->create(frame.get(), util::RectangleNM(0, 0, kWidth, kHeight));
        canvas->show(1);
        if (steppedClock)
            canvas->setFrameClock(&clock);
        canvas->InitCanvas(lang::String(TESS_RESOURCES_DIR), user.get(), lang::String("+datfile"),
                           -1);
        loadImages();
        frame->idle(); // the canvas's window context and back buffer
        canvas->setPackPath(lang::String(firstSamplePack().c_str()));
        frameAndRedraw();
    }

    ~StartedGame() {
        canvas->stopThreads();
        canvas->destroy();
        canvas = nullptr;
        // Events still queued for the window hold the canvas, whose end clears the pieces'
        // shared picture: they go now, before another game of this process cuts its pieces.
        host::MainQueue::instance().close();
        host::MainQueue::instance().reopen();
        jigsaw::PieceSprite::setPuzzleSize(0, 0);
        jigsaw::PieceSprite::setPuzzleImage(nullptr);
    }

    StartedGame(StartedGame const&) = delete;
    StartedGame& operator=(StartedGame const&) = delete;

    // The picture chosen in the gallery and the start panel up with its slider at the right
    // end and the cut preview built, as a player leaves it before pressing Start.
    void choosePicture() {
        canvas->checkAndStart(0, 0); // the gallery gives way to the start panel
        auto* panel =
            static_cast<jigsaw::StartDialog*>(canvas->getSlot(JigsawCanvas::kSlotStartDialog));
        if (panel == nullptr || !panel->visible())
            throw std::runtime_error("the sample pack's picture could not be read");
        panel->piecesFromSlider(kWidth);
        canvas->updateCut();
        frameAndRedraw();
    }

    // Start pressed: frames until the first one in play, drawn. Answers the frames stepped.
    int start() {
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        for (int frames = 1;; ++frames) {
            frameAndRedraw();
            if (canvas->getState() == JigsawCanvas::kStatePlaying &&
                canvas->getPieceThread() == nullptr)
                return frames;
            // The render loop waits between frames; this thread serves main-thread calls.
            host::Clock::sleepUntil(host::Clock::deadlineAfter(1));
        }
    }

    // Back to the gallery, the pieces gone (the save that leaving starts stores nothing here).
    void leave() {
        canvas->showGallery();
        canvas->savingDone();
        frameAndRedraw();
    }

    // A tick and its redraw, as the render loop asks them.
    void frameAndRedraw() {
        canvas->nextFrame();
        canvas->doUpdate();
    }

    int pieceCount() { return canvas->getPieces().size(); }

    SteppedClock clock{1000};
    lang::Ref<window::Frame> frame;
    lang::Ref<sprite::User> user;
    lang::Ref<JigsawCanvas> canvas;

private:
    void loadImages() {
        images = std::make_unique<tess_test::DataFileImages>(lang::String(TESS_RESOURCES_DIR),
                                                             canvas->getImageList());
        lang::ObjectArray sounds(8);
        for (int i = 0; i < 8; ++i)
            sounds[i] = new SilentClip; // the canvas takes this reference
        canvas->setImages(images->array(), sounds);
    }

    std::unique_ptr<tess_test::DataFileImages> images;
};

} // namespace bench_game
