/*
 * Writes one failure to standard error, naming the work and its cause.
 */
#include "sprite/ReportedWork.h"

#include <cstdio>

namespace sprite {

void ReportedWork::report(char const* what, char const* why) {
    std::fprintf(stderr, "Tessaloon: %s failed: %s\n", what, why);
}

} // namespace sprite
