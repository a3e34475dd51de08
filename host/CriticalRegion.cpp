/*
 * Wraps a recursive mutex, recording the owner on the first entry and clearing it on the last
 * leave, so the owner check needs no lock.
 */
#include "host/CriticalRegion.h"

#include <cassert>

namespace host {

void CriticalRegion::enter() {
    m_mutex.lock();
    if (m_depth++ == 0)
        m_owner.store(std::this_thread::get_id());
}

void CriticalRegion::leave() {
    assert(ownedByCurrentThread() && m_depth > 0);
    if (--m_depth == 0)
        m_owner.store(std::thread::id{});
    m_mutex.unlock();
}

bool CriticalRegion::ownedByCurrentThread() const {
    return m_owner.load() == std::this_thread::get_id();
}

} // namespace host
