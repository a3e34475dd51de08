#pragma once

#include <cassert>

namespace host {

// Marks the stretches in which the calling thread must not block on the disk: a thread that
// holds the canvas lock (frames and redraws wait behind it) is marked by the lock itself. The
// options store, the folder listing, every file opened for reading (RegularFile) and the opens
// of sounds, modules and pictures from a path assert that their thread is unmarked, so that a
// path that does disk work under the lock stops in debug builds instead of stalling the game.
// Stretches nest; each thread has its own mark.
class BlockingCheck {
public:
    static void disallow();
    static void allow();
    // The calling thread is in no marked stretch.
    static bool isAllowed();
};

} // namespace host

// Opens a function that may block on the disk. A plain assert, like TESS_ASSERT_MAIN_THREAD:
// checked in debug builds (the asan and tsan presets), compiled out where NDEBUG is set.
#define TESS_ASSERT_BLOCKING_ALLOWED()                                                             \
    assert(::host::BlockingCheck::isAllowed() && "disk work while the canvas lock is held")

// Opens a wait for another thread: a join, a semaphore or monitor wait, a blocking call onto the
// main thread. The same mark: a holder of the canvas lock that waits for a thread which wants
// that lock (a worker that gives up, the main thread's redraw) would never be woken.
#define TESS_ASSERT_WAIT_ALLOWED()                                                                 \
    assert(::host::BlockingCheck::isAllowed() && "a wait for another thread while the canvas "     \
                                                 "lock is held")
