#pragma once

// Inside the host layer only: SDL's video subsystem, which windows and the pointer need.

namespace host {

// Initialises SDL's video on the main thread the first time it is asked and answers whether
// video is there. Other threads get false and change nothing: SDL's video belongs to the main
// thread.
bool ensureSdlVideo();

} // namespace host
