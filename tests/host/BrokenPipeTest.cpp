// A program that starts its video (the game, and the test programs that drop X connections on
// purpose) survives a write to a socket whose peer has gone: the write fails with EPIPE.

#include "host/SdlVideo.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Writes a byte to a socket whose peer has closed; exits 0 when the write failed with EPIPE.
[[noreturn]] void writeToAGonePeer() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        _exit(2);
    close(ends[1]);
    char const byte = 'x';
    ssize_t const written = write(ends[0], &byte, 1);
    _exit(written == -1 && errno == EPIPE ? 0 : 3);
}

TEST(BrokenPipe, AProgramThatStartsVideoSurvivesAWriteToASocketWhosePeerWent) {
    EXPECT_EXIT(
        {
            host::startSdlVideo();
            writeToAGonePeer();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
