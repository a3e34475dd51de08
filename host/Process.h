#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// Starts other programs by an argument vector (argv[0] looked up on PATH), never through a
// shell: no byte of an argument is ever read as a command. Standard input and error are
// /dev/null.
//
// Threads: any thread. The stand-in is installed by tests before the calls they check.
class Process {
public:
    // Starts the program and does not wait for it; it is reaped in the background.
    // Answers whether it started.
    static bool spawn(std::vector<std::string> const& argv);
    // Runs the program and waits for it at most timeoutMs (then kills it), collecting up to
    // 64 KiB of its standard output. Answers whether it ran and exited with status 0.
    static bool run(std::vector<std::string> const& argv, std::string& output, int timeoutMs);

    // Tests see every request instead of the host: output is null for spawn. The stand-in's
    // answer is the call's answer. An empty function restores the host.
    using StandIn = std::function<bool(std::vector<std::string> const& argv, std::string* output)>;
    static void setStandInForTesting(StandIn standIn);
};

} // namespace host
