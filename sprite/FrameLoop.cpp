#include "sprite/FrameLoop.h"

#include "sprite/FrameClock.h"
#include "sprite/FrameWake.h"
#include "sprite/GameCanvas.h"
#include "sprite/ReportedWork.h"

#include <algorithm>

namespace sprite {

FrameLoop::FrameLoop(GameCanvas& canvas, FrameClock& clock) : m_canvas(canvas), m_clock(clock) {}

void FrameLoop::begin() {
    m_canvas.takeFrameThread();
    m_t0 = m_clock.now();
    m_n = 0;
    m_skips = 0;
}

FrameLoop::Pass FrameLoop::pass() {
    int64_t const counted = m_n;
    Pass ran{};
    if (ReportedWork::run("a frame", [&] { ran = run(); }))
        return ran;
    m_n = counted;
    int64_t const delay = m_canvas.getFrameDelay();
    m_clock.sleep(delay);
    return Pass{kFailed, delay > 0 ? delay : 0};
}

FrameLoop::Pass FrameLoop::run() {
    // Read before the frame: a change made while it runs ends the sleep after it.
    uint64_t const seen = m_canvas.frameWake().count();
    m_canvas.nextFrame();
    ++m_n;
    int64_t const delay = m_canvas.getFrameDelay();
    // Measured before the drawing, or the wait for the last one: that time comes off the next
    // pass's sleep.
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
    // A skipped frame leaves its drawing to the next one, which then comes on time.
    int64_t const quietUntil = m_canvas.quietUntil();
    if (quietUntil > m_t0 + delay * m_n && !m_canvas.isRedrawOwed())
        return idle(outcome, seen, quietUntil, delay);
    if (d <= 0)
        return Pass{outcome, 0};
    m_clock.sleep(d);
    return Pass{outcome, d};
}

FrameLoop::Pass FrameLoop::idle(Outcome outcome, uint64_t seen, int64_t until, int64_t delay) {
    int64_t const start = m_clock.now();
    int64_t const next = m_t0 + delay * m_n;
    int64_t const limit = std::max(next, std::min(until, start + kLongestIdleMs));
    m_canvas.frameWake().sleepUntil(m_clock, seen, limit);
    int64_t const woken = m_clock.now();
    if (woken < next) {
        // Woken within the period: the next frame keeps its deadline, unless the canvas stops.
        FrameWake& wake = m_canvas.frameWake();
        while (m_clock.now() < next && !m_canvas.isStopping())
            if (!wake.sleepUntil(m_clock, wake.count(), next))
                break; // the deadline (or a clock that does not wait)
        return Pass{outcome, next - start, true};
    }
    m_t0 = woken - delay * m_n;
    return Pass{outcome, woken - start, true};
}

} // namespace sprite
