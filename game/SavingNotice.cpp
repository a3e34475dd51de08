/*
 * Shows a centred picture with a progress bar while a save runs. start resets the progress to 0
 * and shows the notice. Each frame, nextFrame raises the progress by at most kStep toward the
 * canvas's percentage and clips the bar to that share of its width. Past 100, the notice goes idle
 * and hidden and calls savingDone.
 */
#include "game/SavingNotice.h"

#include "core/IntArray.h"
#include "core/RectangleNM.h"
#include "game/JigsawCanvas.h"
#include "game/PanelParts.h"
#include "sprite/MoreFrames.h"
#include "window/ImageArray.h"

#include <algorithm>

namespace jigsaw {

using namespace panel_parts;

SavingNotice::SavingNotice(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : canvas(canvas), barX(ints[161]), barY(ints[162]) {
    auto panel = picture(images[75], 0, 0);
    setSize(panel->getWidth(), panel->getHeight());
    add(panel.get());
    bar = picture(images[74], barX, barY);
    bar->show(0);
    add(bar.get());
    // Hidden from the start. The base show is called here, so it does no centring.
    FancyContainer::show(0);
}

SavingNotice::~SavingNotice() = default;

void SavingNotice::start() {
    progress.store(0);
    show(1);
}

void SavingNotice::centre() {
    if (canvas)
        setPosition((canvas->getCanvasWidth() - getWidth()) / 2,
                    (canvas->getCanvasHeight() - getHeight()) / 2);
}

void SavingNotice::show(unsigned char on) {
    if (on)
        centre();
    FancyContainer::show(on);
}

bool SavingNotice::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    bool const changed = FancyContainer::nextFrame(tick, rect, region);
    int const was = progress.load();
    // When idle or hidden, a frame only does the container's own work.
    if (!visible() || was == kIdle)
        return changed;
    // Forty with the canvas at 90 gives 45. Without a canvas the limit is 101, so the first frame
    // finishes.
    int const now = std::min(was + kStep, canvas ? canvas->getPercent() : 101);
    FancyContainer::show(0);
    bar->show(0);
    if (now > 100) {
        // Idle first: a savingDone that throws is not called again on every later frame.
        progress.store(kIdle);
        if (canvas)
            canvas->savingDone();
        // The gallery that comes back may have ticked already in this frame.
        sprite::MoreFrames::ask();
        return true;
    }
    progress.store(now);
    sprite::MoreFrames::ask();
    centre();
    bar->setClip(nullptr);
    util::RectangleNM shown = *bar->getBounding();
    // A 200-pixel bar at 45 shows 90 pixels.
    shown.width = shown.width * now / 100;
    bar->setClip(&shown);
    bar->show(1);
    FancyContainer::show(1);
    return true;
}

} // namespace jigsaw
