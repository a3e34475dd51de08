/*
 * Stores an event's class, kind, post target and named parameters in one flat list searched by
 * name. Setters go through param, which finds or appends an entry, so setting a name twice
 * overwrites the same entry; getters go through find, which reports absence instead of adding.
 * Integers and points share an entry's number slot, while pointers and objects have slots of their
 * own.
 */
#include "window/CarbonEvent.h"

#include "window/Component.h"

namespace window {

CarbonEvent::CarbonEvent(unsigned long eventClass, unsigned long kind)
    : m_class(eventClass), m_kind(kind) {}

// The parameters go first, then the post target (they are declared after it).
CarbonEvent::~CarbonEvent() = default;

void CarbonEvent::setPostTarget(Component* target) {
    // Keeping the identity as well lets the main queue key the event by it even when a reference
    // is held.
    m_target = lang::retainRef(target);
    m_targetId = target;
}

void CarbonEvent::setPostTargetId(void const* target) {
    // Dropping any held reference makes delivery look the identity up among the frames instead.
    m_target = nullptr;
    m_targetId = target;
}

CarbonEvent::Param& CarbonEvent::param(unsigned long name) {
    for (Param& p : m_params)
        if (p.name == name)
            return p;
    // A new entry starts with zero, null and empty slots, so setting one kind of value leaves the
    // others at these.
    m_params.push_back(Param{name, 0, nullptr, {}});
    return m_params.back();
}

CarbonEvent::Param const* CarbonEvent::find(unsigned long name) const {
    for (Param const& p : m_params)
        if (p.name == name)
            return &p;
    return nullptr;
}

void CarbonEvent::setInt(unsigned long name, int64_t value) {
    param(name).number = value;
}

bool CarbonEvent::getInt(unsigned long name, int64_t& value) const {
    Param const* p = find(name);
    if (p == nullptr)
        return false;
    value = p->number;
    return true;
}

void CarbonEvent::setPoint(unsigned long name, int x, int y) {
    // Each coordinate is cut to 16 bits. For example, x = -1 and y = 2 pack to 0x0002FFFF, and
    // getPoint sign-extends each half back to -1 and 2.
    uint32_t const packed = uint32_t(uint16_t(int16_t(y))) << 16 | uint16_t(int16_t(x));
    setInt(name, int64_t(packed));
}

bool CarbonEvent::getPoint(unsigned long name, int& x, int& y) const {
    int64_t packed = 0;
    if (!getInt(name, packed))
        return false;
    x = int16_t(uint16_t(uint32_t(packed) & 0xFFFF));
    y = int16_t(uint16_t(uint32_t(packed) >> 16));
    return true;
}

void CarbonEvent::setPointer(unsigned long name, void* value) {
    param(name).pointer = value;
}

void* CarbonEvent::getPointer(unsigned long name) const {
    Param const* p = find(name);
    return p ? p->pointer : nullptr;
}

void CarbonEvent::setObject(unsigned long name, lang::Object* value) {
    param(name).object = lang::retainRef(value);
}

lang::Object* CarbonEvent::getObject(unsigned long name) const {
    Param const* p = find(name);
    return p ? p->object.get() : nullptr;
}

} // namespace window
