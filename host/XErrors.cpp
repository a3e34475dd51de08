#include "host/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>

namespace host {
namespace {

// Set once, by the install, before the handler can run.
std::atomic<XErrorHandler> s_replaced{nullptr};

int handleError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0; // a send to a window that has gone since: nobody waits on it any more
    XErrorHandler replaced = s_replaced.load();
    return replaced != nullptr ? replaced(display, error) : 0;
}

} // namespace

void XErrors::ignoreSendsToGoneWindows() {
    // Once only: a handler that passes errors on to ours (SDL's, while its video runs) must not
    // become the one that ours passes them to, or an error would go round for ever.
    static std::once_flag installed;
    std::call_once(installed, [] {
        // XSetErrorHandler answers Xlib's default handler when none was set.
        XErrorHandler previous = XSetErrorHandler(handleError);
        s_replaced.store(previous);
    });
}

namespace {

// See the header: in before any thread can open a display.
[[maybe_unused]] const bool s_installedAtStart = (XErrors::ignoreSendsToGoneWindows(), true);

} // namespace

} // namespace host
