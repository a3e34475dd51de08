#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "game/SmallPanel.h"

#include <atomic>

namespace lang {
class IntArray;
}

namespace window {
class ImageArray;
}

namespace jigsaw {

// A picture with a progress bar shown while the puzzle is saved. Each frame the bar climbs by
// at most 5 % toward the board's progress; once the save has finished (101) the notice goes
// idle and hidden and tells the board.
//
// Shown, it is centred on the canvas. It has no buttons: a press or a move answers nothing.
//
// Ownership: the notice keeps its own reference to the bar.
// Threads: start and show run on the thread of the board's action, nextFrame on the render
// thread inside the frame (so savingDone is called there); the progress is atomic.
class SavingNotice : public SmallPanel {
public:
    TESS_CLASS(SavingNotice, SmallPanel);

    static constexpr int kIdle = -1;
    static constexpr int kStep = 5;

    SavingNotice(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~SavingNotice() override;

    void start();
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;

    int getProgress() const { return progress.load(); }
    sprite::Sprite& getBar() const { return *bar; }

private:
    std::atomic<int> progress{kIdle};
    lang::Ref<sprite::Sprite> bar;
    int barX = 0, barY = 0;
};

} // namespace jigsaw
