/*
 * Makes the device-context record, retaining its shadow buffer for the record's lifetime.
 */
#include "window/CDC.h"

#include "window/ShadowBuffer.h"

namespace window {

CDC::CDC(ShadowBuffer* window) : m_window(lang::retainRef(window)) {}

CDC::~CDC() = default;

} // namespace window
