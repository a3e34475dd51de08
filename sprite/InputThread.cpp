/*
 * Runs the input loop: each pass hands one queued event, or none, to the canvas, then sleeps on
 * the event queue's monitor until an event arrives or kill is raised, and on exit drops whatever
 * is still queued.
 */
#include "sprite/InputThread.h"

#include "core/Lock.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "sprite/GameCanvas.h"
#include "sprite/ReportedWork.h"
#include "window/Event.h"

namespace sprite {

InputThread::InputThread(GameCanvas& canvas) : m_canvas(&canvas) {
    start();
}

void InputThread::run() {
    // processNext comes before the wait, so processEvent runs once with no event as soon as the
    // thread starts.
    while (!m_kill.load()) {
        processNext();
        waitForEvent();
    }
    m_canvas->dropQueuedEvents();
}

void InputThread::kill() {
    util::Vector& queue = m_canvas->eventQueue;
    lang::Lock lock(queue, 1);
    m_kill.store(true);
    queue.notifyAll();
}

bool InputThread::processNext() {
    util::Vector& queue = m_canvas->eventQueue;
    lang::Ref<window::Event> e;
    {
        lang::Lock lock(queue, 1);
        if (queue.size() > 0) {
            e = lang::retainRef(static_cast<window::Event*>(queue.elementAtUnsafe(0)));
            queue.removeElementAt(0);
        }
    }
    // e's own reference keeps the event alive while processEvent reads currentEvent, which is
    // cleared before e goes out of scope.
    m_canvas->currentEvent = e.get();
    ReportedWork::run("an event", [this] { m_canvas->processEvent(); });
    m_canvas->currentEvent = nullptr;
    return e != nullptr;
}

void InputThread::waitForEvent() {
    util::Vector& queue = m_canvas->eventQueue;
    lang::Lock lock(queue, 1);
    while (queue.size() == 0 && !m_kill.load())
        queue.wait(m_canvas->getInputWaitBound());
}

} // namespace sprite
