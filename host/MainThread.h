#pragma once

namespace host {

// The thread that runs the event loop and owns windows, drawing on them and sound commands.
// It is the thread that loaded the program (static initialisation runs there) unless a test or
// the program adopts another one before any worker starts.
class MainThread {
public:
    static bool isCurrent();
    static void adoptCurrent();
};

} // namespace host
