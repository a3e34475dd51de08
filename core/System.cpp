/*
 * Answers the host's millisecond counter, timeGetTime, as the signed reading System declares.
 */
#include "core/System.h"

#include "core/HostThreading.h"

namespace lang {

int32_t System::currentTimeMillis() {
    return timeGetTime();
}

} // namespace lang
