#pragma once

namespace host {

// The name the system shows for a thread (top -H, /proc/<pid>/task/<tid>/comm, debuggers),
// so that each worker's share of the program's time can be told apart from outside.
//
// Threads: setCurrent names the calling thread; any thread may call it.
class ThreadName {
public:
    // Names the calling thread; a name longer than the system allows (15 bytes) is cut.
    static void setCurrent(char const* name);
};

} // namespace host
