#pragma once

namespace jigsaw {

// The whole program: the resource store, the main window, then the event loop until the
// window's destruction ends it. Answers the process's exit status. main() is only this call, so
// that a test build of the program can run the same body around it.
int runGame();

} // namespace jigsaw
