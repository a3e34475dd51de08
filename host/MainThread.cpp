#include "host/MainThread.h"

#include <atomic>
#include <thread>

namespace host {
namespace {

std::atomic<std::thread::id>& mainId() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Touch the identity during static initialisation, which runs on the main thread.
[[maybe_unused]] const bool s_mainIdCaptured = (mainId(), true);

} // namespace

bool MainThread::isCurrent() {
    return mainId().load() == std::this_thread::get_id();
}

void MainThread::adoptCurrent() {
    mainId().store(std::this_thread::get_id());
}

} // namespace host
