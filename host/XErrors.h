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
// It goes in during static initialisation, on the main thread before any other thread is made,
// and stays for the life of the process. Xlib puts its default handler in when a display opens
// and finds none set, with no lock: a display opened on another thread as ours went in could
// put the default back over ours. SDL puts its own handler in front while its video runs,
// passes errors on to ours, and puts ours back when its video ends, before it closes its
// connections (closing reads the refusals still unread).
//
// Threads: the handler runs on whichever thread's Xlib call reads the error.
class XErrors {
public:
    // Puts the handler in front of the process's current one, once; later calls change nothing.
    // Video's start calls it as well, which also keeps this file in every program that starts
    // video.
    static void ignoreSendsToGoneWindows();
};

} // namespace host
