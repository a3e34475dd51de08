/*
 * Names the calling thread through pthread_setname_np, cut to 15 bytes plus a null.
 */
#include "host/ThreadName.h"

#include <cstring>
#include <pthread.h>

namespace host {

void ThreadName::setCurrent(char const* name) {
    char cut[16] = {};
    std::strncpy(cut, name ? name : "", sizeof cut - 1);
    pthread_setname_np(pthread_self(), cut);
}

} // namespace host
