#pragma once

namespace window {

// The program's own main-thread event class, four-character code 'Wexo'.
constexpr unsigned long kEventClassWexo =
    (unsigned long)('W') << 24 | (unsigned long)('e') << 16 | (unsigned long)('x') << 8 | 'o';

// Kinds that carry sound-clip requests to the main thread.
constexpr unsigned long kEventWexoLoopClip = 3;
constexpr unsigned long kEventWexoPauseClip = 4;
constexpr unsigned long kEventWexoPlayClip = 5;
constexpr unsigned long kEventWexoStopClip = 6;

} // namespace window
