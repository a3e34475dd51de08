#pragma once

namespace window {

// The program's own main-thread event class, four-character code 'Wexo'. Every event of it
// names its target in 'ptrg'; the kinds say what its parameters hold.
constexpr unsigned long kEventClassWexo =
    (unsigned long)('W') << 24 | (unsigned long)('e') << 16 | (unsigned long)('x') << 8 | 'o';

// '----': the cursor id.
constexpr unsigned long kEventWexoSetCursor = 1;
constexpr unsigned long kEventWexoToggleFullScreen = 2;
// Kinds that carry sound-clip requests to the main thread: '----' the clip, 'SEMA' the
// semaphore that the poster waits on.
constexpr unsigned long kEventWexoLoopClip = 3;
constexpr unsigned long kEventWexoPauseClip = 4;
constexpr unsigned long kEventWexoPlayClip = 5;
constexpr unsigned long kEventWexoStopClip = 6;
constexpr unsigned long kEventWexoDestroy = 7;
// 'mloc': the press on the resize grip, in window coordinates.
constexpr unsigned long kEventWexoStartResize = 8;
constexpr unsigned long kEventWexoRequestFocus = 13;

// The host's high priority, which every poster passes.
constexpr short kEventPriorityHigh = 2;

} // namespace window
