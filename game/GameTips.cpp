/*
 * Runs the hint panel's life. Init builds the text area and, given a plate picture, the plate
 * sprite. PrepareTips fills the list from resource strings. Each frame, the timing step
 * nextFrame() adds the milliseconds since its last call. Once a hint has been out for its time,
 * that step closes the panel; once the wait is over, or a hint has been asked for, it opens the
 * next hint. nextTip and setAreaInfo pick the hint, fill the text and size the panel. expand and
 * collapse only set a destination. The per-frame nextFrame(tick, ...) then slides the panel there,
 * and stepsLeft stops the timing while it moves.
 */
#include "game/GameTips.h"

#include "core/ResourceFile.h"
#include "game/GameTip.h"
#include "game/JigsawCanvas.h"
#include "host/Clock.h"
#include "sprite/FrameClock.h"
#include "sprite/RichTTYSprite.h"
#include "sprite/Sprite.h"
#include "window/Color.h"
#include "window/Image.h"

#include <algorithm>

namespace jigsaw {

namespace {

// The hints that speak of keys, turned off for players without a keyboard.
constexpr int kKeyboardTips[] = {GameTips::kTipTurn,       GameTips::kFirstTip + 4,
                                 GameTips::kFirstTip + 8,  GameTips::kFirstTip + 9,
                                 GameTips::kFirstTip + 10, GameTips::kFirstTip + 12};

// With no resource store the text is empty, so Add makes no hint.
lang::String tipText(int id) {
    lang::ResourceFile* store = lang::getResourceFile();
    return store ? store->getString(static_cast<unsigned int>(id)) : lang::String("");
}

// The text on the plate: the cream of the game's other texts on dark wood.
window::Color* plateTextColour() {
    // A function-local static lives for the whole program, so the pointer handed to the text area
    // stays valid.
    static window::Color cream(0xF6EEDB);
    return &cream;
}

// Where pixel d of a side of length to comes from in a side of length from: the first and last
// `slice` pixels as they are, the middle stretched to the nearest pixel.
int sourceAt(int d, int to, int from, int slice) {
    // keep is at most half of either side, so the two kept ends never overlap. For example, slice
    // 12, from 40 and to 20 give keep 10, and d 15 maps to 40 - 5 = 35.
    int const keep = std::min({slice, from / 2, to / 2});
    if (d < keep)
        return d;
    if (d >= to - keep)
        return from - (to - d);
    // Middle example: to 100, from 40 and keep 12 give middleTo 76 and middleFrom 16, so d 50 maps
    // to 12 + 38 * 16 / 76 = 20. The max(1, ...) keeps the divisor nonzero.
    int64_t const middleTo = std::max(1, to - 2 * keep), middleFrom = from - 2 * keep;
    return keep + int(int64_t(d - keep) * middleFrom / middleTo);
}

// The plate stretched to w x h, its corners and border kept at their drawn width.
lang::Ref<window::Image> stretched(window::Image& source, int w, int h, int slice) {
    auto image = lang::adoptRef(new window::Image(w, h, 1, 0));
    uint32_t const* from = source.getImageBuffer();
    uint32_t* to = image->getImageBuffer();
    // Without a pixel buffer on either side, the new image is returned unfilled.
    if (from == nullptr || to == nullptr)
        return image;
    int const sw = source.getWidth(), sh = source.getHeight();
    // Strides come from the buffers' byte widths divided by the four bytes of each 32-bit pixel.
    int const fromStride = source.getImageBufferWidth() / 4,
              toStride = image->getImageBufferWidth() / 4;
    for (int y = 0; y < h; ++y) {
        // The source row is chosen once per target row; each column is then mapped within it.
        uint32_t const* row = from + size_t(sourceAt(y, h, sh, slice)) * size_t(fromStride);
        for (int x = 0; x < w; ++x)
            to[size_t(y) * size_t(toStride) + size_t(x)] = row[sourceAt(x, w, sw, slice)];
    }
    image->setHasAlpha(1);
    return image;
}

} // namespace

// The plate picture is kept only when it is valid. Either clock is retained for the panel's life.
GameTips::GameTips(int first, int count, sprite::FrameClock* frameClock, window::Image* plateImage)
    : FancyContainer(10, 40),
      plateSource(plateImage && plateImage->valid() ? lang::retainRef(plateImage) : nullptr),
      clock(lang::retainRef(frameClock ? frameClock : &sprite::FrameClock::standard())) {
    Init();
    PrepareTips(first, count);
}

GameTips::~GameTips() = default;

// Init may run again: it removes the old text area and plate from the container before making new
// ones, so the sprites do not pile up.
void GameTips::Init() {
    useTips = true;
    paused = true;
    tipOut = true;
    counted = 0;
    lastStep = 0;
    wait = 30;
    shownTime = 10;
    current = 0;
    // -1 means that no hint has been asked for.
    queued = -1;
    passes = 0;
    waitStep = 30;
    passCap = 10;
    minHeight = 18;
    bottom = 0;
    expanded = false;
    stepsLeft = 0;
    if (textArea)
        remove(textArea.get());
    if (plate)
        remove(plate.get());
    if (plateSource) {
        insetX = kPlateInsetX;
        insetY = kPlateInsetY;
        plate = lang::adoptRef(new sprite::Sprite);
        add(plate.get());
        textArea =
            lang::adoptRef(new sprite::RichTTYSprite(200, 40, 12, plateTextColour(), nullptr, 1));
    } else {
        insetX = insetY = 2;
        setBGColor(window::Color::black);
        textArea = lang::adoptRef(new sprite::RichTTYSprite(200, 40, 12, &window::Color::black,
                                                            &window::Color::white, 1));
    }
    add(textArea.get());
}

void GameTips::PrepareTips(int first, int count) {
    for (int id = first; id < first + count; ++id)
        Add(id, true);
}

void GameTips::Add(int id, bool enabled) {
    // The text is fetched here only to test for emptiness; fillText fetches it again each time the
    // hint is shown.
    if (tipText(id).length() == 0)
        return;
    auto tip = lang::adoptRef(new GameTip(id, enabled));
    tips.addElement(tip.get());
}

GameTip* GameTips::tipAt(int i) {
    return static_cast<GameTip*>(tips.elementAt(i));
}

int GameTips::indexOf(int id) {
    for (int i = 0; i < tips.size(); ++i)
        if (tipAt(i)->id == id)
            return i;
    return -1;
}

bool GameTips::GetEnabled(int id) {
    int const i = indexOf(id);
    return i >= 0 && tipAt(i)->enabled;
}

// Every entry with the id changes, not only the first that indexOf would find.
void GameTips::SetEnabled(int id, bool enabled) {
    for (int i = 0; i < tips.size(); ++i)
        if (tipAt(i)->id == id)
            tipAt(i)->enabled = enabled;
}

int GameTips::GetCount(int id) {
    int const i = indexOf(id);
    return i >= 0 ? tipAt(i)->shownCount : -1;
}

void GameTips::noKeyboardTips() {
    for (int id : kKeyboardTips)
        SetEnabled(id, false);
}

void GameTips::setUseTips(bool on) {
    assertCanvasLock();
    useTips = on;
    if (!on && expanded)
        collapse();
}

void GameTips::Reset() {
    assertCanvasLock();
    // current starts one past the end: nextTip's increment then lands at count or beyond, which
    // wraps to 0, so the first enabled hint comes next.
    current = tips.size();
    passes = 0;
    wait = 30;
    shownTime = 10;
    for (int i = 0; i < tips.size(); ++i)
        tipAt(i)->shownCount = 0;
}

// With hints off, only the position in the list moves and nothing is queued.
void GameTips::SetCurrTip(int id, int) {
    assertCanvasLock();
    int const i = indexOf(id);
    if (i < 0 || !tipAt(i)->enabled)
        return;
    if (!useTips) {
        current = i;
        return;
    }
    // A queued hint skips the wait: the next timing step after the slide opens it.
    queued = i;
    if (expanded)
        collapse(); // the queued hint opens at the first step after the slide
}

void GameTips::nextFrame() {
    int64_t const now = clock->now();
    if (!paused && stepsLeft == 0 && useTips) {
        // lastStep is updated even while the panel slides or is paused, so that time is never
        // counted.
        counted += now - lastStep;
        if (tipOut) {
            // Whole seconds are compared: with shownTime 10, the hint closes once counted reaches
            // 11000 ms.
            if (counted / 1000 > shownTime) {
                counted = 0;
                collapse();
            }
        } else if (counted / 1000 > getInterval() || queued != -1) {
            counted = 0;
            if (nextTip())
                expand();
        }
    }
    lastStep = now;
}

// Example: a hint is out, shownTime is 10 and counted is 4000, so the answer is lastStep + 7000.
int64_t GameTips::nextStepDue() const {
    if (paused || !useTips || stepsLeft > 0)
        return host::Clock::kNever;
    if (!tipOut && queued != -1)
        return lastStep;
    // The step acts once more whole seconds are counted than the limit.
    int64_t const limit = int64_t(tipOut ? shownTime : getInterval()) * 1000 + 1000;
    return lastStep + std::max<int64_t>(0, limit - counted);
}

int GameTips::getInterval() const {
    if (passes > 0 && waitStep > 0)
        return wait + waitStep * std::min(passCap, passes);
    return wait;
}

bool GameTips::nextTip() {
    int const count = tips.size();
    if (count == 0)
        return false;
    bool found = false;
    // tries bounds the search to one round of the list, so a list with every hint disabled answers
    // false instead of looping forever.
    for (int tries = 0; tries < count && !found; ++tries) {
        if (queued != -1) {
            current = queued;
            queued = -1;
        } else {
            current += 1;
        }
        // A pass is counted on reaching the last hint, not on wrapping to the first.
        if (current == count - 1)
            passes += 1;
        else if (current >= count)
            current = 0;
        if (tipAt(current)->enabled) {
            tipAt(current)->shownCount += 1;
            found = true;
        }
    }
    if (!found)
        return false;

    // The new text grows the panel when it needs more room, or shrinks it to minHeight.
    // setAreaInfo then refits the height around the text.
    int const a = getHeight();
    int const f = fillText();
    if (f > a - textMargin())
        setAreaInfo(x, y - f - textMargin(), getWidth(), f + textMargin());
    else if (f < a && f >= minHeight)
        setAreaInfo(x, y - minHeight, getWidth(), minHeight);
    return true;
}

int GameTips::fillText() {
    textArea->clearText();
    textArea->appendText(tipText(tipAt(current)->id));
    return textArea->getYDesired();
}

void GameTips::expand() {
    setDestination(openX, openY, kSlideSteps);
    expanded = true;
    tipOut = true;
}

void GameTips::collapse() {
    if (visible())
        setDestination(closedX, closedY, kSlideSteps);
    expanded = false;
    tipOut = false;
}

void GameTips::setDestination(int dx, int dy, int steps) {
    destX = dx;
    destY = dy;
    stepsLeft = steps;
}

// Example: with insets 16 and 8, a width of 200 gives a text area 168 wide and a margin of 18.
// With h 40 and a text 30 high, the panel becomes 48 high and its top moves up 8.
void GameTips::setAreaInfo(int ax, int ay, int w, int h) {
    assertCanvasLock();
    int const areaW = std::max(1, w - 2 * insetX);
    textArea->setPosition(insetX, insetY);
    textArea->setSize(areaW, std::max(1, h - 2 * insetY));
    if (current >= 0 && current < tips.size()) {
        int const f = fillText();
        if (f > h - textMargin()) {
            // The panel grows upward: its bottom edge stays.
            textArea->setSize(areaW, std::max(1, f + 2));
            fillText();
            ay = ay + h - f - textMargin();
            h = f + textMargin();
        } else if (int const top = (h - f - 2) / 2; plate && top > insetY) {
            // On the plate a short text sits in the middle of the panel's height.
            textArea->setPosition(insetX, top);
            textArea->setSize(areaW, std::max(1, h - top - insetY));
            fillText();
        }
    }
    openX = ax;
    openY = ay;
    closedX = ax;
    closedY = bottom;
    // A layout made during a slide aims the slide at the new open place with the steps that
    // remain.
    if (expanded && stepsLeft == 0)
        setPosition(openX, openY);
    else if (expanded)
        setDestination(openX, openY, stepsLeft);
    else
        setPosition(closedX, closedY);
    setSize(w, h);
    fitPlate(w, h);
}

void GameTips::fitPlate(int w, int h) {
    if (!plate || w <= 0 || h <= 0)
        return;
    // When the plate sprite already has this size, the costly stretch is skipped on repeated
    // layouts.
    if (plate->getWidth() == w && plate->getHeight() == h)
        return;
    plate->setImage(stretched(*plateSource, w, h, kPlateSlice).get());
}

void GameTips::show(unsigned char on) {
    textArea->show(on);
}

bool GameTips::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    // While stepsLeft is nonzero, the timing step counts nothing, so a hint's time starts only
    // when its slide ends.
    slideStep(stepsLeft, destX, destY);
    return FancyContainer::nextFrame(tick, rect, region);
}

} // namespace jigsaw
