/*
 * Hands a sound command to the main queue as two closures: one performs, signals the semaphore and
 * releases; the other, run for a dropped item, only signals and releases. Either way a poster
 * blocked on the semaphore is woken and what the request holds is let go.
 */
#include "host/SoundRequest.h"

#include "host/MainQueue.h"

namespace host {

bool SoundRequest::post(void const* target, Semaphore* semaphore, std::function<void()> perform,
                        std::function<void()> release) {
    // The item and its drop action share the callbacks: exactly one of the two runs.
    auto run = [semaphore, perform, release] { carryOut(semaphore, perform, release); };
    auto dropped = [semaphore, release] { drop(semaphore, release); };
    return MainQueue::instance().post(target, std::move(run), std::move(dropped));
}

void SoundRequest::carryOut(Semaphore* semaphore, std::function<void()> const& perform,
                            std::function<void()> const& release) {
    if (perform)
        perform();
    // Signalled only after perform returns, so a poster woken here finds the command done.
    if (semaphore)
        semaphore->signal();
    if (release)
        release();
}

void SoundRequest::drop(Semaphore* semaphore, std::function<void()> const& release) {
    if (semaphore)
        semaphore->signal();
    if (release)
        release();
}

} // namespace host
