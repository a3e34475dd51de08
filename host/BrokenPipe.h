#pragma once

// Inside the host layer only: a write to a socket whose peer has gone.

namespace host {

// The X connection is a socket that Xlib and xcb write to with plain writes: when the server
// drops it (an X server that clears up after a client it was writing to can drop the next
// connection it accepted), the write raises SIGPIPE, whose default action ends the process
// before the library can report the broken connection and the start can be tried again. The
// process ignores the signal instead, and the write fails with EPIPE.
//
// It goes in during static initialisation, before any thread is made, as the X error handler
// does; a program that set its own action for the signal keeps it.
//
// Threads: any; the signal's action is the process's.
class BrokenPipe {
public:
    // Ignores SIGPIPE unless the program set an action of its own; later calls change nothing.
    // Video's start calls it as well, which also keeps this file in every program that starts
    // video.
    static void ignoreSignal();
};

} // namespace host
