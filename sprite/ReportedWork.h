#pragma once

#include "core/Exception.h"
#include "core/TRelease.h"

#include <exception>
#include <utility>

namespace sprite {

// The catch for a thread that must go on whatever one piece of its work throws (a frame, an
// event, a disk read, work after the canvas lock): the failure is written to standard error
// as "Tessaloon: <what> failed: <why>" and only that work is lost.
class ReportedWork {
public:
    // Runs work; false when it threw, after the failure is written.
    template <class Work>
    static bool run(char const* what, Work&& work) {
        try {
            std::forward<Work>(work)();
            return true;
        } catch (lang::Exception* e) {
            lang::TRelease<lang::Exception> held(e);
            report(what, static_cast<char const*>(held->toString()));
        } catch (std::exception const& e) {
            report(what, e.what());
        }
        return false;
    }

private:
    static void report(char const* what, char const* why);
};

} // namespace sprite
