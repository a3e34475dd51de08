/*
 * Starts a program with posix_spawnp, its standard output (and standard error when asked) sent
 * into a pipe, and reads that pipe in 50 ms polls until end of file or the deadline, when the
 * child is killed. The child is then always reaped, and its status is mapped as a shell would.
 */
#include "tests/support/RunCapturing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

extern char** environ;

namespace tess_test {

int runCapturing(std::vector<std::string> const& args, std::string& output, double seconds,
                 bool withErrors) {
    output.clear();
    int fds[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 copies onto 1 and 2 lose the flag, so
    // the child still writes there.
    if (args.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> argv;
    for (std::string const& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int const spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close, or the read below never sees end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    auto const deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
    bool timedOut = false;
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buffer[4096];
            ssize_t const n = read(fds[0], buffer, sizeof buffer);
            // 0 means every writer has closed the pipe.
            if (n <= 0)
                break;
            output.append(buffer, size_t(n));
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timedOut)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child killed by signal 9 gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace tess_test
