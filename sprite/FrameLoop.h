#pragma once

#include <cstdint>

namespace sprite {

class FrameClock;
class GameCanvas;

// One pass at a time of the render loop, on an anchored schedule: the deadline of frame n is
// t0 + n x frameDelay (frameDelay read from the canvas in every pass). A pass advances the
// canvas one frame, then draws it unless it is 40 ms or more late and skipping is allowed (at
// most two frames in a row are skipped), restarts the schedule when it is more than 200 ms
// late, and sleeps until the next deadline. Frames advance every period even when they are
// not drawn, so the speed of the scene does not depend on the speed of drawing.
//
// While nothing moves the loop does not tick at all: after a frame (drawn) in which no sprite
// asked for more (GameCanvas::quietUntil), it sleeps until the game's timed work
// falls due, something changes the scene from outside the frame (GameCanvas::wakeFrames), or
// kLongestIdleMs have passed, whichever comes first. Woken within a frame period of the last
// frame it keeps the period; later, the schedule restarts with a frame at once.
//
// Threads: used by one thread at a time (the render thread, or a test on the main thread);
// begin makes the calling thread the canvas's frame thread.
class FrameLoop {
public:
    enum Outcome { kDrawn, kSkipped, kFailed };
    struct Pass {
        Outcome outcome;
        int64_t sleep;     // milliseconds asked of the clock; 0 when none
        bool idle = false; // the pass slept past its deadline, nothing moving
    };

    static constexpr int kSkipLateness = 40; // ms late from which a frame may skip its drawing
    static constexpr int kMaxSkips = 2;
    static constexpr int kRestartLateness = 200; // ms late beyond which the schedule restarts
    // The longest sleep while nothing moves: a change that reaches the scene without waking
    // the loop is still drawn within this time.
    static constexpr int64_t kLongestIdleMs = 1000;

    FrameLoop(GameCanvas& canvas, FrameClock& clock);

    // Starts the schedule now: t0 the clock's reading, no frame counted, no skip.
    void begin();
    // One pass. An exception thrown in it (lang::Exception* or std::exception) is logged; the
    // pass then sleeps one frameDelay and is not counted.
    Pass pass();

    int64_t t0() const { return m_t0; }
    int64_t frames() const { return m_n; }
    int skips() const { return m_skips; }

private:
    Pass run();
    // After a quiet frame: sleeps until `until`, a change or the longest idle time.
    Pass idle(Outcome outcome, uint64_t seen, int64_t until, int64_t delay);

    GameCanvas& m_canvas;
    FrameClock& m_clock;
    int64_t m_t0 = 0;
    int64_t m_n = 0;
    int m_skips = 0;
};

} // namespace sprite
