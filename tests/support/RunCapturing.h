#pragma once

#include <string>
#include <vector>

namespace tess_test {

// Runs a program (found on PATH) by its argument vector and answers its exit status, with what
// it wrote on standard output (and on standard error too when `withErrors`); -1 when it could
// not be run or did not end within `seconds` (it is then killed).
int runCapturing(std::vector<std::string> const& args, std::string& output, double seconds = 20,
                 bool withErrors = false);

} // namespace tess_test
