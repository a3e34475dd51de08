/*
 * Implements the holder bookkeeping behind the canvas-lock rule. A container or canvas slot
 * records itself in one of two atomics through heldBy, and clears it through releasedBy.
 * holdingCanvas walks the container links up to the first canvas, and assertCanvasLock uses that
 * walk in debug builds. stirHolder passes a change notice to the direct container only. The
 * default tick, action and handleAction do nothing and report no change.
 */
#include "sprite/SpriteBase.h"

#include "sprite/GameCanvas.h"

#include <cassert>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define TESS_SANITIZER_STACKS 1
#endif
#endif

namespace sprite {

namespace {

// Deeper than any scene nests its containers: a chain this long is a cycle.
constexpr int kMaxHolderDepth = 64;

// Clears field only while it still names holder, in one atomic step. If another holder took the
// sprite in the meantime, the compare fails and the newer holder's name stays.
template <class T>
void clearIfHeldBy(std::atomic<T*>& field, T* holder) {
    T* expected = holder;
    field.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

} // namespace

void SpriteBase::handleAction(lang::Object*, lang::String const&) {}

bool SpriteBase::nextFrame(int, util::RectangleNM&, util::Region&) {
    return false;
}

bool SpriteBase::action(window::Event*) {
    return false;
}

// ---- the holder and the canvas rule

void SpriteBase::heldBy(SpriteBase* container) {
    // Clearing the other link before setting this one keeps at most one of the two links set at
    // every moment.
    m_canvas.store(nullptr, std::memory_order_release);
    m_container.store(container, std::memory_order_release);
}

void SpriteBase::heldBy(GameCanvas* canvas) {
    m_container.store(nullptr, std::memory_order_release);
    m_canvas.store(canvas, std::memory_order_release);
}

void SpriteBase::releasedBy(SpriteBase* container) {
    clearIfHeldBy(m_container, container);
}

void SpriteBase::releasedBy(GameCanvas* canvas) {
    clearIfHeldBy(m_canvas, canvas);
}

// Follows container links upward and answers the first canvas found. Example: a sprite sits in a
// container that a canvas slot holds. The sprite has no canvas, so the walk steps to the
// container, whose m_canvas answers. A chain that ends at an unheld sprite gives null, and so does
// a chain longer than kMaxHolderDepth.
GameCanvas* SpriteBase::holdingCanvas() const {
    SpriteBase const* s = this;
    for (int depth = 0; s != nullptr && depth < kMaxHolderDepth; ++depth) {
        if (GameCanvas* canvas = s->m_canvas.load(std::memory_order_acquire))
            return canvas;
        s = s->m_container.load(std::memory_order_acquire);
    }
    return nullptr;
}

void SpriteBase::stirHolder() const {
    if (SpriteBase* container = m_container.load(std::memory_order_acquire))
        container->childStirred(*this);
}

#ifndef NDEBUG
void SpriteBase::assertCanvasLock() const {
    GameCanvas* canvas = holdingCanvas();
    // A sprite that no canvas holds, or whose canvas has not started, passes without a lock check.
    bool const allowed = canvas == nullptr || !canvas->isStarted() || canvas->holdsCanvasLock();
#ifdef TESS_SANITIZER_STACKS
    // The caller that broke the rule, for a run that has no debugger attached.
    if (!allowed)
        __sanitizer_print_stack_trace();
#endif
    assert(allowed && "a sprite of a started canvas changed outside the canvas lock");
}
#endif

} // namespace sprite
