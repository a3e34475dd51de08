#include "tests/support/ThreadStacks.h"

#include "tests/support/RunCapturing.h"

#include <fstream>

namespace tess_test {
namespace {

// The kernel's rule for attaching to a process that is not one's child: 0 when any process of
// the same user may, "" where the kernel has no such rule.
std::string ptraceScope() {
    std::ifstream in("/proc/sys/kernel/yama/ptrace_scope");
    std::string scope;
    in >> scope;
    return scope;
}

} // namespace

std::string threadStacks(pid_t pid, double seconds) {
    std::string const process = std::to_string(pid);
    std::string out;
    // No start-up file, no pager, no symbol server: only what the files here hold.
    int const status =
        runCapturing({"gdb", "-nx", "-batch", "-iex", "set debuginfod enabled off", "-ex",
                      "set pagination off", "-ex", "thread apply all bt", "-p", process},
                     out, seconds, true);
    if (out.find("ptrace: Operation not permitted") != std::string::npos) {
        std::string const scope = ptraceScope();
        return "the thread stacks of process " + process +
               " cannot be read: the kernel does not let gdb attach to it" +
               (scope.empty()
                    ? std::string()
                    : " (kernel.yama.ptrace_scope is " + scope + "; 0 lets a test read them)") +
               "\n";
    }
    if (status < 0 && out.empty())
        return "the thread stacks of process " + process +
               " cannot be read: gdb could not be run or did not answer within " +
               std::to_string(int(seconds)) + " s (scripts/setup-debian.sh installs gdb)\n";
    if (status < 0)
        out += "\n(gdb did not finish within " + std::to_string(int(seconds)) + " s)\n";
    if (out.find("Thread ") == std::string::npos)
        return "the thread stacks of process " + process + " cannot be read; gdb said:\n" + out;
    return out;
}

} // namespace tess_test
