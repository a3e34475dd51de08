#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "sprite/Sprite.h"

namespace window {
class Receiver;
}

namespace sprite {

// The sprite that moves by itself: it shows one cell of a frame sheet and steps through the
// cells at a rate (loops, a delay between loops, ping-pong), glides to a destination in a given
// number of ticks, fades its alpha balance towards a target (hiding at zero if asked), and
// tells a receiver once when the finite part of that work ends.
//
// Everything happens in nextFrame, one tick per frame; the sprite's clock is the holder's tick
// minus the ticks spent paused. Every setter stirs the holder (see SpriteBase::stirHolder), and a
// paused sprite stirs it in each tick, so that no tick it counts on is left out.
//
// Ownership: one reference to the notification's argument; the receiver is not counted.
// Threads: nextFrame, and with it every notification, runs on the render thread under the
// canvas lock; the setters are plain stores made under the canvas lock or from inside a
// notification. Any thread marks through the dirty lock (see Sprite); the canvas lock
// serialises everything else.
class AnimateSprite : public Sprite {
public:
    TESS_CLASS(AnimateSprite, Sprite);

    // Exact integer steps from one value to another over n ticks, as a line-drawing
    // algorithm takes them: the positions never drift.
    struct DestStepper {
        int quotient = 0;
        int remainder = 0;
        int accumulator = 0;
        int divisor = 0;
        unsigned char negative = 0;

        void setUp(int from, int to, int n);
        int nextValue(int v);
        // No more movement.
        void disable() { quotient = remainder = 0; }
    };

    AnimateSprite() = default;
    // A null sheet gives a sprite without an image.
    AnimateSprite(window::Image* sheet, int cols, int rows);
    ~AnimateSprite() override;

    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;
    void setPosition(int x, int y) override;
    void forcePosition(int x, int y) override;
    void movePosition(int dx, int dy) override;
    Sprite* copy() override;
    void setImage(window::Image* sheet) override;
    bool hittestImage(int px, int py) override;
    void setColorBalance(int alpha, int red, int green, int blue) override;
    void setAlpha(int a) override;

    // A null sheet changes nothing. Columns and rows below 1 count as 1; the frame is kept.
    virtual void setImage(window::Image* sheet, int cols, int rows);
    virtual bool Animating() const { return animating != 0; }
    virtual void setPaused(unsigned char on);
    virtual bool isPaused() const { return paused != 0; }
    virtual void setDestination(int dx, int dy, int steps);
    // steps -1 retargets a running fade without changing its remaining ticks.
    virtual void setAlphaDestination(int alpha, int steps, int hideAtZero);
    virtual int getAlphaDestination() const { return alphaDest; }
    virtual int getDestinationX() const { return destX; }
    virtual int getDestinationY() const { return destY; }
    virtual int getNextX();
    virtual int getNextY();
    virtual int getSteps() const { return moveSteps; }

    // The receiver of the end notification and its argument (a reference is kept). The
    // receiver is not counted: before it goes, it clears this (setNotify(null, null)) on every
    // sprite that points to it.
    void setNotify(window::Receiver* r, lang::Object* arg);
    // Calls the receiver's action with Event(this, kAction, argument), on this thread.
    void sendNotification();
    void copy(AnimateSprite& target);
    // Beyond the sheet becomes its last cell; there is no lower bound.
    void setFrame(int n);
    int getFrame() const { return frame; }
    void setFrameStep(int step, unsigned char loop);
    void setFrameRate(int rate, int phase);
    void setLoops(int n);
    void setLoopDelay(int ticks);
    void setPingPong(unsigned char on);

protected:
    // The sheet position of the current cell's top-left corner; false when the cell does not
    // lie inside the sheet (a negative frame, or a frame kept from a larger sheet).
    bool cellOrigin(int& cx, int& cy) const;
    // One advance of the frame run, with looping and ping-pong (nextFrame's step 7).
    void advanceFrame(int t);
    // The frame ran past the last cell (high) or below cell 0: turn, hold, wrap or stop.
    void pastTheEnd(int t, bool high);
    // One tick of the glide and the fade (nextFrame's step 9); answers whether they go on.
    bool glideAndFade(int alpha);

    int moveSteps = 0;
    int fadeSteps = 0;
    int cols = 1;
    int rows = 1;
    int destX = 0;
    int destY = 0;
    DestStepper stepperX;
    DestStepper stepperY;
    int alphaDest = 128;
    int hideAtZero = 0;
    int frame = 0;
    int frameStep = 0;
    int frameRate = 0;
    int loopDelay = 0;
    int loops = 0;
    int ratePhase = 0;
    int lastFrame = 0;
    window::Receiver* receiver = nullptr; // not counted
    lang::Ref<lang::Object> notifyArg;
    unsigned char looping = 1;
    unsigned char pingPong = 0;
    unsigned char animating = 0;
    unsigned char paused = 0;
    int pausedTicks = 0;
};

extern lang::ClassOf<AnimateSprite> s_AnimateSpriteCLASS;

} // namespace sprite
