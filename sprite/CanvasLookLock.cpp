/*
 * Takes the canvas lock through lockCanvas(false) and releases it through unlockCanvas(false) when
 * the scope ends.
 */
#include "sprite/CanvasLookLock.h"

#include "sprite/GameCanvas.h"

namespace sprite {

CanvasLookLock::CanvasLookLock(GameCanvas& canvas) : m_canvas(canvas) {
    m_canvas.lockCanvas(false);
}

CanvasLookLock::~CanvasLookLock() {
    m_canvas.unlockCanvas(false);
}

} // namespace sprite
