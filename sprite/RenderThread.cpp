/*
 * Runs the canvas's frame loop on this thread: it begins once, then repeats passes until kill sets
 * the flag and wakes a sleeping pass.
 */
#include "sprite/RenderThread.h"

#include "sprite/FrameLoop.h"
#include "sprite/GameCanvas.h"

namespace sprite {

RenderThread::RenderThread(GameCanvas& canvas) : m_canvas(&canvas) {
    start();
}

void RenderThread::kill() {
    m_kill.store(true);
    m_canvas->wakeFrames();
}

void RenderThread::run() {
    FrameLoop loop(*m_canvas, m_canvas->getFrameClock());
    loop.begin();
    while (!m_kill.load())
        loop.pass();
}

} // namespace sprite
