#pragma once

#include <cstdint>

namespace lang {

class System {
public:
    // Milliseconds since the computer started, as a signed 32-bit value that wraps; compare
    // readings with timeElapsed.
    static int32_t currentTimeMillis();
};

} // namespace lang
