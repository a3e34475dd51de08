#pragma once

#include <sys/types.h>

#include <string>

namespace tess_test {

// The stacks of every thread of a running process, as gdb prints them after attaching to it
// for a moment; gdb is given at most `seconds`. When the stacks cannot be had (no gdb, the
// kernel lets no process attach, gdb too slow) the answer is one line that says why.
std::string threadStacks(pid_t pid, double seconds = 30);

} // namespace tess_test
