#include "window/CDC.h"

#include "window/ShadowBuffer.h"

namespace window {

CDC::CDC(ShadowBuffer* window) : m_window(window) {
    if (m_window)
        m_window->addRef();
}

CDC::~CDC() {
    if (m_window)
        m_window->release();
}

bool CDC::typeof(char const* name) const {
    return isName(name, "CDC") || lang::Object::typeof(name);
}

} // namespace window
