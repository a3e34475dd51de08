#pragma once

// Inside the host layer only: SDL's video subsystem, which windows and the pointer need.

namespace host {

// Initialises SDL's video on the main thread the first time it is asked and answers whether
// video is there. Other threads get false and change nothing: SDL's video belongs to the main
// thread.
bool ensureSdlVideo();

// Starts SDL's video (main thread) and answers whether it started. A failed start is tried
// again a few times within a quarter of a second: an X server can drop a connection that it
// has just accepted while it clears up after a client that ended as the server wrote to it
// (a program killed a moment before), and the next connection goes through. SDL's X11 video
// keeps the X error handler of host/XErrors.h behind its own, so that a wake-up sent to a
// window that has just gone does not end the process; a write to a dropped connection does
// not end it either (host/BrokenPipe.h).
bool startSdlVideo();

} // namespace host
