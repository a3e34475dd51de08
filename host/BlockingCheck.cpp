/*
 * Counts each thread's nested marked stretches; allow never takes the count below zero, and
 * blocking is allowed only at zero.
 */
#include "host/BlockingCheck.h"

namespace host {
namespace {

thread_local int t_disallowed = 0;

} // namespace

void BlockingCheck::disallow() {
    ++t_disallowed;
}

void BlockingCheck::allow() {
    if (t_disallowed > 0)
        --t_disallowed;
}

bool BlockingCheck::isAllowed() {
    return t_disallowed == 0;
}

} // namespace host
