#include "host/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace host {
namespace {

constexpr size_t kMaxOutput = 64 * 1024;

std::mutex s_standInMutex;
Process::StandIn& standIn() {
    static Process::StandIn* fn = new Process::StandIn; // lives until exit
    return *fn;
}

// Answers true when the stand-in took the request; its answer is then in `answer`.
bool askStandIn(std::vector<std::string> const& argv, std::string* output, bool& answer) {
    Process::StandIn fn;
    {
        std::lock_guard lock(s_standInMutex);
        fn = standIn();
    }
    if (!fn)
        return false;
    answer = fn(argv, output);
    return true;
}

// Starts argv with standard input and error on /dev/null and standard output on outFd
// (or /dev/null when outFd is -1). Answers the child's id, or -1.
pid_t start(std::vector<std::string> const& argv, int outFd) {
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> args;
    for (std::string const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // adddup2 gives the child the pipe's write end as descriptor 1 without O_CLOEXEC. The pipe's
    // own descriptors still close on exec.
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Reads what the child writes until it closes its end or the deadline passes.
bool collect(int fd, std::string& output, std::chrono::steady_clock::time_point deadline) {
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // A ready count of 0 means the deadline passed with nothing to read. Any other poll error
        // also ends collection as a failure.
        if (ready <= 0)
            return false;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // read answers 0 once every writer has closed the pipe, which is the normal end.
        if (n <= 0)
            return true;
        // Past 64 KiB the bytes are still read and then dropped, so the child is not left blocked
        // on a full pipe.
        if (output.size() < kMaxOutput)
            output.append(buffer, std::min(size_t(n), kMaxOutput - output.size()));
    }
}

} // namespace

bool Process::spawn(std::vector<std::string> const& argv) {
    bool answer = false;
    if (askStandIn(argv, nullptr, answer))
        return answer;
    pid_t pid = start(argv, -1);
    if (pid < 0)
        return false;
    // A detached thread waits for the child so it does not stay a zombie. The answer is true as
    // soon as the child has started, whatever its exit status.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool Process::run(std::vector<std::string> const& argv, std::string& output, int timeoutMs) {
    output.clear();
    bool answer = false;
    if (askStandIn(argv, &output, answer))
        return answer;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_t pid = start(argv, fds[1]);
    // The parent's copy of the write end is closed at once. Otherwise read would never see the end
    // of the output, and collect would run until the deadline.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    // A timeoutMs of 0 or less leaves no time: collect answers false at once and the child is
    // killed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool finished = collect(fds[0], output, deadline);
    close(fds[0]);
    int status = 0;
    pid_t reaped = 0;
    // The child has closed its output; give it until the deadline to exit as well.
    while (finished && (reaped = waitpid(pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            finished = false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Reached on a timeout in either phase, or on a waitpid error. The child is killed and then
    // reaped with a blocking wait.
    if (reaped != pid) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    // A child killed by a signal, or one exiting with any non-zero status, answers false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Process::setStandInForTesting(StandIn fn) {
    std::lock_guard lock(s_standInMutex);
    standIn() = std::move(fn);
}

} // namespace host
