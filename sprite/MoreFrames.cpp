#include "sprite/MoreFrames.h"

namespace sprite {
namespace {

thread_local MoreFrames::Collector* t_collector = nullptr;

} // namespace

void MoreFrames::ask() {
    if (t_collector)
        t_collector->m_asked = true;
}

MoreFrames::Collector::Collector() : m_outer(t_collector) {
    t_collector = this;
}

MoreFrames::Collector::~Collector() {
    t_collector = m_outer;
    if (m_asked && m_outer)
        m_outer->m_asked = true;
}

} // namespace sprite
