#include "game/GameTips.h"

#include "core/ResourceFile.h"
#include "game/GameTip.h"
#include "game/JigsawCanvas.h"
#include "host/Clock.h"
#include "sprite/FrameClock.h"
#include "sprite/MoreFrames.h"
#include "sprite/RichTTYSprite.h"
#include "window/Color.h"

#include <algorithm>
#include <cassert>

namespace jigsaw {

namespace {

// The hints that speak of keys, turned off for players without a keyboard.
constexpr int kKeyboardTips[] = {50001, 50004, 50008, 50009, 50010, 50012};

lang::String tipText(int id) {
    lang::ResourceFile* store = lang::getResourceFile();
    return store ? store->getString(static_cast<unsigned int>(id)) : lang::String("");
}

} // namespace

GameTips::GameTips(int first, int count, sprite::FrameClock* frameClock)
    : FancyContainer(10, 40),
      clock(lang::retainRef(frameClock ? frameClock : &sprite::FrameClock::standard())) {
    Init();
    PrepareTips(first, count);
}

GameTips::~GameTips() = default;

void GameTips::assertCanvasLock() const {
#ifndef NDEBUG
    JigsawCanvas* canvas = JigsawCanvas::g_canvas.load();
    assert(canvas == nullptr || !canvas->isStarted() || canvas->holdsCanvasLock());
#endif
}

void GameTips::Init() {
    useTips = true;
    paused = true;
    tipOut = true;
    counted = 0;
    lastStep = 0;
    wait = 30;
    shownTime = 10;
    current = 0;
    queued = -1;
    passes = 0;
    waitStep = 30;
    passCap = 10;
    minHeight = 18;
    bottom = 0;
    expanded = false;
    stepsLeft = 0;
    setBGColor(window::Color::black);
    if (textArea)
        remove(textArea.get());
    textArea = lang::adoptRef(
        new sprite::RichTTYSprite(200, 40, 12, &window::Color::black, &window::Color::white, 1));
    add(textArea.get());
}

void GameTips::PrepareTips(int first, int count) {
    for (int id = first; id < first + count; ++id)
        Add(id, true);
}

void GameTips::Add(int id, bool enabled) {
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
    current = tips.size();
    passes = 0;
    wait = 30;
    shownTime = 10;
    for (int i = 0; i < tips.size(); ++i)
        tipAt(i)->shownCount = 0;
}

void GameTips::SetCurrTip(int id, int) {
    assertCanvasLock();
    int const i = indexOf(id);
    if (i < 0 || !tipAt(i)->enabled)
        return;
    if (!useTips) {
        current = i;
        return;
    }
    queued = i;
    if (expanded)
        collapse(); // the queued hint opens at the first step after the slide
}

void GameTips::nextFrame() {
    int64_t const now = clock->now();
    if (!paused && stepsLeft == 0 && useTips) {
        counted += now - lastStep;
        if (tipOut) {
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
    for (int tries = 0; tries < count && !found; ++tries) {
        if (queued != -1) {
            current = queued;
            queued = -1;
        } else {
            current += 1;
        }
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

    int const a = getHeight();
    int const f = fillText();
    if (f > a - 6)
        setAreaInfo(x, y - f - 6, getWidth(), f + 6);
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

void GameTips::setAreaInfo(int ax, int ay, int w, int h) {
    assertCanvasLock();
    textArea->setPosition(2, 2);
    textArea->setSize(std::max(1, w - 4), std::max(1, h - 4));
    if (current >= 0 && current < tips.size()) {
        int const f = fillText();
        if (f > h - 6) {
            // The panel grows upward: its bottom edge stays.
            textArea->setSize(std::max(1, w - 4), std::max(1, f + 2));
            fillText();
            ay = ay + h - f - 6;
            h = f + 6;
        }
    }
    openX = ax;
    openY = ay;
    closedX = ax;
    closedY = bottom;
    if (expanded && stepsLeft == 0)
        setPosition(openX, openY);
    else if (expanded)
        setDestination(openX, openY, stepsLeft);
    else
        setPosition(closedX, closedY);
    setSize(w, h);
}

void GameTips::show(unsigned char on) {
    textArea->show(on);
}

bool GameTips::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    if (stepsLeft > 0) {
        addToBounding();
        int const nx = x + (destX - x) / stepsLeft;
        int const ny = y + (destY - y) / stepsLeft;
        stepsLeft -= 1;
        setPosition(nx, ny);
        addToBounding();
        if (stepsLeft > 0)
            sprite::MoreFrames::ask();
    }
    return FancyContainer::nextFrame(tick, rect, region);
}

} // namespace jigsaw
