#pragma once

#include <cstdint>

namespace lang {

// The C runtime generator that piece shapes and saved puzzles depend on: one state per thread,
// starting at 1; state = state * 1103515245 + 12345, answering bits 16 to 30. It is the
// program's own, so libc's rand (another algorithm, one state per process) stays untouched.
void srand(unsigned seed);
int rand();

// One step of that generator over a state that the caller keeps: the state moves on, and the
// answer is what rand would answer from it. rand is this step over the thread's state.
int randStep(uint32_t& state);

} // namespace lang
