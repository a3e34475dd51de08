/*
 * Test helpers that make FIFOs and symbolic links, throwing std::runtime_error when the system
 * call fails. They also run a body under a watchdog thread that unblocks FIFO readers once a time
 * limit passes.
 */
#include "tests/support/SpecialFiles.h"

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace special_files {

void makeFifo(std::string const& path) {
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the pipe " + path);
}

void makeLink(std::string const& path, std::string const& target) {
    if (symlink(target.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot make the link " + path);
}

bool finishesWithoutBlocking(std::vector<std::string> const& fifos,
                             std::function<void()> const& body, std::chrono::seconds limit) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool blocked = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, limit, [&] { return done; }))
            return;
        blocked = true;
        // Release the reader: a writer that comes and goes ends its open() and its reads.
        while (!done) {
            // The lock is released while opening, so finish() can set done meanwhile. A
            // nonblocking write open with no reader fails, and that failed descriptor is simply
            // skipped.
            lock.unlock();
            for (std::string const& fifo : fifos) {
                int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            lock.lock();
            changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
        }
    });
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        watchdog.join();
    };
    // finish runs on both paths, so the watchdog is joined before returning or rethrowing, and
    // blocked is read only after that join.
    try {
        body();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return !blocked;
}

} // namespace special_files
