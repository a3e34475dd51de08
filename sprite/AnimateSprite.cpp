/*
 * Drives a sprite that shows one cell of a frame sheet and changes itself on each tick. The
 * setters only store targets and counters (frame step and rate, loops, loop delay, ping-pong, a
 * glide destination with its two DestSteppers, an alpha target) and stir the holder. nextFrame
 * then does the work in a fixed order: it advances the frame through advanceFrame and pastTheEnd,
 * glides and fades through glideAndFade, and adds the old and new areas to the bounding area.
 * Last, it notifies the receiver once when the finite work has ended. The animating flag marks
 * that pending notification: setters that start finite work set it, and nextFrame clears it as it
 * notifies. A direct move cancels a glide by pinning the destination to the new position.
 */
#include "sprite/AnimateSprite.h"

#include "core/IntArray.h"
#include "sprite/MoreFrames.h"
#include "window/Event.h"
#include "window/FancyHelper.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/Receiver.h"

#include <algorithm>
#include <cstdint>

namespace sprite {

lang::ClassOf<AnimateSprite> s_AnimateSpriteCLASS;

// ---- DestStepper ----

void AnimateSprite::DestStepper::setUp(int from, int to, int n) {
    // The distance is split into a whole quotient and a remainder that is paid out one unit at a
    // time, so n calls of nextValue add up to exactly the distance. For 0 to 10 over 4 ticks, the
    // quotient is 2 and the remainder 2, which gives steps of 2, 3, 2, 3. A count below 1 counts
    // as one tick.
    negative = from > to;
    int const d = to > from ? to - from : from - to;
    divisor = std::max(1, n);
    quotient = d / divisor;
    remainder = d - quotient * divisor;
    accumulator = 0;
}

int AnimateSprite::DestStepper::nextValue(int v) {
    // Each call adds the quotient, plus one more whenever the summed remainder reaches the
    // divisor; after disable both are 0, so v comes back unchanged.
    int s = quotient;
    if (remainder != 0) {
        accumulator += remainder;
        if (accumulator >= divisor) {
            accumulator -= divisor;
            s += 1;
        }
    }
    return negative ? v - s : v + s;
}

// ---- construction and the frame sheet ----

AnimateSprite::AnimateSprite(window::Image* sheet, int c, int r) {
    setImage(sheet, c, r);
}

AnimateSprite::~AnimateSprite() = default;

void AnimateSprite::setImage(window::Image* sheet) {
    setImage(sheet, 1, 1);
}

void AnimateSprite::setImage(window::Image* sheet, int c, int r) {
    assertCanvasLock();
    if (!sheet)
        return; // the cell size comes from the sheet
    Sprite::setImage(sheet);
    // The sheet is divided evenly into cells: a 256 by 64 sheet with 4 columns and 1 row gives 64
    // by 64 cells and lastFrame 3. The current frame is left alone, so it may now lie beyond the
    // sheet, in which case cellOrigin draws nothing.
    cols = std::max(1, c);
    rows = std::max(1, r);
    lastFrame = cols * rows - 1;
    width = sheet->getWidth() / cols;
    height = sheet->getHeight() / rows;
}

void AnimateSprite::setFrame(int n) {
    assertCanvasLock();
    // There is only an upper clamp: a frame of -1 is kept and shows nothing, because cellOrigin
    // rejects it. An unchanged frame returns before addToBounding, so no area is marked for it.
    int const cells = cols * rows;
    if (n >= cells)
        n = cells - 1;
    if (n == frame)
        return;
    frame = n;
    addToBounding();
}

void AnimateSprite::setFrameStep(int step, unsigned char loop) {
    assertCanvasLock();
    frameStep = step;
    looping = loop;
    // The run can end by itself only when it does not loop, or loops a counted number of times,
    // and never in ping-pong; only then is a notification left pending.
    if ((!looping || loops > 0) && !pingPong)
        animating = 1;
    stirHolder();
}

void AnimateSprite::setLoops(int n) {
    loops = n;
    stirHolder();
}

void AnimateSprite::setLoopDelay(int ticks) {
    loopDelay = ticks;
    stirHolder();
}

void AnimateSprite::setPaused(unsigned char on) {
    paused = on;
    stirHolder();
}

void AnimateSprite::setFrameRate(int rate, int phase) {
    assertCanvasLock();
    frameRate = rate;
    ratePhase = phase;
    stirHolder();
}

void AnimateSprite::setPingPong(unsigned char on) {
    assertCanvasLock();
    pingPong = on;
    // Ping-pong never ends, so any pending end notification is dropped.
    if (on)
        animating = 0;
    stirHolder();
}

// ---- glide and fade ----

void AnimateSprite::setDestination(int dx, int dy, int steps) {
    assertCanvasLock();
    animating = 1;
    destX = dx;
    destY = dy;
    moveSteps = steps;
    // The steppers start from the current position, so a glide of 4 steps from x 0 to 10 passes 2,
    // 5, 7 and 10.
    stepperX.setUp(x, dx, steps);
    stepperY.setUp(y, dy, steps);
    stirHolder();
}

int AnimateSprite::getNextX() {
    // On the last step the destination itself is returned; with no steps left the position stays
    // where it is.
    if (moveSteps == 1)
        return destX;
    return moveSteps <= 0 ? x : stepperX.nextValue(x);
}

int AnimateSprite::getNextY() {
    if (moveSteps == 1)
        return destY;
    return moveSteps <= 0 ? y : stepperY.nextValue(y);
}

void AnimateSprite::setPosition(int nx, int ny) {
    Sprite::setPosition(nx, ny);
    // A direct move cancels the glide: the destination becomes the new position and the steppers
    // stop, so any steps still counted down leave the sprite where it is.
    destX = x;
    destY = y;
    stepperX.disable();
    stepperY.disable();
}

void AnimateSprite::forcePosition(int nx, int ny) {
    Sprite::forcePosition(nx, ny);
    // This cancels a glide in the same way as setPosition.
    destX = x;
    destY = y;
    stepperX.disable();
    stepperY.disable();
}

void AnimateSprite::movePosition(int dx, int dy) {
    Sprite::movePosition(dx, dy);
    // This cancels a glide in the same way as setPosition.
    destX = x;
    destY = y;
    stepperX.disable();
    stepperY.disable();
}

void AnimateSprite::setAlphaDestination(int alpha, int steps, int hide) {
    assertCanvasLock();
    getFancy();
    animating = 1;
    alphaDest = alpha;
    // A steps value of -1 keeps the remaining count. A 0, or a -1 with no fade running, becomes 1,
    // so the target is reached on the next tick.
    if (steps != -1)
        fadeSteps = steps;
    if (fadeSteps == 0)
        fadeSteps = 1;
    hideAtZero = hide;
    stirHolder();
}

void AnimateSprite::setColorBalance(int alpha, int red, int green, int blue) {
    // Setting the alpha directly moves the target along with it, so nextFrame does not read the
    // difference as a fade still to run.
    alphaDest = alpha;
    Sprite::setColorBalance(alpha, red, green, blue);
    stirHolder();
}

void AnimateSprite::setAlpha(int a) {
    // The target follows the alpha here for the same reason as in setColorBalance.
    alphaDest = a;
    Sprite::setAlpha(a);
    stirHolder();
}

// ---- the end notification ----

void AnimateSprite::setNotify(window::Receiver* r, lang::Object* arg) {
    // The argument is retained here, while the receiver is stored as a bare pointer.
    notifyArg = lang::retainRef(arg);
    receiver = r;
    stirHolder();
}

void AnimateSprite::sendNotification() {
    if (!receiver)
        return;
    // The event carries this sprite and the stored argument; the receiver's action runs before
    // this call returns.
    auto e = lang::adoptRef(new window::Event(this, window::Event::kAction, notifyArg.get()));
    receiver->action(e);
    // The receiver may have set off something in a sprite that has ticked already.
    MoreFrames::ask();
}

// ---- the tick ----

bool AnimateSprite::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    if (paused) {
        ++pausedTicks; // counted in every tick, so the holder must not leave this one out
        stirHolder();
        // A paused sprite passes the raw tick to Sprite::nextFrame and does none of its own work.
        return Sprite::nextFrame(tick, rect, region);
    }
    // A receiver may drop the last other reference to this sprite.
    auto protector = receiver ? lang::retainRef(this) : lang::Ref<AnimateSprite>();
    // The sprite's own clock skips paused ticks. At tick 100 after 30 paused ticks, t is 70, so
    // rates and loop delays resume where they stopped.
    int const t = tick - pausedTicks;
    // Without a fancy helper, the alpha counts as already at its target, so no fade keeps the
    // sprite busy.
    int const a = fancy ? fancy->getAlphaBalance() : alphaDest;
    // With rate 0 the frame advances on every tick. With rate 3 and phase 1 it advances when t is
    // 2, 5, 8 and so on.
    bool const advance = frameStep != 0 && (frameRate == 0 || (t + ratePhase) % frameRate == 0);
    bool const work =
        advance || x != destX || y != destY || a != alphaDest || moveSteps > 0 || fadeSteps > 0;
    // Any pending change adds the area both before and after it, so the cell that is left and the
    // cell that is entered are both covered.
    if (work)
        addToBounding(); // the old area
    if (advance)
        advanceFrame(t);
    // Endless loops and ping-pong never end by themselves.
    bool alive = !(looping && loops < 1) && frameStep != 0 && !pingPong;
    // A glide or fade that is still running keeps the sprite alive even after its frame run has
    // ended.
    if (work) {
        if (glideAndFade(a))
            alive = true;
        addToBounding(); // the new area
    }
    bool const handedOver = Sprite::nextFrame(t, rect, region);
    // The end notification goes out only once, because animating is cleared before the call. The
    // protector keeps this sprite alive if the receiver drops its reference.
    if (!alive && animating) {
        animating = 0;
        sendNotification();
    }
    // A pending glide or fade asks for more frames, and so does a finite frame run. Endless loops
    // and ping-pong ask to cycle instead, and a sprite with none of these asks for nothing.
    if (moveSteps > 0 || fadeSteps > 0 || x != destX || y != destY ||
        (fancy ? fancy->getAlphaBalance() : alphaDest) != alphaDest)
        MoreFrames::ask();
    else if (frameStep != 0 && (looping || pingPong))
        MoreFrames::askToCycle();
    else if (frameStep != 0)
        MoreFrames::ask();
    return handedOver;
}

void AnimateSprite::advanceFrame(int t) {
    // The frame is stored before setFrame is called, so setFrame's unchanged-frame check returns
    // early and only its clamp applies; nextFrame marks the areas.
    frame += frameStep;
    if (frame > lastFrame)
        pastTheEnd(t, true);
    if (frame < 0)
        pastTheEnd(t, false);
    setFrame(frame); // clamps a frame beyond the sheet
}

void AnimateSprite::pastTheEnd(int t, bool high) {
    // On the last counted loop, looping ends, so this end is handled by the stop branch below.
    if (loops == 1)
        looping = 0;
    // Ping-pong backs off the step and reverses it. With lastFrame 3 and step 1, frame 4 becomes 3
    // with step -1, then 2, 1 and 0, and -1 turns back to 0 with step 1.
    if (pingPong) {
        frame -= frameStep;
        frameStep = -frameStep;
    } else if (!looping) {
        frame -= frameStep; // stop on the end cell
        frameStep = 0;
    } else if (loopDelay != 0 && t % loopDelay != 0) {
        frame -= frameStep; // hold the end cell until the delay is over
    } else {
        // A counted loop is used up here; when there is a loop delay, the count reaching zero
        // sends the notification at once.
        if (loops > 0)
            --loops;
        if (loopDelay != 0 && loops == 0)
            sendNotification();
        if (high) {
            // A step that cancels the range (a frame kept from a larger sheet) restarts at 0
            // rather than dividing by zero.
            int const span = lastFrame + frameStep;
            // Wrapping forward: with lastFrame 3 and step 1, frame 4 gives 4 % 4 = 0.
            frame = span != 0 ? frame % span : 0;
        } else {
            // Wrapping backward: with lastFrame 3 and step -1, frame -1 gives -1 + 3 + 1 = 3.
            frame += lastFrame - frameStep;
        }
    }
}

bool AnimateSprite::glideAndFade(int alpha) {
    bool goesOn = false;
    // The glide takes one step per tick and counts down; it goes on while steps remain after this
    // one.
    if (moveSteps > 0) {
        int const nx = getNextX(), ny = getNextY();
        x = nx;
        y = ny;
        if (--moveSteps > 0)
            goesOn = true;
    }
    // The last fade tick sets the target exactly, and it hides the sprite only when the target is
    // 0 and hideAtZero is exactly 1.
    if (fadeSteps == 1) {
        if (fancy)
            fancy->setAlphaBalance(alphaDest);
        fadeSteps = 0;
        if (alphaDest == 0 && hideAtZero == 1)
            show(0);
    } else if (fadeSteps > 1) {
        // Each earlier tick covers an equal share of the distance left, truncated: from 0 to 128
        // over 4 ticks, the alpha goes 32, 64, 96, then 128.
        if (fancy)
            fancy->setAlphaBalance(alpha + (alphaDest - alpha) / fadeSteps);
        --fadeSteps;
        goesOn = true;
    }
    return goesOn;
}

// ---- drawing and hit test ----

bool AnimateSprite::cellOrigin(int& cx, int& cy) const {
    if (!image || frame < 0)
        return false;
    // The 64-bit products keep a frame far outside the sheet from overflowing the offset. With 4
    // columns, frame 5 is column 1, row 1, at (width, height).
    int64_t const col = frame % cols, row = frame / cols;
    int64_t const left = col * width, top = row * height;
    if (left + width > image->getWidth() || top + height > image->getHeight())
        return false;
    cx = int(left);
    cy = int(top);
    return true;
}

void AnimateSprite::drawSprite(window::Graphics& g) {
    int cx = 0, cy = 0;
    if (!image || !shownNow || !cellOrigin(cx, cy))
        return;
    auto context = lang::adoptRef(g.create());
    // The context is clipped to the cell's screen rectangle and to the sprite's clip. The whole
    // sheet is then drawn shifted so the cell's origin lands on x, y: a cell at (64, 0) puts the
    // sheet at x - 64.
    context->clipRect(x, y, width, height);
    if (clip)
        context->clipRect(clip->x, clip->y, clip->width, clip->height);
    drawImageAt(*context, x - cx, y - cy);
    context->dispose();
}

bool AnimateSprite::hittestImage(int px, int py) {
    // Without an image, the plain hit test decides.
    if (!image)
        return hittest(px, py);
    int const ix = px - getX(), iy = py - getY();
    int cx = 0, cy = 0;
    // The point is taken relative to the sprite and rejected outside one cell, then read from the
    // sheet. Only a pixel whose top byte is nonzero counts as a hit.
    if (ix < 0 || iy < 0 || ix >= width || iy >= height || !cellOrigin(cx, cy))
        return false;
    uint32_t pixel = 0;
    return imagePixel(ix + cx, iy + cy, pixel) && (pixel >> 24) != 0;
}

// ---- set-up and copying ----

bool AnimateSprite::init(window::ImageArray& images, lang::IntArray& ints) {
    int const n = ints.length();
    // ints[2] and ints[3] are the columns and rows, and ints[4] is the starting frame, where -1
    // also hides the sprite. ints[5] to ints[7] are the rate, ping-pong and step, and the run
    // always loops.
    if (n < 4 || !Sprite::init(images, ints))
        return false;
    // Below 1 the cell size and the frame arithmetic would divide by zero.
    cols = std::max(1, ints[2]);
    rows = std::max(1, ints[3]);
    lastFrame = cols * rows - 1;
    if (image) {
        width = image->getWidth() / cols;
        height = image->getHeight() / rows;
    }
    if (n >= 5) {
        show(ints[4] != -1);
        setFrame(ints[4]);
    }
    if (n >= 8) {
        setFrameRate(ints[5], 0);
        // Ping-pong is set before the step, so setFrameStep sees it and leaves no notification
        // pending.
        setPingPong(ints[6] != 0);
        setFrameStep(ints[7], 1);
    }
    return true;
}

void AnimateSprite::copy(AnimateSprite& target) {
    Sprite::copy(target);
    // Copies the sheet layout, frame run, glide, pause count, notification and alpha target onto
    // target; the target shares the receiver pointer.
    target.rows = rows;
    target.cols = cols;
    target.moveSteps = moveSteps;
    target.destX = destX;
    target.destY = destY;
    target.stepperX = stepperX;
    target.stepperY = stepperY;
    target.frame = frame;
    target.frameRate = frameRate;
    target.frameStep = frameStep;
    target.lastFrame = lastFrame;
    target.ratePhase = ratePhase;
    target.looping = looping;
    target.animating = animating;
    target.paused = paused;
    target.pausedTicks = pausedTicks;
    target.receiver = receiver;
    target.notifyArg = notifyArg;
    target.alphaDest = alphaDest;
}

Sprite* AnimateSprite::copy() {
    auto* s = new AnimateSprite();
    copy(*s);
    return s;
}

} // namespace sprite
