#include "sprite/FrameLoop.h"

#include "core/Exception.h"
#include "sprite/FrameClock.h"
#include "sprite/GameCanvas.h"

#include <cstdio>
#include <exception>

namespace sprite {

FrameLoop::FrameLoop(GameCanvas& canvas, FrameClock& clock) : m_canvas(canvas), m_clock(clock) {}

void FrameLoop::begin() {
    m_t0 = m_clock.now();
    m_n = 0;
    m_skips = 0;
}

FrameLoop::Pass FrameLoop::pass() {
    int64_t const counted = m_n;
    try {
        return run();
    } catch (lang::Exception* e) {
        std::fprintf(stderr, "Tessaloon: a frame failed: %s\n",
                     static_cast<char const*>(e->toString()));
        e->release();
    } catch (std::exception const& e) {
        std::fprintf(stderr, "Tessaloon: a frame failed: %s\n", e.what());
    }
    m_n = counted;
    int64_t const delay = m_canvas.getFrameDelay();
    m_clock.sleep(delay);
    return Pass{kFailed, delay > 0 ? delay : 0};
}

FrameLoop::Pass FrameLoop::run() {
    m_canvas.nextFrame();
    ++m_n;
    int64_t const delay = m_canvas.getFrameDelay();
    // Measured before the drawing: the drawing time comes off the next pass's sleep.
    int64_t const d = m_t0 + delay * m_n - m_clock.now();
    Outcome outcome = kDrawn;
    if (d <= -kSkipLateness && m_canvas.getAllowSkip() && m_skips < kMaxSkips) {
        ++m_skips;
        outcome = kSkipped;
    } else {
        m_canvas.doUpdate();
        m_skips = 0;
    }
    if (d < -kRestartLateness)
        m_t0 = m_clock.now() - delay * m_n;
    if (d <= 0)
        return Pass{outcome, 0};
    m_clock.sleep(d);
    return Pass{outcome, d};
}

} // namespace sprite
