#pragma once

#include <string>

namespace tess_test {

// A file without a name in the temporary folder, for a started program's standard error: the
// test reads what it holds at any time, and nothing is left behind.
class CapturedErrors {
public:
    CapturedErrors();
    ~CapturedErrors();
    CapturedErrors(CapturedErrors const&) = delete;
    CapturedErrors& operator=(CapturedErrors const&) = delete;

    // The descriptor to hand the program as its standard error; -1 when no file could be made
    // (the program then keeps the test's own standard error).
    int fd() const { return m_fd; }
    // Everything written so far.
    std::string text() const;

private:
    int m_fd = -1;
};

} // namespace tess_test
