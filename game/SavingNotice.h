#pragma once

#include "core/Ref.h"
#include "sprite/FancyContainer.h"

#include <atomic>

namespace lang {
class IntArray;
}

namespace window {
class ImageArray;
}

namespace jigsaw {

class JigsawCanvas;

// A picture with a progress bar shown while the puzzle is saved. Each frame the bar climbs by
// at most 5 % toward the board's progress; once the save has finished (101) the notice goes
// idle and hidden and tells the board.
//
// Ownership: the container holds one reference to each child; the notice keeps its own to the
// bar; the canvas is not counted.
// Threads: start and show run on the thread of the board's action, nextFrame on the render
// thread inside the frame (so savingDone is called there); the progress is atomic.
class SavingNotice : public sprite::FancyContainer {
public:
    static constexpr int kIdle = -1;
    static constexpr int kStep = 5;

    SavingNotice(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~SavingNotice() override;
    SavingNotice(SavingNotice const&) = delete;
    SavingNotice& operator=(SavingNotice const&) = delete;

    void start();
    // Shown: centred on the canvas.
    void show(unsigned char on) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;

    int getProgress() const { return progress.load(); }
    sprite::Sprite& getBar() const { return *bar; }

    bool typeof(char const* name) const override {
        return isName(name, type()) || FancyContainer::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "SavingNotice"; }

private:
    void centre();

    JigsawCanvas* canvas; // not counted
    std::atomic<int> progress{kIdle};
    lang::Ref<sprite::Sprite> bar;
    int barX = 0, barY = 0;
};

} // namespace jigsaw
