#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Files that are not regular files, made under a folder of the tests' own, and a bounded wait
// for code that must not block on them.
namespace special_files {

// A named pipe at path (no writer ever opens it on its own).
void makeFifo(std::string const& path);
// A symbolic link at path to target (such as "/dev/zero").
void makeLink(std::string const& path, std::string const& target);

// Runs body on this thread while a watchdog waits up to `limit`. When body has not returned by
// then, the watchdog opens each FIFO for writing and closes it again, which releases a reader
// blocked on it, and the answer is false: the body blocked.
bool finishesWithoutBlocking(std::vector<std::string> const& fifos,
                             std::function<void()> const& body,
                             std::chrono::seconds limit = std::chrono::seconds(20));

} // namespace special_files
