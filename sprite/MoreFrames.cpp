/*
 * Keeps a per-thread stack of open collectors: construction pushes, ask and askToCycle mark only
 * the innermost, and destruction pops it and merges its marks into the outer one.
 */
#include "sprite/MoreFrames.h"

namespace sprite {
namespace {

thread_local MoreFrames::Collector* t_collector = nullptr;

} // namespace

void MoreFrames::ask() {
    if (t_collector)
        t_collector->m_asked = true;
}

void MoreFrames::askToCycle() {
    if (t_collector)
        t_collector->m_cycles = true;
}

MoreFrames::Collector::Collector() : m_outer(t_collector) {
    t_collector = this;
}

MoreFrames::Collector::~Collector() {
    t_collector = m_outer;
    if (!m_outer)
        return;
    m_outer->m_asked = m_outer->m_asked || m_asked;
    m_outer->m_cycles = m_outer->m_cycles || m_cycles;
}

} // namespace sprite
