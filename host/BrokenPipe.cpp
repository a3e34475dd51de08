#include "host/BrokenPipe.h"

#include <csignal>
#include <mutex>

namespace host {

void BrokenPipe::ignoreSignal() {
    static std::once_flag ignored;
    std::call_once(ignored, [] {
        struct sigaction current = {};
        if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            return;
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    });
}

namespace {

// See the header: in before any thread can open a display.
[[maybe_unused]] const bool s_ignoredAtStart = (BrokenPipe::ignoreSignal(), true);

} // namespace

} // namespace host
