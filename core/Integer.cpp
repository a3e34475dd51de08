/*
 * Gives an Integer its text through String's constructor from an int.
 */
#include "core/Integer.h"

#include "core/String.h"

namespace lang {

String Integer::toString() const {
    return String(m_value);
}

} // namespace lang
