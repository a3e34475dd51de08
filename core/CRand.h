#pragma once

namespace lang {

// The C runtime generator that piece shapes and saved puzzles depend on: one state per thread,
// starting at 1; state = state * 1103515245 + 12345, answering bits 16 to 30. It is the
// program's own, so libc's rand (another algorithm, one state per process) stays untouched.
void srand(unsigned seed);
int rand();

} // namespace lang
