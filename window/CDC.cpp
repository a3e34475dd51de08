#include "window/CDC.h"

#include "window/ShadowBuffer.h"

namespace window {

CDC::CDC(ShadowBuffer* window) : m_window(lang::retainRef(window)) {}

CDC::~CDC() = default;

bool CDC::typeof(char const* name) const {
    return isName(name, "CDC") || lang::Object::typeof(name);
}

} // namespace window
