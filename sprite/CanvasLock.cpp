/*
 * Takes the canvas lock on construction and releases it when the scope ends.
 */
#include "sprite/CanvasLock.h"

#include "sprite/GameCanvas.h"

namespace sprite {

CanvasLock::CanvasLock(GameCanvas& canvas) : m_canvas(canvas) {
    m_canvas.lockCanvas();
}

CanvasLock::~CanvasLock() {
    m_canvas.unlockCanvas();
}

} // namespace sprite
