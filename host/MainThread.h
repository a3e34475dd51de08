#pragma once

#include <cassert>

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

// Opens a function that only the main thread may run. It is a plain assert: checked in debug
// builds (the asan and tsan presets are such builds), compiled out where NDEBUG is set (the
// optimised default build), so that release code pays nothing for it.
#define TESS_ASSERT_MAIN_THREAD() assert(::host::MainThread::isCurrent() && "main thread only")
