#pragma once

// Inside the host layer only: the process's handler of X protocol errors.

namespace host {

// SDL wakes a thread that waits for events by sending an X event to one of its windows over a
// second X connection. The server may run a destroy of that window, sent later on the main
// connection, first; the send is then refused with BadWindow, and Xlib's default handler ends
// the process when it reads that error. The wake-up itself is not lost: SDL queues the event
// before it sends, so the next wait finds it. This handler lets that one error pass and hands
// every other error to the handler it replaced.
//
// Threads: the install runs on the main thread, right after SDL's X11 video has started (SDL
// puts back the handler that it found when its video ends, so each start installs again). The
// handler runs on whichever thread's Xlib call reads the error.
class XErrors {
public:
    // Puts the handler in front of the current one; a second call while it is in place changes
    // nothing.
    static void ignoreSendsToGoneWindows();
};

} // namespace host
