#include "host/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>

namespace host {
namespace {

// Written by the main thread at each install, read by any thread that meets an error.
std::atomic<XErrorHandler> s_replaced{nullptr};

int handleError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0; // a send to a window that has gone since: nobody waits on it any more
    XErrorHandler replaced = s_replaced.load();
    return replaced != nullptr ? replaced(display, error) : 0;
}

} // namespace

void XErrors::ignoreSendsToGoneWindows() {
    XErrorHandler previous = XSetErrorHandler(handleError);
    // Passing errors on to ourselves would never end.
    if (previous != handleError)
        s_replaced.store(previous);
}

} // namespace host
